/*
 * Builds audio files in memory for the tests: small helpers append bytes to a vector, WavBuilder
 * strings chunks together with them, and MemoryFiles hands the finished bytes to the code under
 * test through an opener. Ramp supplies samples whose values show which frame was played, and
 * ReadFixture fetches real files from the test folder.
 */
#pragma once

#include "audio/AudioStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

// Low byte first, as WAV requires: 0x1234 is written as 34 12. PutU32 writes its low half first
// for the same reason.
inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// High byte first, for formats that store their numbers the other way round from WAV.
inline void PutBigU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
    }
}
// Copies exactly four characters, so a shorter id has to be padded with blanks, as "fmt " is.
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A RIFF file builder: chunks are appended in the order given.
struct WavBuilder {
    std::vector<uint8_t> chunks;

    WavBuilder& Fmt(int channels, int rate, int bits, int tag = 1) {
        PutTag(chunks, "fmt ");
        PutU32(chunks, 16);
        PutU16(chunks, static_cast<uint32_t>(tag));
        PutU16(chunks, static_cast<uint32_t>(channels));
        PutU32(chunks, static_cast<uint32_t>(rate));
        // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
        PutU32(chunks, static_cast<uint32_t>(rate * channels * bits / 8));
        PutU16(chunks, static_cast<uint32_t>(channels * bits / 8));
        PutU16(chunks, static_cast<uint32_t>(bits));
        return *this;
    }
    WavBuilder& Chunk(const char* id, const std::vector<uint8_t>& body) {
        PutTag(chunks, id);
        PutU32(chunks, static_cast<uint32_t>(body.size()));
        chunks.insert(chunks.end(), body.begin(), body.end());
        return *this;
    }
    WavBuilder& Data16(const std::vector<int16_t>& samples) {
        std::vector<uint8_t> body;
        for (int16_t s : samples) {
            PutU16(body, static_cast<uint16_t>(s));
        }
        return Chunk("data", body);
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        PutTag(out, "RIFF");
        // The RIFF size counts the "WAVE" tag and the chunks but not the 8 bytes of tag and size
        // before them, hence the 4.
        PutU32(out, static_cast<uint32_t>(chunks.size() + 4));
        PutTag(out, "WAVE");
        out.insert(out.end(), chunks.begin(), chunks.end());
        return out;
    }
};

// A 16-bit WAV file with the given interleaved samples.
inline std::vector<uint8_t> Wav16(int channels, int rate, const std::vector<int16_t>& samples) {
    return WavBuilder().Fmt(channels, rate, 16).Data16(samples).Bytes();
}

// Distinct, easily told apart sample values: 100, 200, 300, ... with alternating sign.
inline std::vector<int16_t> Ramp(int count, int scale = 100) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) {
        // The size repeats after 300 samples, so at the default scale the peak is 300 * 100 =
        // 30000, which still fits 16 bits. A larger scale needs a shorter ramp.
        samples.push_back(static_cast<int16_t>((i % 2 == 0 ? 1 : -1) * scale * (i % 300 + 1)));
    }
    return samples;
}

// Files served from memory, by exact path.
struct MemoryFiles {
    // The map is shared with the openers, so an opener sees files added after it was made and
    // stays valid if this object goes first.
    std::shared_ptr<std::map<std::string, std::vector<uint8_t>>> files =
        std::make_shared<std::map<std::string, std::vector<uint8_t>>>();

    void Add(const std::string& path, std::vector<uint8_t> bytes) { (*files)[path] = std::move(bytes); }
    zintra::AudioFileOpener Opener() const {
        auto shared = files;
        return [shared](const std::string& path) -> std::unique_ptr<zintra::AudioStream> {
            auto it = shared->find(path);
            if (it == shared->end()) {
                return zintra::OpenAudioFile(path); // the cache lies on disk
            }
            return std::make_unique<zintra::MemoryAudioStream>(it->second);
        };
    }
};

// A fixture that can't be opened gives an empty vector, not an error, so the test fails later when
// it uses the bytes.
inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    auto stream = zintra::OpenAudioFile(std::string(GLIMMORA_TEST_DIR) + "/" + name);
    std::vector<uint8_t> bytes;
    if (stream != nullptr) {
        zintra::ReadWholeStream(*stream, bytes);
    }
    return bytes;
}

} // namespace audiotest
