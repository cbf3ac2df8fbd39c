#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/ByteReader.h"
#include "gfx/ImageCodecs.h"
#include "pak/PakFiles.h"

namespace zintra {

namespace {

constexpr int kMaxCodes = 4096;

// The colour table of the image: opaque ARGB values; indices past its end give transparent black.
using Palette = std::array<uint32_t, 256>;

bool ReadColorTable(ByteReader& in, int entries, Palette& palette, int& count) {
    palette.fill(0);
    for (int i = 0; i < entries; ++i) {
        uint8_t rgb[3];
        if (!in.Bytes(rgb, 3)) {
            return false;
        }
        palette[static_cast<size_t>(i)] = 0xff000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
    count = entries;
    return true;
}

// The data sub-blocks of one block, joined; false when the file ends before the empty block.
bool ReadSubBlocks(ByteReader& in, std::vector<uint8_t>* out) {
    for (;;) {
        uint8_t size = 0;
        if (!in.U8(size)) {
            return false;
        }
        if (size == 0) {
            return true;
        }
        if (out != nullptr) {
            size_t at = out->size();
            out->resize(at + size);
            if (!in.Bytes(out->data() + at, size)) {
                return false;
            }
        } else if (!in.Skip(size)) {
            return false;
        }
    }
}

// Reads variable-width codes, least significant bit first, from the joined sub-blocks.
class CodeReader {
public:
    explicit CodeReader(const std::vector<uint8_t>& data) : data_(data) {}

    std::optional<int> Next(int width) {
        while (bitCount_ < width) {
            if (position_ >= data_.size()) {
                return std::nullopt;
            }
            bits_ |= static_cast<uint32_t>(data_[position_++]) << bitCount_;
            bitCount_ += 8;
        }
        int code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        bitCount_ -= width;
        return code;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t position_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// Decodes the colour indices of the picture. False for a broken stream: a code past the table, or data
// that runs out before the picture is complete. An end code may end the picture early (the rest stays 0).
bool DecodeLzw(const std::vector<uint8_t>& data, int minCodeSize, std::vector<uint8_t>& indices) {
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes);
    std::vector<uint8_t> stack(kMaxCodes + 1);
    for (int i = 0; i < clear; ++i) {
        suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    CodeReader reader(data);
    int width = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    uint8_t first = 0;
    size_t out = 0;
    while (out < indices.size()) {
        std::optional<int> read = reader.Next(width);
        if (!read) {
            return false;
        }
        if (*read == end) {
            return true;
        }
        int code = *read;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code > next) {
            return false;
        }
        if (previous < 0) {
            // The first code after a clear is a plain index.
            if (code >= clear) {
                return false;
            }
            indices[out++] = static_cast<uint8_t>(code);
            previous = code;
            first = static_cast<uint8_t>(code);
            continue;
        }
        // Unwind the string of this code (or, for the code being defined, of the previous one plus its
        // first byte) onto the stack, then copy it out.
        size_t depth = 0;
        int walk = code;
        if (code == next) {
            stack[depth++] = first;
            walk = previous;
        }
        while (walk >= clear) {
            stack[depth++] = suffix[static_cast<size_t>(walk)];
            walk = prefix[static_cast<size_t>(walk)];
        }
        stack[depth++] = static_cast<uint8_t>(walk);
        first = static_cast<uint8_t>(walk);
        while (depth > 0 && out < indices.size()) {
            indices[out++] = stack[--depth];
        }
        if (next < kMaxCodes) {
            prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(previous);
            suffix[static_cast<size_t>(next)] = first;
            ++next;
            if (next == (1 << width) && width < 12) {
                ++width;
            }
        }
        // A full table takes no more entries; codes go on at 12 bits until the encoder clears it.
        previous = code;
    }
    return true;
}

} // namespace

std::unique_ptr<ImageData> DecodeGif(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    uint8_t header[6];
    if (!in.Bytes(header, 6) ||
        (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0)) {
        return nullptr;
    }
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    uint8_t flags = 0;
    uint8_t background = 0;
    uint8_t aspect = 0;
    if (!in.U16(screenWidth) || !in.U16(screenHeight) || !in.U8(flags) || !in.U8(background) ||
        !in.U8(aspect)) {
        return nullptr;
    }
    Palette global{};
    int globalCount = 0;
    if ((flags & 0x80) != 0 && !ReadColorTable(in, 2 << (flags & 7), global, globalCount)) {
        return nullptr;
    }
    int transparent = -1;
    for (;;) {
        uint8_t introducer = 0;
        if (!in.U8(introducer) || introducer == ';') {
            return nullptr;
        }
        if (introducer == ',') {
            break;
        }
        if (introducer != '!') {
            return nullptr;
        }
        uint8_t label = 0;
        if (!in.U8(label)) {
            return nullptr;
        }
        if (label == 0xf9) {
            std::vector<uint8_t> control;
            if (!ReadSubBlocks(in, &control)) {
                return nullptr;
            }
            if (control.size() >= 4 && (control[0] & 1) != 0) {
                transparent = control[3];
            }
        } else if (!ReadSubBlocks(in, nullptr)) {
            return nullptr;
        }
    }
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t imageFlags = 0;
    if (!in.U16(left) || !in.U16(top) || !in.U16(width) || !in.U16(height) || !in.U8(imageFlags) ||
        width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) {
        return nullptr;
    }
    Palette palette = global;
    int paletteCount = globalCount;
    if ((imageFlags & 0x80) != 0 && !ReadColorTable(in, 2 << (imageFlags & 7), palette, paletteCount)) {
        return nullptr;
    }
    bool interlaced = (imageFlags & 0x40) != 0;
    uint8_t minCodeSize = 0;
    // Code sizes above 11 leave no room for the clear and end codes inside 12 bits.
    if (!in.U8(minCodeSize) || minCodeSize < 1 || minCodeSize > 11) {
        return nullptr;
    }
    std::vector<uint8_t> data;
    // The file may end right after the picture's data; its trailer is not needed.
    bool complete = ReadSubBlocks(in, &data);
    // One code stands for at most 4096 indices: a picture larger than its data could fill is refused
    // before anything is allocated for it.
    size_t codes = data.size() * 8 / static_cast<size_t>(minCodeSize + 1);
    if (static_cast<size_t>(width) * height > codes * kMaxCodes) {
        return nullptr;
    }
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height, 0);
    if (!DecodeLzw(data, minCodeSize, indices) || (!complete && data.empty())) {
        return nullptr;
    }

    auto result = std::make_unique<ImageData>(width, height);
    // Decoded rows come in order, or in the four interlace passes.
    std::vector<int> rowOrder;
    rowOrder.reserve(height);
    if (interlaced) {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < height; y += kStep[pass]) {
                rowOrder.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            rowOrder.push_back(y);
        }
    }
    for (size_t row = 0; row < rowOrder.size(); ++row) {
        const uint8_t* in = indices.data() + row * width;
        uint32_t* out = result->pixels.data() + static_cast<size_t>(rowOrder[row]) * width;
        for (int x = 0; x < width; ++x) {
            int index = in[x];
            out[x] =
                (index == transparent || index >= paletteCount) ? 0 : palette[static_cast<size_t>(index)];
        }
    }
    return result;
}

std::unique_ptr<ImageData> ReadGif(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        return nullptr;
    }
    return DecodeGif({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

} // namespace zintra
