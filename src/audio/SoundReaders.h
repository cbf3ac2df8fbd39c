#pragma once

#include "audio/SampleData.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zintra {

class AudioStream;

// Where the samples of a RIFF WAVE file lie, found by walking its chunks. The sound reader
// copies them out; the music decoder reads them a block at a time.
struct WavLayout {
    SampleFormat format;
    int64_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint8_t scramble = 0; // every data byte is XORed with this ("xor " chunk)
};

// Walks the chunks up to "data". Refuses a non-PCM format, a stale "dep " stamp, a format the
// output cannot play and a file whose data is shorter than its "data" chunk says.
std::optional<WavLayout> FindWavData(AudioStream& stream);

// Sound effect readers: the whole sample decoded into memory, or nothing when the file is refused.
std::optional<SampleData> ReadWavSound(AudioStream& stream);
std::optional<SampleData> ReadAuSound(AudioStream& stream);

// The G.711 mu-law expansion of the AU reader.
int16_t ExpandMuLaw(uint8_t code);

// Writes a plain PCM WAV file (the decoded-sound cache); false when the file cannot be written.
bool WriteWavFile(const std::string& path, const SampleData& sample);

// A file's last-write time in 100-nanosecond ticks since 1601-01-01; 0 when it cannot be read.
uint64_t FileWriteStamp(const std::string& path);

} // namespace zintra

namespace zintra {

// Decodes a whole Ogg Vorbis file into 16-bit PCM (VorbisDecoder.cpp).
std::optional<SampleData> ReadOggSound(AudioStream& stream);

} // namespace zintra
