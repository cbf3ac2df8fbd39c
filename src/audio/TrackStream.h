#pragma once

#include "audio/Mixer.h"
#include "audio/TrackDecoder.h"

#include <memory>
#include <vector>

namespace zintra {

// A music track in the mixer: pulls blocks from its decoder, resamples them to the mixer's rate
// and applies one gain. Every call but Mix runs on the main thread under the mixer's lock.
class TrackStream : public MixerSource {
public:
    enum class State { Stopped, Playing, Paused };

    explicit TrackStream(std::unique_ptr<TrackDecoder> decoder);

    void Mix(float* mix, int frames) override;
    bool IsActive() const override { return state_ == State::Playing; }

    State GetState() const { return state_; }
    void SetGain(float gain) { gain_ = gain; }
    void SetLooping(bool looping) { looping_ = looping; }
    // Plays on from where it was (or from the start after it ran to its end, or when `restart`).
    void Play(bool restart);
    void Pause();
    // Stops where it is; Play without restart goes on from there.
    void Stop();
    void SeekPosition(int64_t position);
    TrackDecoder& Decoder() { return *decoder_; }

private:
    // Refills the buffer so that the frame at the position and the one after it are there, as
    // far as the music goes.
    void Refill();
    void Restart();

    std::unique_ptr<TrackDecoder> decoder_;
    int channels_;
    std::vector<int16_t> buffer_;
    int capacity_;          // frames the buffer holds
    int count_ = 0;         // frames in the buffer
    uint64_t position_ = 0; // into the buffer, frames in 32.32 fixed point
    uint64_t step_;
    float gain_ = 0.0f;
    bool looping_ = false;
    bool ended_ = false;    // the decoder has nothing more
    bool finished_ = false; // stopped by reaching the end
    State state_ = State::Stopped;
};

} // namespace zintra
