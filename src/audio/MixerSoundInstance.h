#pragma once

#include "audio/SoundInstance.h"

#include <memory>

namespace zintra {

class Mixer;
class SampleVoice;
struct SampleData;

// A sound instance on the mixer: its own voice over the slot's shared sample. Without a mixer or
// a sample it is silent. Made and owned by MixerSoundManager, which passes its master volume.
class MixerSoundInstance : public SoundInstance {
public:
    MixerSoundInstance(Mixer* mixer, std::shared_ptr<const SampleData> sample, int soundId,
                       const double& masterVolume);
    ~MixerSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() const override { return volume_; }

    int SoundId() const { return soundId_; }
    bool AutoRelease() const { return autoRelease_; }
    void SetAutoRelease(bool on) { autoRelease_ = on; }
    // Re-applies volume and pan after a change of the master volume.
    void ApplyVolume();

private:
    Mixer* mixer_;
    std::shared_ptr<SampleVoice> voice_; // null for a silent instance
    const double& masterVolume_;
    int soundId_;
    int defaultFrequency_ = 44100;
    double baseVolume_ = 1.0;
    double volume_ = 1.0;
    int basePan_ = 0;
    int pan_ = 0;
    bool autoRelease_ = false;
    bool hasPlayed_ = false;
    bool released_ = false;
};

} // namespace zintra
