#pragma once

#include "motion/Controller.h"

#include <vector>

namespace zintra {

// Moves properties from their values at creation to target values over a duration, along a curve.
// Blocking; finishes when the progress reaches 1.
class Tweener : public Controller {
public:
    struct Target {
        float* property; // null entries (unknown property names) are skipped
        float end;
    };

    // A duration of 0 or less completes after one tick of accumulated time; elapsed is time
    // already spent, so a tween can start part way through.
    Tweener(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve, int changeBits,
            const std::vector<Target>& targets, float duration, float elapsed = 0.0f);

    bool Update(float dt) override;

private:
    struct Entry {
        float* property;
        float start;
        float end;
    };

    std::vector<Entry> entries_;
    // Progress is elapsed / duration rather than a running sum of 1 / duration, so a tween of
    // whole ticks ends on its last tick instead of one later through rounding.
    double duration_;
    double elapsed_;
};

} // namespace zintra
