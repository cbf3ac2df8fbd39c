#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zintra {

// One thing the mixer plays: a sound instance's voice or a music track's stream.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    // Adds `frames` stereo frames (left, right interleaved) to `mix`. Runs on the audio thread
    // with the mixer's lock held; must not allocate or block.
    virtual void Mix(float* mix, int frames) = 0;
    virtual bool IsActive() const = 0;
};

// The software mixer behind the sound manager and the music interface: 44100 Hz stereo, 16-bit.
// The audio output pulls from `Render` on its own thread; the main thread adds, removes and
// changes sources under `Lock`, which the audio thread holds only while it mixes one block.
// Nothing a source reads is freed while it is in the mixer: sources are removed under the lock.
class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBlockFrames = 1024;

    Mixer();

    // Held while changing anything a source's Mix reads.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(lock_); }

    void Add(std::shared_ptr<MixerSource> source);
    void Remove(const MixerSource* source);

    // The final gain after all sources (the system volume), linear 0..1.
    void SetOutputVolume(double volume);
    double OutputVolume() const;

    // Mixes `frames` stereo frames into `out` (left, right interleaved, signed 16-bit).
    void Render(int16_t* out, int frames);

private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<MixerSource>> sources_;
    std::vector<float> mix_; // kBlockFrames stereo frames, reused for every block
    float outputVolume_ = 1.0f;
};

// Volume in hundredths of a decibel of attenuation: 0 for a linear volume of 1, and -10000
// (silence) below -2000, which is reached at about 0.04.
int VolumeToAttenuation(double volume);
// The linear gain of an attenuation; exactly 0 at -10000 and below.
float AttenuationToGain(int hundredthsOfDecibel);
// Left and right gains of an attenuation and a pan (-10000 full left .. 10000 full right, the
// attenuation of the other side in hundredths of a decibel).
void PanGains(int attenuation, int pan, float& left, float& right);

} // namespace zintra
