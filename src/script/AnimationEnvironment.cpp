/*
 * Forwards the sound and music requests of scripts to the audio objects given to SetAudio, and
 * prints script messages to standard error. Each request first tests that its audio object is set,
 * and those naming an id also test its range; otherwise they do nothing or answer false. One-shot
 * sounds and loops go through the player, while stopping sounds goes through the manager and music
 * through the track interface.
 */
#include "script/AnimationEnvironment.h"
#include "script/CommandTable.h"

#include "audio/SoundManager.h"
#include "audio/SoundPlayer.h"
#include "audio/TrackInterface.h"

#include <cstdio>

namespace zintra {

const CommandTable& AnimationEnvironment::Commands() const {
    return ScriptCommandTable();
}

namespace {

// Sounds and tracks share this range: with 1024 slots, 1023 passes and 1024 does not.
bool ValidSound(int soundId) {
    return soundId >= 0 && soundId < SoundManager::kSlotCount;
}

} // namespace

void AnimationEnvironment::Print(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

void AnimationEnvironment::SetAudio(SoundPlayer* player, SoundManager* sounds, TrackInterface* tracks) {
    soundPlayer_ = player;
    sounds_ = sounds;
    tracks_ = tracks;
}

bool AnimationEnvironment::IsSoundPlaying(int soundId) {
    return sounds_ && ValidSound(soundId) && sounds_->FindPlayingInstance(soundId) != nullptr;
}

bool AnimationEnvironment::IsTrackPlaying(int trackId) {
    return tracks_ && ValidSound(trackId) && tracks_->IsPlaying(trackId);
}

void AnimationEnvironment::PlaySound(int soundId, double volume, int delay) {
    if (soundPlayer_ && ValidSound(soundId)) {
        // PlayEffect takes the delay before the volume, the reverse of this method's order.
        soundPlayer_->PlayEffect(soundId, delay, volume);
    }
}

void AnimationEnvironment::StopSound(int soundId) {
    if (sounds_ && ValidSound(soundId)) {
        sounds_->StopSound(soundId);
    }
}

void AnimationEnvironment::StopAllSounds() {
    if (sounds_) {
        sounds_->StopAllSounds();
    }
}

// The owner is not used here; it is passed for overrides that count loops by screen.
void AnimationEnvironment::StartSoundLoop(AnimationWidget& owner, int soundId, float fade) {
    if (soundPlayer_ && ValidSound(soundId)) {
        soundPlayer_->StartLoop(soundId, fade);
    }
}

void AnimationEnvironment::StopSoundLoop(AnimationWidget& owner, int soundId, float fade) {
    if (soundPlayer_ && ValidSound(soundId)) {
        soundPlayer_->StopLoop(soundId, fade);
    }
}

void AnimationEnvironment::PlayTrack(int trackId, double fade, bool sole, bool loop) {
    if (!tracks_ || !ValidSound(trackId)) {
        return;
    }
    if (sole) {
        // The whole context fades out; the fade in below takes this track back up at once.
        tracks_->FadeOutContext(tracks_->ContextOf(trackId), true, fade);
    }
    // -1 lets a playing track carry on, 0 starts it from the beginning. IsPlaying is asked after
    // the context's fade out was requested, so the answer reflects the track's state at that
    // point.
    tracks_->FadeIn(trackId, tracks_->IsPlaying(trackId) ? -1 : 0, fade, loop);
}

void AnimationEnvironment::StopTrack(int trackId, double fade) {
    if (tracks_ && ValidSound(trackId)) {
        tracks_->FadeOut(trackId, true, fade);
    }
}

// Only a null pointer selects all tracks; an empty string is passed on as a context name.
void AnimationEnvironment::StopTracks(const std::string* context, double fade) {
    if (!tracks_) {
        return;
    }
    if (context) {
        tracks_->FadeOutContext(*context, true, fade);
    } else {
        tracks_->FadeOutAll(true, fade);
    }
}

void AnimationEnvironment::PauseTracks(const std::string* context) {
    if (!tracks_) {
        return;
    }
    if (context) {
        tracks_->PauseContext(*context);
    } else {
        tracks_->PauseAll();
    }
}

void AnimationEnvironment::ResumeTracks(const std::string* context) {
    if (!tracks_) {
        return;
    }
    if (context) {
        tracks_->ResumeContext(*context);
    } else {
        tracks_->ResumeAll();
    }
}

} // namespace zintra
