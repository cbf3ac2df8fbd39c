#pragma once

#include "audio/Mixer.h"
#include "audio/SampleData.h"

#include <memory>

namespace zintra {

// One playing copy of a decoded sample in the mixer: its own position, rate, gains and looping.
// Every setter runs under the mixer's lock (the owner, a sound instance, takes it).
class SampleVoice : public MixerSource {
public:
    explicit SampleVoice(std::shared_ptr<const SampleData> sample);

    void Mix(float* mix, int frames) override;
    bool IsActive() const override { return playing_; }

    void SetGains(float left, float right) {
        gainLeft_ = left;
        gainRight_ = right;
    }
    // Playback rate in Hz; the sample's own rate plays it unchanged.
    void SetFrequency(int hz);
    // Starts from the current position.
    void Start(bool looping) {
        looping_ = looping;
        playing_ = true;
    }
    // Stops and rewinds to the start.
    void Stop() {
        playing_ = false;
        position_ = 0;
    }
    bool IsPlaying() const { return playing_; }

private:
    template <int Channels, int Bits> void MixFormat(float* mix, int frames);

    std::shared_ptr<const SampleData> sample_;
    uint64_t frames_;
    uint64_t position_ = 0; // in frames, 32.32 fixed point, so whole-number rate ratios step exactly
    uint64_t step_ = 0;
    float gainLeft_ = 1.0f;
    float gainRight_ = 1.0f;
    bool looping_ = false;
    bool playing_ = false;
};

} // namespace zintra
