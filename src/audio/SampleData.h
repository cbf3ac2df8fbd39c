#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zintra {

// The PCM format of a decoded sound: 8-bit unsigned or 16-bit signed little-endian samples,
// interleaved when there are two channels.
struct SampleFormat {
    int channels = 1;
    int rate = 22050;
    int bits = 16;

    int BlockAlign() const { return channels * bits / 8; }
    // The output can play it: mono or stereo, 8 or 16 bits, 100..200000 Hz.
    bool IsPlayable() const;
};

// One sound slot's decoded sample. Never changed after it is made, so instances on the audio
// thread share it with the slot that loaded it.
struct SampleData {
    SampleFormat format;
    std::vector<uint8_t> bytes;

    size_t Frames() const { return bytes.size() / static_cast<size_t>(format.BlockAlign()); }
};

} // namespace zintra
