/*
 * Blends each property between the value it had at creation and its end value. Update adds the
 * time, derives the progress from it and overwrites the property outright, so changes made by
 * others between updates are lost.
 */
#include "motion/Tweener.h"

#include <algorithm>
#include <cmath>

namespace zintra {

Tweener::Tweener(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve,
                 int changeBits, const std::vector<Target>& targets, float duration, float elapsed)
    : Controller(widget, std::move(name), std::move(curve), changeBits, true),
      duration_(duration > 0.0f && std::isfinite(duration) ? duration : 1.0),
      elapsed_(duration > 0.0f && std::isfinite(elapsed) ? elapsed : 0.0f) {
    for (const Target& target : targets) {
        if (target.property) {
            entries_.push_back({target.property, *target.property, target.end});
        }
    }
    rate_ = static_cast<float>(1.0 / duration_);
    progress_ = static_cast<float>(std::min(elapsed_ / duration_, 1.0));
}

bool Tweener::Update(float dt) {
    elapsed_ += dt;
    // The cap keeps a step that overshoots, say 12 of 10 ticks, at the end of the curve.
    progress_ = static_cast<float>(std::min(elapsed_ / duration_, 1.0));
    float f = Ease(progress_);
    for (const Entry& entry : entries_) {
        *entry.property = (1.0f - f) * entry.start + f * entry.end;
    }
    ApplyChange();
    return progress_ >= 1.0f;
}

} // namespace zintra
