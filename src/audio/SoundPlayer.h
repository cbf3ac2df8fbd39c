#pragma once

#include <map>
#include <set>

namespace zintra {

class SoundInstance;
class SoundManager;

// Plays effects for scripts and screens: a per-sound minimum gap between starts, and looping
// sounds shared by reference count with fade-in and fade-out. Owned by the game application,
// advanced once per update tick (10 ms) before the rest of the update. Gaps and fades count in
// ticks.
class SoundPlayer {
public:
    explicit SoundPlayer(SoundManager& manager) : manager_(manager) {}

    // Starts `soundId` once, unless the player started it no more than `minimumGap` ticks ago.
    void PlayEffect(int soundId, int minimumGap, double volume);
    // A loop already running only gains a reference. `fadeStep` is the level change per tick; 0
    // starts at full level.
    void StartLoop(int soundId, float fadeStep);
    // Drops a reference; the last one stops the loop at once (fade step 0) or fades it out.
    void StopLoop(int soundId, float fadeStep);
    void StopAllLoops();
    // Paused loops keep playing, silently.
    void SetLoopsPaused(bool paused, const std::set<int>& soundIds);
    void Tick();

    int TickCount() const { return tickCount_; }
    // The level of a running loop, or -1 when there is none.
    float LoopLevel(int soundId) const;

private:
    struct Loop {
        SoundInstance* instance; // lives in a manager channel until the player releases it
        float fadeStep;
        float level;
        int count;
    };

    SoundManager& manager_;
    int tickCount_ = 0;
    std::map<int, int> lastStart_;
    std::map<int, Loop> loops_;
};

} // namespace zintra
