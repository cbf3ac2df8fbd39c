#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zintra {

// A readable, seekable byte stream that the sound readers and track decoders work on. Files come
// from the archive layer; tests and fuzzers hand in bytes from memory.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Copies up to `bytes` bytes and returns how many were copied (0 at the end).
    virtual size_t Read(void* buffer, size_t bytes) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end. The position is
    // clamped to 0..size. Returns false when the stream cannot seek.
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
};

// A stream over bytes the stream owns.
class MemoryAudioStream : public AudioStream {
public:
    explicit MemoryAudioStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemoryAudioStream(const void* data, size_t size)
        : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

    size_t Read(void* buffer, size_t bytes) override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return position_; }
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
};

// Opens a named data file for reading; nullptr when it does not exist. The sound manager and the
// music interface take one so tests can serve files from memory.
using AudioFileOpener = std::function<std::unique_ptr<AudioStream>(const std::string& path)>;

// The game's opener: every data file is read through the archive layer, so a path may name an
// archived file or a loose one.
std::unique_ptr<AudioStream> OpenAudioFile(const std::string& path);

// Reads the rest of a stream into memory; false when a read comes up short.
bool ReadWholeStream(AudioStream& stream, std::vector<uint8_t>& bytes);

} // namespace zintra
