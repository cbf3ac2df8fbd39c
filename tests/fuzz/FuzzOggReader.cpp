// Feeds arbitrary bytes to the Ogg Vorbis sound reader and the Ogg music decoder.
#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"
#include "audio/TrackDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        zintra::MemoryAudioStream stream(data, size);
        zintra::ReadOggSound(stream);
    }
    if (auto track = zintra::OpenVorbisTrack(std::vector<uint8_t>(data, data + size))) {
        int16_t block[2 * 1024];
        int total = 0;
        // Bounded, so a stream that decodes to hours of audio stays quick.
        for (int got; total < 1 << 20 && (got = track->Read(block, 1024)) > 0;) {
            total += got;
        }
        track->SeekPosition(static_cast<int64_t>(size));
        track->Read(block, 1024);
    }
    return 0;
}
