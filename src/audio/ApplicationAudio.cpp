/*
 * Turns the user's stored volumes and the mute count into the values that the borrowed sound
 * manager and track interface receive. Stored values keep the user's choice while muted: the count
 * is consulted when a value is passed on, and 0 goes out in its place. Unmuting can therefore
 * restore everything by sending the stored values again. With no manager or interface set, volumes
 * are still stored for later.
 */
#include "audio/ApplicationAudio.h"

#include "audio/SoundInstance.h"
#include "audio/SoundManager.h"
#include "audio/TrackInterface.h"

namespace zintra {

void ApplicationAudio::PlaySample(int soundId, int pan) {
    if (sounds_ == nullptr) {
        return;
    }
    if (SoundInstance* instance = sounds_->GetSoundInstance(soundId)) {
        // The pan is set before the start, so the first mixed block already has it. Auto release
        // lets the channel be reused once the sample ends.
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

void ApplicationAudio::PlaySample(int soundId) {
    if (sounds_ == nullptr) {
        return;
    }
    if (SoundInstance* instance = sounds_->GetSoundInstance(soundId)) {
        instance->Play(false, true);
    }
}

void ApplicationAudio::SetSoundVolume(double volume) {
    soundVolume_ = volume;
    if (sounds_ != nullptr) {
        sounds_->SetMasterVolume(IsMuted() ? 0.0 : volume);
    }
}

void ApplicationAudio::Mute() {
    muteCount_ += 1;
    // The count is already raised, so this sends 0 to the manager and stores the same volume back.
    SetSoundVolume(soundVolume_);
    if (tracks_ != nullptr) {
        tracks_->SetMasterVolume(0.0);
        tracks_->PauseAll();
    }
}

void ApplicationAudio::Unmute() {
    if (muteCount_ > 0) {
        muteCount_ -= 1;
    }
    // After two Mutes, the first Unmute lowers the count from 2 to 1 and the tracks stay paused.
    if (!IsMuted() && tracks_ != nullptr) {
        tracks_->SetMasterVolume(1.0);
        // Volumes set while muted reached the interface as 0; give them their stored values.
        ApplyContextVolumes();
        tracks_->ResumeAll();
    }
    SetSoundVolume(soundVolume_);
}

double ApplicationAudio::GetSystemVolume() const {
    return sounds_ == nullptr ? 1.0 : sounds_->GetSystemVolume();
}

void ApplicationAudio::SetMasterVolume(double volume) {
    soundVolume_ = volume;
    if (sounds_ != nullptr) {
        sounds_->SetSystemVolume(volume);
    }
    for (auto& [context, stored] : contextVolumes_) {
        // The key exists already, so this only overwrites its value and the running loop over the
        // map stays valid.
        SetContextVolume(context, volume);
    }
}

void ApplicationAudio::PlayTrack(int trackId, int64_t position, bool loop) {
    if (tracks_ != nullptr) {
        tracks_->Play(trackId, position, loop);
    }
}

double ApplicationAudio::GetContextVolume(const std::string& context) const {
    auto it = contextVolumes_.find(context);
    return it == contextVolumes_.end() ? 0.0 : it->second;
}

double ApplicationAudio::RegisterContext(const std::string& context) {
    auto it = contextVolumes_.find(context);
    if (it != contextVolumes_.end()) {
        return it->second;
    }
    SetContextVolume(context, kDefaultVolume);
    return kDefaultVolume;
}

void ApplicationAudio::SetContextVolume(const std::string& context, double volume) {
    contextVolumes_[context] = volume;
    if (tracks_ != nullptr) {
        tracks_->SetContextVolume(context, IsMuted() ? 0.0 : volume);
    }
}

void ApplicationAudio::ApplyContextVolumes() {
    if (tracks_ == nullptr) {
        return;
    }
    for (const auto& [context, volume] : contextVolumes_) {
        tracks_->SetContextVolume(context, IsMuted() ? 0.0 : volume);
    }
}

} // namespace zintra
