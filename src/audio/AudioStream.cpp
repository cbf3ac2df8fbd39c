/*
 * Gives sound readers one stream interface over two sources: bytes in memory, and data files
 * opened through the archive layer's helpers. The memory stream keeps its position within 0..size,
 * which its reads rely on, while the file stream leaves position keeping to the file handle it
 * owns.
 */
#include "audio/AudioStream.h"

#include "pak/PakFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zintra {

size_t MemoryAudioStream::Read(void* buffer, size_t bytes) {
    // Cannot wrap below zero, because Seek clamps the position and Read advances by no more than
    // what is left.
    size_t left = bytes_.size() - static_cast<size_t>(position_);
    size_t count = std::min(bytes, left);
    if (count > 0) {
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += static_cast<int64_t>(count);
    }
    return count;
}

bool MemoryAudioStream::Seek(int64_t offset, int origin) {
    int64_t size = Size();
    int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size;
    // Saturate instead of overflowing on hostile offsets.
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) {
        target = offset < 0 ? 0 : size;
    }
    // With size 100 and position 60, an offset of 50 from the current position gives 110 and ends
    // at 100.
    position_ = std::clamp<int64_t>(target, 0, size);
    return true;
}

namespace {

// A data file opened through the archive layer's file helpers: archived or loose.
class PakAudioStream : public AudioStream {
public:
    explicit PakAudioStream(PakFileHandle file) : file_(std::move(file)) {}

    size_t Read(void* buffer, size_t bytes) override { return FRead(buffer, 1, bytes, file_.get()); }
    bool Seek(int64_t offset, int origin) override {
        return FSeek(file_.get(), static_cast<long>(offset), origin) == 0;
    }
    int64_t Tell() override { return FTell(file_.get()); }
    int64_t Size() override {
        // The size is found by seeking to the end, so the old position is put back for the next
        // read.
        const long here = FTell(file_.get());
        FSeek(file_.get(), 0, SEEK_END);
        const long size = FTell(file_.get());
        FSeek(file_.get(), here, SEEK_SET);
        return size;
    }

private:
    PakFileHandle file_;
};

} // namespace

std::unique_ptr<AudioStream> OpenAudioFile(const std::string& path) {
    PakFileHandle file(FOpen(path, "rb"));
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<PakAudioStream>(std::move(file));
}

bool ReadWholeStream(AudioStream& stream, std::vector<uint8_t>& bytes) {
    int64_t size = stream.Size() - stream.Tell();
    if (size < 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // After a short read the vector keeps its full requested length, so only the result tells
    // whether the contents are complete.
    return stream.Read(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace zintra
