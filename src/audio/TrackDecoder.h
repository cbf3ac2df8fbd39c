#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zintra {

// A music file decoded a block at a time into interleaved 16-bit samples, mono or stereo, at the
// file's own rate. The music interface owns one per loaded track; the mixer pulls from it on the
// audio thread, always under the mixer's lock.
class TrackDecoder {
public:
    virtual ~TrackDecoder() = default;
    virtual int Channels() const = 0;
    virtual int Rate() const = 0;
    // Fills up to `frames` frames; fewer only at the end of the music, 0 after it.
    virtual int Read(int16_t* out, int frames) = 0;
    virtual bool Rewind() = 0;
    // Streams: a byte offset into the decoded 16-bit PCM. Modules: an order number.
    virtual bool SeekPosition(int64_t position) = 0;
    // Tracker modules only: 0..100, where 50 is the module's own loudness.
    virtual void SetAmplification(double amplification) {}
};

// Each takes the whole file's bytes and keeps them; nullptr when the file is refused.
std::unique_ptr<TrackDecoder> OpenVorbisTrack(std::vector<uint8_t> data); // VorbisDecoder.cpp
std::unique_ptr<TrackDecoder> OpenWavTrack(std::vector<uint8_t> data);    // WavTrackDecoder.cpp
std::unique_ptr<TrackDecoder> OpenMp3Track(std::vector<uint8_t> data);    // Mp3Decoder.cpp
std::unique_ptr<TrackDecoder> OpenModuleTrack(std::vector<uint8_t> data); // ModuleDecoder.cpp

} // namespace zintra
