/*
 * Plays one shared sample through a voice of its own, which the mixer holds from construction to
 * destruction. Setters store their value and recompute both gains, while Play and Stop drive the
 * voice under the mixer's lock. That lock is not recursive, so no caller may hold it while calling
 * in here. A null voice marks a silent instance, whose calls only keep state.
 */
#include "audio/MixerSoundInstance.h"

#include "audio/Mixer.h"
#include "audio/SampleVoice.h"

#include <algorithm>
#include <cmath>

namespace zintra {

MixerSoundInstance::MixerSoundInstance(Mixer* mixer, std::shared_ptr<const SampleData> sample, int soundId,
                                       const double& masterVolume)
    : mixer_(mixer), masterVolume_(masterVolume), soundId_(soundId) {
    if (mixer_ != nullptr && sample != nullptr) {
        defaultFrequency_ = sample->format.rate;
        voice_ = std::make_shared<SampleVoice>(std::move(sample));
        // Gains are set before the mixer can see the voice.
        ApplyVolume();
        mixer_->Add(voice_);
    }
}

MixerSoundInstance::~MixerSoundInstance() {
    if (voice_ != nullptr) {
        mixer_->Remove(voice_.get());
    }
}

void MixerSoundInstance::ApplyVolume() {
    if (voice_ == nullptr) {
        return;
    }
    float left = 0;
    float right = 0;
    // The three volumes multiply before the curve is applied, and the two pans add up; PanGains
    // limits their sum.
    PanGains(VolumeToAttenuation(volume_ * baseVolume_ * masterVolume_), pan_ + basePan_, left, right);
    auto guard = mixer_->Lock();
    voice_->SetGains(left, right);
}

void MixerSoundInstance::Release() {
    Stop();
    released_ = true;
}

void MixerSoundInstance::SetBaseVolume(double volume) {
    baseVolume_ = volume;
    ApplyVolume();
}

void MixerSoundInstance::SetBasePan(int pan) {
    basePan_ = pan;
    ApplyVolume();
}

void MixerSoundInstance::SetVolume(double volume) {
    volume_ = volume;
    ApplyVolume();
}

void MixerSoundInstance::SetPan(int pan) {
    pan_ = pan;
    ApplyVolume();
}

void MixerSoundInstance::AdjustPitch(double semitones) {
    if (voice_ == nullptr) {
        return;
    }
    // The factor is the twelfth root of 2, so 12 semitones double the rate. It starts from the
    // sample's own rate, so repeated calls do not add up.
    const double frequency =
        std::clamp(defaultFrequency_ * std::pow(1.0594630943592953, semitones), 100.0, 100000.0);
    auto guard = mixer_->Lock();
    voice_->SetFrequency(static_cast<int>(frequency));
}

bool MixerSoundInstance::Play(bool looping, bool autoRelease) {
    // Stop clears the auto-release flag, so it must come before the new value is stored.
    Stop();
    hasPlayed_ = true;
    autoRelease_ = autoRelease;
    if (voice_ == nullptr) {
        return false;
    }
    auto guard = mixer_->Lock();
    voice_->Start(looping);
    return true;
}

void MixerSoundInstance::Stop() {
    autoRelease_ = false;
    if (voice_ != nullptr) {
        auto guard = mixer_->Lock();
        voice_->Stop();
    }
}

bool MixerSoundInstance::IsPlaying() {
    if (!hasPlayed_ || voice_ == nullptr) {
        return false;
    }
    auto guard = mixer_->Lock();
    return voice_->IsPlaying();
}

bool MixerSoundInstance::IsReleased() {
    // Asking is what releases a finished auto-release instance. A silent one counts as finished as
    // soon as Play was called.
    if (!released_ && autoRelease_ && hasPlayed_ && !IsPlaying()) {
        Release();
    }
    return released_;
}

} // namespace zintra
