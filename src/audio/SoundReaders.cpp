/*
 * Parses WAV and AU streams into SampleData, writes SampleData back as WAV, and computes file time
 * stamps. FindWavData walks the chunks and returns where the samples lie, and ReadWavSound then
 * loads them and undoes any XOR. ReadAuSound converts its samples to the layouts SampleFormat
 * describes. Sizes and formats from a header are checked before a buffer is allocated from them,
 * and a failed check gives an empty result instead of a partial sound.
 */
#include "audio/SoundReaders.h"

#include "audio/AudioStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace zintra {

bool SampleFormat::IsPlayable() const {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 && rate <= 200000;
}

namespace {

bool ReadBytes(AudioStream& stream, void* out, size_t size) {
    // A short read counts as failure, so callers never go on with a partly filled value.
    return stream.Read(out, size) == size;
}

bool ReadU16(AudioStream& stream, uint16_t& value) {
    uint8_t b[2];
    if (!ReadBytes(stream, b, 2)) {
        return false;
    }
    // Values are assembled byte by byte, so the result does not depend on the host's byte order.
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(AudioStream& stream, uint32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(stream, b, 4)) {
        return false;
    }
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
            (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// AU headers store their numbers high byte first, unlike WAV, hence the separate helper.
uint32_t BigEndian32(const uint8_t* b) {
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

// The "dep " chunk: the converted file is stale when its source changed since it was written.
bool DependencyIsCurrent(AudioStream& stream) {
    // The chunk holds a 16-bit name length, the source file's name, then its 64-bit write stamp
    // with the low half first.
    uint16_t length = 0;
    if (!ReadU16(stream, length)) {
        return false;
    }
    length = std::min<uint16_t>(length, 255);
    std::string name(length, '\0');
    uint32_t low = 0;
    uint32_t high = 0;
    if (!ReadBytes(stream, name.data(), length) || !ReadU32(stream, low) || !ReadU32(stream, high)) {
        return false;
    }
    // Cuts the name at its first NUL, so a stored terminator or padding does not become part of
    // the path.
    name.resize(std::strlen(name.c_str()));
    uint64_t stored = (static_cast<uint64_t>(high) << 32) | low;
    // FileWriteStamp gives 0 for a file it cannot stat, so a missing source matches only a stored
    // stamp of 0.
    return FileWriteStamp(name) == stored;
}

} // namespace

// The walk ends at the "data" chunk, so format, dependency and XOR chunks count only when they
// come before it. The stream must be at its start on entry.
std::optional<WavLayout> FindWavData(AudioStream& stream) {
    char riff[12];
    if (!ReadBytes(stream, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    WavLayout layout;
    const int64_t fileSize = stream.Size();
    while (true) {
        char id[4];
        uint32_t size = 0;
        if (!ReadBytes(stream, id, 4) || !ReadU32(stream, size)) {
            return std::nullopt;
        }
        // Chunk sizes count from here, after the 8-byte id and size. The seek at the bottom uses
        // this start, so it does not matter how much of a chunk its branch has read.
        const int64_t start = stream.Tell();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t tag = 0, channels = 0, align = 0, bits = 0;
            uint32_t rate = 0, bytesPerSecond = 0;
            // Tag 1 is plain PCM; other encodings are refused. The byte rate and block alignment
            // are read only to reach the bit depth behind them.
            if (!ReadU16(stream, tag) || !ReadU16(stream, channels) || !ReadU32(stream, rate) ||
                !ReadU32(stream, bytesPerSecond) || !ReadU16(stream, align) || !ReadU16(stream, bits) ||
                tag != 1) {
                return std::nullopt;
            }
            layout.format.channels = channels;
            // The cap keeps a huge rate from turning negative in the cast; IsPlayable then rejects
            // it as above 200000.
            layout.format.rate = static_cast<int>(std::min<uint32_t>(rate, 1u << 30));
            layout.format.bits = bits;
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            if (!DependencyIsCurrent(stream)) {
                return std::nullopt;
            }
        } else if (std::memcmp(id, "xor ", 4) == 0) {
            if (!ReadBytes(stream, &layout.scramble, 1)) {
                return std::nullopt;
            }
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The sum is done in 64 bits, so a size near 4 GB cannot wrap round and pass. This
            // check also bounds the buffer ReadWavSound allocates.
            if (!layout.format.IsPlayable() || start + static_cast<int64_t>(size) > fileSize) {
                return std::nullopt;
            }
            layout.dataOffset = start;
            layout.dataSize = size;
            return layout;
        }
        // No padding byte is skipped: the chunk size is taken as written.
        if (start + static_cast<int64_t>(size) > fileSize) {
            return std::nullopt;
        }
        stream.Seek(start + static_cast<int64_t>(size), 0);
    }
}

std::optional<SampleData> ReadWavSound(AudioStream& stream) {
    std::optional<WavLayout> layout = FindWavData(stream);
    if (!layout) {
        return std::nullopt;
    }
    SampleData sample;
    sample.format = layout->format;
    sample.bytes.resize(layout->dataSize);
    if (!stream.Seek(layout->dataOffset, 0) || !ReadBytes(stream, sample.bytes.data(), sample.bytes.size())) {
        return std::nullopt;
    }
    // The chunk's single byte is applied to every sample byte; 0 would change nothing, so the pass
    // is skipped.
    if (layout->scramble != 0) {
        for (uint8_t& byte : sample.bytes) {
            byte ^= layout->scramble;
        }
    }
    return sample;
}

// Expands an 8-bit mu-law code to a 16-bit sample. Codes from 128 up are positive and the lower
// half mirrors them as negative. The step between neighbouring codes doubles from one range to the
// next, from 2 near silence to 256 in the loud range, before the final factor of 4. Code 112 gives
// k = 240, magnitude 30 and the sample -120; code 240 gives 120.
int16_t ExpandMuLaw(uint8_t code) {
    const int sign = code >= 128 ? 1 : -1;
    const int k = code | 128;
    int magnitude;
    if (k >= 240) {
        magnitude = (255 - k) * 2;
    } else if (k >= 224) {
        magnitude = (247 - k) * 4;
    } else if (k >= 208) {
        magnitude = (235 - k) * 8;
    } else if (k >= 192) {
        magnitude = (221 - k) * 16;
    } else if (k >= 176) {
        magnitude = (206 - k) * 32;
    } else if (k >= 160) {
        magnitude = 12192 - 64 * k;
    } else if (k >= 144) {
        magnitude = 22368 - 128 * k;
    } else if (k >= 129) {
        magnitude = 40672 - 256 * k;
    } else {
        magnitude = 255;
    }
    return static_cast<int16_t>(sign * magnitude * 4);
}

std::optional<SampleData> ReadAuSound(AudioStream& stream) {
    uint8_t header[24];
    if (!ReadBytes(stream, header, 24) || std::memcmp(header, ".snd", 4) != 0) {
        return std::nullopt;
    }
    const uint32_t offset = BigEndian32(header + 4);
    uint32_t size = BigEndian32(header + 8);
    const uint32_t encoding = BigEndian32(header + 12);
    const uint32_t rate = BigEndian32(header + 16);
    const uint32_t channels = BigEndian32(header + 20);
    // In the AU format 1 is 8-bit mu-law and 2 is 8-bit linear; only these two are handled.
    if (encoding != 1 && encoding != 2) {
        return std::nullopt;
    }
    const int64_t fileSize = stream.Size();
    // This has to come before the unknown-size case, where fileSize - offset would otherwise be
    // negative.
    if (offset > fileSize) {
        return std::nullopt;
    }
    // All ones is the format's "size unknown": the samples run to the end of the file.
    if (size == 0xFFFFFFFFu) {
        size = static_cast<uint32_t>(std::min<int64_t>(fileSize - offset, 0x7FFFFFFF));
    }
    if (static_cast<int64_t>(offset) + size > fileSize) {
        return std::nullopt;
    }
    SampleData sample;
    // Both caps only keep the casts to int in range. A count of 64 or a rate of 1 << 30 still
    // fails IsPlayable.
    sample.format.channels = static_cast<int>(std::min<uint32_t>(channels, 64));
    sample.format.rate = static_cast<int>(std::min<uint32_t>(rate, 1u << 30));
    sample.format.bits = encoding == 1 ? 16 : 8;
    if (!sample.format.IsPlayable()) {
        return std::nullopt;
    }
    std::vector<uint8_t> raw(size);
    if (!stream.Seek(offset, 0) || !ReadBytes(stream, raw.data(), raw.size())) {
        return std::nullopt;
    }
    if (encoding == 1) {
        // Each mu-law byte becomes one 16-bit sample, so the buffer doubles; the low byte goes
        // first, as SampleFormat requires.
        sample.bytes.resize(raw.size() * 2);
        for (size_t i = 0; i < raw.size(); ++i) {
            const uint16_t value = static_cast<uint16_t>(ExpandMuLaw(raw[i]));
            sample.bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
            sample.bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
    } else {
        // AU linear 8-bit samples are signed; the mixer's 8-bit samples are offset by 128.
        sample.bytes = std::move(raw);
        for (uint8_t& byte : sample.bytes) {
            // Flipping the top bit adds the offset: -128 (0x80) becomes 0, 0 becomes 128 and -1
            // (0xFF) becomes 127.
            byte ^= 0x80;
        }
    }
    return sample;
}

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool WriteWavFile(const std::string& path, const SampleData& sample) {
    if (path.empty()) {
        return false;
    }
    const uint32_t dataSize = static_cast<uint32_t>(sample.bytes.size());
    const uint32_t align = static_cast<uint32_t>(sample.format.BlockAlign());
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    // The RIFF size leaves out its own 8 bytes of the 44-byte header, hence 36: 1000 sample bytes
    // give 1036 here and a file of 1044.
    PutU32(header, dataSize + 36);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    PutU32(header, 16);
    // Tag 1 marks plain PCM, the one tag FindWavData accepts. No dependency or XOR chunk is
    // written, so the file reads back without a staleness check.
    PutU16(header, 1);
    PutU16(header, static_cast<uint32_t>(sample.format.channels));
    PutU32(header, static_cast<uint32_t>(sample.format.rate));
    PutU32(header, static_cast<uint32_t>(sample.format.rate) * align);
    PutU16(header, align);
    PutU16(header, static_cast<uint32_t>(sample.format.bits));
    PutTag(header, "data");
    PutU32(header, dataSize);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(sample.bytes.data(), 1, sample.bytes.size(), file) == sample.bytes.size();
    // The close comes first in the expression so that it runs even after a failed write. Its
    // result matters because buffered data may only reach the disk at this point.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        // A half-written cache file would be loaded next time as a shorter sound.
        std::remove(path.c_str());
    }
    return ok;
}

// Returns 0 when the path is empty, the file cannot be examined or its time lies before 1601.
// Backslashes become slashes first, so names stored with Windows separators can be found.
uint64_t FileWriteStamp(const std::string& path) {
    std::string diskPath = path;
    std::replace(diskPath.begin(), diskPath.end(), '\\', '/');
    struct stat info;
    if (diskPath.empty() || ::stat(diskPath.c_str(), &info) != 0) {
        return 0;
    }
    // 100-nanosecond ticks since 1601-01-01, the stamp's unit; 11644473600 s lie before 1970.
    const int64_t seconds = static_cast<int64_t>(info.st_mtim.tv_sec) + 11644473600LL;
    if (seconds < 0) {
        return 0;
    }
    // A file time of exactly 1970-01-01 gives 116444736000000000. Nanoseconds are divided by 100
    // to match the unit, so 250 ns adds 2.
    return static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(info.st_mtim.tv_nsec / 100);
}

} // namespace zintra
