// The application's audio: the output device, the mixer behind the sound manager and the music,
// and muting.
#include "app/ZintraAppBase.h"

#include "audio/AudioStream.h"
#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/StreamTrackInterface.h"
#include "platform/AudioOut.h"

namespace zintra {

void ZintraAppBase::CreateAudio() {
    mixer_ = std::make_unique<Mixer>();
    audioOut_ = std::make_unique<AudioOut>();
    // Without an audio device the game runs silent: the managers get no mixer.
    Mixer* mixer =
        audioOut_->Open(Mixer::kRate, [target = mixer_.get()](
                                          int16_t* samples, int frames) { target->Render(samples, frames); })
            ? mixer_.get()
            : nullptr;
    soundManager_ = std::make_unique<MixerSoundManager>(mixer, OpenAudioFile, appDataFolder_);
    music_ = std::make_unique<StreamTrackInterface>(mixer, OpenAudioFile);
    audio_.SetSoundManager(soundManager_.get());
    audio_.SetTrackInterface(music_.get());
    audio_.SetSoundVolume(audio_.GetSoundVolume());
    audio_.ApplyContextVolumes();
}

void ZintraAppBase::ApplyMute(bool muted) {
    if (muted) {
        audio_.Mute();
    } else {
        audio_.Unmute();
    }
}

void ZintraAppBase::TickAudio() {
    if (music_ != nullptr) {
        music_->Tick();
    }
}

void ZintraAppBase::Mute() {
    if (++muteCount_ == 1) {
        ApplyMute(true);
    }
}

void ZintraAppBase::Unmute() {
    if (muteCount_ > 0 && --muteCount_ == 0) {
        ApplyMute(false);
    }
}

} // namespace zintra
