#include "audio/AudioStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zintra {

size_t MemoryAudioStream::Read(void* buffer, size_t bytes) {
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
    position_ = std::clamp<int64_t>(target, 0, size);
    return true;
}

namespace {

// A loose file on disk.
class DiskAudioStream : public AudioStream {
public:
    explicit DiskAudioStream(std::FILE* file) : file_(file) {}
    ~DiskAudioStream() override { std::fclose(file_); }

    size_t Read(void* buffer, size_t bytes) override { return std::fread(buffer, 1, bytes, file_); }
    bool Seek(int64_t offset, int origin) override {
        int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
        return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
    }
    int64_t Tell() override { return static_cast<int64_t>(ftello(file_)); }
    int64_t Size() override {
        off_t here = ftello(file_);
        fseeko(file_, 0, SEEK_END);
        off_t size = ftello(file_);
        fseeko(file_, here, SEEK_SET);
        return static_cast<int64_t>(size);
    }

private:
    std::FILE* file_;
};

} // namespace

std::unique_ptr<AudioStream> OpenAudioFile(const std::string& path) {
    std::string diskPath = path;
    std::replace(diskPath.begin(), diskPath.end(), '\\', '/');
    std::FILE* file = std::fopen(diskPath.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<DiskAudioStream>(file);
}

bool ReadWholeStream(AudioStream& stream, std::vector<uint8_t>& bytes) {
    int64_t size = stream.Size() - stream.Tell();
    if (size < 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return stream.Read(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace zintra
