#include "animation/FrameTrack.h"

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {

constexpr int kMaxStepsPerAdvance = 256;

} // namespace

void FrameTrack::Configure(FrameDirection newDirection, int newMax, float newInterval, int cycles, int newMin,
                           float initialTimer, float crossfade, const std::vector<int>& newSequence,
                           int frameCount) {
    direction = newDirection;
    step = newDirection == FrameDirection::Back ? -1 : 1;
    max = newMax < 0 ? frameCount + newMax : newMax;
    min = newMin;
    interval = newInterval;
    cyclesLeft = cycles;
    timer = initialTimer;
    crossfadeTime = crossfade;
    if (!newSequence.empty()) {
        sequence = newSequence;
        sequenceIndex = 0;
    }
}

FrameTrack::Result FrameTrack::Advance(float dt, const std::function<int(int lo, int hi)>& random) {
    Result result;
    if (!(interval > 0.0f)) {
        return result;
    }
    timer += dt;
    // A tiny interval would step thousands of frames in one update; past a screenful of steps the
    // rest of the time is dropped, as no one could see those frames.
    int steps = 0;
    while (timer >= interval && interval > 0.0f) {
        if (++steps > kMaxStepsPerAdvance) {
            timer = std::fmod(timer, interval);
            break;
        }
        result.invalidate = true;
        int remembered = frame;
        timer -= interval;
        if (direction == FrameDirection::Random) {
            if (max > min) {
                do {
                    frame = random(min, max);
                } while (frame == remembered);
            } else {
                frame = min; // a single frame to choose from
            }
        } else if (!sequence.empty()) {
            if (sequenceIndex < 0 || sequenceIndex >= static_cast<int>(sequence.size())) {
                sequenceIndex = 0;
            }
            frame = sequence[sequenceIndex];
            bool last = sequenceIndex == static_cast<int>(sequence.size()) - 1;
            if (last && cyclesLeft != 0 && --cyclesLeft == 0) {
                interval = 0.0f; // stops on the sequence's last element
            } else {
                sequenceIndex = (sequenceIndex + 1) % static_cast<int>(sequence.size());
            }
        } else {
            // Wraps rather than overflows at the ends of the int range; the range check below
            // brings the frame back between min and max.
            frame = static_cast<int>(static_cast<unsigned>(frame) + static_cast<unsigned>(step));
            bool cycle = false;
            if (direction == FrameDirection::Both) {
                if ((step > 0 && frame >= max) || (step < 0 && frame <= min)) {
                    step = -step;
                    cycle = true;
                }
            } else if (direction == FrameDirection::Forward) {
                cycle = frame > max;
            } else {
                cycle = frame < min;
            }
            if (cycle && cyclesLeft != 0 && --cyclesLeft == 0) {
                interval = 0.0f;
                if (direction != FrameDirection::Both) {
                    frame = remembered; // a one-way cycle ends on its last frame
                }
            }
            if (frame < min) {
                frame = max;
            } else if (frame > max) {
                frame = min;
            }
        }
        if (crossfadeTime > 0.0f && frame != remembered) {
            result.crossfadeTo = frame;
            frame = remembered;
            break; // the crossfade restarts the timer
        }
        if (!(interval > 0.0f)) {
            break;
        }
    }
    return result;
}

bool FlashState::Start(int interval, int cycles, int initialCounter) {
    // Bounded so that doubling the interval and counting up never overflow.
    constexpr int kLimit = 1 << 28;
    interval = std::clamp(interval, 0, kLimit);
    counter = std::clamp(initialCounter, -kLimit, kLimit);
    period = 2 * interval;
    flashesLeft = cycles;
    return Visible();
}

std::optional<bool> FlashState::Tick() {
    if (period <= 0) {
        return std::nullopt;
    }
    ++counter;
    int half = period / 2 > 0 ? period / 2 : 1;
    if (counter % half != 0) {
        return std::nullopt;
    }
    if (counter >= period) {
        counter = 0;
        if (flashesLeft != 0 && --flashesLeft == 0) {
            period = 0;
        }
    }
    return Visible();
}

bool FlashState::Visible() const {
    return period == 0 || (counter >= 0 && counter < period / 2);
}

} // namespace zintra
