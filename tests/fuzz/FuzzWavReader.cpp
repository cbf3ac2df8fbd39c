// Feeds arbitrary bytes to the WAV and AU sound readers and to the WAV music decoder.
#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"
#include "audio/TrackDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        zintra::MemoryAudioStream stream(data, size);
        zintra::ReadWavSound(stream);
    }
    {
        zintra::MemoryAudioStream stream(data, size);
        zintra::ReadAuSound(stream);
    }
    if (auto track = zintra::OpenWavTrack(std::vector<uint8_t>(data, data + size))) {
        int16_t block[2 * 512];
        track->SeekPosition(static_cast<int64_t>(size) / 3);
        while (track->Read(block, 512) > 0) {
        }
    }
    return 0;
}
