#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zintra {

// Which way a frame track runs.
enum class FrameDirection : int { Back = -1, Both = 0, Forward = 1, Random = 2 };

// One frame-animation track of a dynamic widget (image cells or mask cells): which frame shows and
// how it moves on. Times are in update ticks; an interval of 0 stops the track.
struct FrameTrack {
    int frame = 0;
    int cyclesLeft = 0; // 0 = endless
    int step = 1;       // +1 or -1
    FrameDirection direction = FrameDirection::Forward;
    int min = 0;
    int max = 0;
    int sequenceIndex = 0;
    float timer = 0.0f;
    float interval = 0.0f;      // ticks per frame
    float crossfadeTime = 0.0f; // image track only: frames change by crossfading over this time
    std::vector<int> sequence;

    // What one advance asks of the widget.
    struct Result {
        bool invalidate = false;
        // Crossfade from the current frame to this one (the track put its frame back).
        std::optional<int> crossfadeTo;
    };

    // Sets up a cycle. A negative max counts back from the frame count (-1 is the last frame); a
    // non-empty sequence restarts at its first element.
    void Configure(FrameDirection newDirection, int newMax, float newInterval, int cycles, int newMin,
                   float initialTimer, float crossfade, const std::vector<int>& newSequence, int frameCount);

    // Moves the track on by dt ticks. random(lo, hi) draws an int in [lo, hi].
    Result Advance(float dt, const std::function<int(int lo, int hi)>& random);

    // A track with cycles left keeps its widget "changing".
    bool HasCyclesLeft() const { return interval > 0.0f && cyclesLeft != 0; }
};

// The blink of a dynamic widget ("flash"): a counter that hides the widget for the second half of
// each period, for a number of flashes (0 = forever). Counts update ticks.
struct FlashState {
    int counter = 0;
    int period = 0; // 0 = not flashing
    int flashesLeft = 0;

    // Starts flashing with interval ticks visible and interval ticks hidden; the counter starts
    // at initialCounter (scripts default to -20, which first hides the widget for 20 ticks).
    // Returns the visibility to show now.
    bool Start(int interval, int cycles, int initialCounter);
    // One tick; returns the visibility to show, or nothing when it stays as it is.
    std::optional<bool> Tick();
    bool IsRunning() const { return period > 0 && flashesLeft != 0; }

private:
    bool Visible() const;
};

} // namespace zintra
