#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace zintra {

// Little-endian reads from bytes in memory that fail instead of running past the end. Used by the
// image decoders written here.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Remaining() const { return bytes_.size() - position_; }

    bool U8(uint8_t& value) { return Bytes(&value, 1); }
    bool U16(uint16_t& value) {
        uint8_t b[2];
        if (!Bytes(b, 2)) {
            return false;
        }
        value = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool Bytes(void* out, size_t count) {
        if (count > Remaining()) {
            return false;
        }
        std::memcpy(out, bytes_.data() + position_, count);
        position_ += count;
        return true;
    }
    bool Skip(size_t count) {
        if (count > Remaining()) {
            return false;
        }
        position_ += count;
        return true;
    }
    const uint8_t* Here() const { return bytes_.data() + position_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

} // namespace zintra
