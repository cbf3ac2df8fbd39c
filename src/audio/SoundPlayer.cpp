/*
 * Limits how often effects start and runs reference-counted loops with fades, on top of instances
 * borrowed from the sound manager. Effects are started with auto release and forgotten, while each
 * loop keeps its instance pointer in loops_ until the player releases it. StartLoop and StopLoop
 * only set up a fade; Tick moves the level and ends loops that reach silence. The same tick
 * counter times the effect gaps.
 */
#include "audio/SoundPlayer.h"

#include "audio/SoundInstance.h"
#include "audio/SoundManager.h"

namespace zintra {

void SoundPlayer::PlayEffect(int soundId, int minimumGap, double volume) {
    auto last = lastStart_.find(soundId);
    // The gap is inclusive: with a start at tick 100 and a gap of 10, tick 110 is still refused
    // and tick 111 plays. A gap of 0 allows one start per tick.
    if (last != lastStart_.end() && tickCount_ - last->second <= minimumGap) {
        return;
    }
    if (SoundInstance* instance = manager_.GetSoundInstance(soundId)) {
        instance->SetVolume(instance->GetVolume() * volume);
        instance->Play(false, true);
    }
    // The start is noted even when no instance was available, so that attempt opens a new gap too.
    lastStart_[soundId] = tickCount_;
}

void SoundPlayer::StartLoop(int soundId, float fadeStep) {
    auto existing = loops_.find(soundId);
    if (existing != loops_.end()) {
        existing->second.count += 1;
        return;
    }
    SoundInstance* instance = manager_.GetSoundInstance(soundId);
    if (instance == nullptr) {
        return;
    }
    instance->Play(true, false);
    float level = 1.0f;
    if (fadeStep != 0.0f) {
        instance->SetVolume(0.0);
        level = 0.0f;
    }
    loops_[soundId] = Loop{instance, fadeStep, level, 1};
}

void SoundPlayer::StopLoop(int soundId, float fadeStep) {
    auto it = loops_.find(soundId);
    if (it == loops_.end()) {
        return;
    }
    Loop& loop = it->second;
    loop.count -= 1;
    if (loop.count > 0) {
        return;
    }
    if (fadeStep == 0.0f) {
        loop.instance->Release();
        loops_.erase(it);
    } else {
        // The entry stays in loops_ while it fades; Tick releases the instance once the level
        // reaches 0.
        loop.fadeStep = -fadeStep;
    }
}

void SoundPlayer::StopAllLoops() {
    for (auto& [id, loop] : loops_) {
        loop.instance->Release();
    }
    // Reference counts are ignored here, and the entries must go because their instances have been
    // released.
    loops_.clear();
}

// The sound-effect volume reaches loops through the manager's master volume, so a loop's own
// volume is just its level.
void SoundPlayer::SetLoopsPaused(bool paused, const std::set<int>& soundIds) {
    for (int id : soundIds) {
        auto it = loops_.find(id);
        if (it != loops_.end()) {
            it->second.instance->SetVolume(paused ? 0.0 : it->second.level);
        }
    }
}

void SoundPlayer::Tick() {
    tickCount_ += 1;
    for (auto it = loops_.begin(); it != loops_.end(); ++it) {
        Loop& loop = it->second;
        if (loop.fadeStep == 0.0f) {
            continue;
        }
        loop.level += loop.fadeStep;
        // Reaching full level clears the step, so later ticks skip this loop. From 0 with a step
        // of 0.25, that happens on the fourth tick.
        if (loop.level >= 1.0f) {
            loop.level = 1.0f;
            loop.fadeStep = 0.0f;
        }
        if (loop.level <= 0.0f) {
            loop.instance->Release();
            // Erasing invalidates the iterator, so the loop cannot go on to advance it.
            loops_.erase(it);
            return; // the rest wait for the next tick
        }
        loop.instance->SetVolume(loop.level);
    }
}

float SoundPlayer::LoopLevel(int soundId) const {
    auto it = loops_.find(soundId);
    return it == loops_.end() ? -1.0f : it->second.level;
}

} // namespace zintra
