/*
 * Moves a point along an arc whose radius and start angle are measured once, at construction;
 * later updates recompute the position from these and the eased progress.
 */
#include "motion/Circler.h"

#include <algorithm>
#include <cmath>

namespace zintra {

// A duration that is zero, negative or not finite becomes 1, which also keeps the divisions by it
// valid.
Circler::Circler(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve,
                 int changeBits, float* x, float* y, int centerX, int centerY, float angle, float duration)
    : Controller(widget, std::move(name), std::move(curve), changeBits, true), x_(x), y_(y),
      centerX_(centerX), centerY_(centerY),
      duration_(duration > 0.0f && std::isfinite(duration) ? duration : 1.0) {
    rate_ = static_cast<float>(1.0 / duration_);
    if (x_ && y_) {
        float dx = *x_ - static_cast<float>(centerX_);
        float dy = *y_ - static_cast<float>(centerY_);
        radius_ = std::sqrt(dx * dx + dy * dy);
        // Negated because y grows downward: a point straight above the centre has dy < 0, atan2
        // gives -90 degrees, and startAngle_ becomes 90.
        startAngle_ = -std::atan2(dy, dx) * 57.295776f;
    }
    endAngle_ = startAngle_ + angle;
}

bool Circler::Update(float dt) {
    elapsed_ += dt;
    progress_ = static_cast<float>(std::min(elapsed_ / duration_, 1.0));
    float f = Ease(progress_);
    float angle = ((1.0f - f) * startAngle_ + f * endAngle_) * -3.1415927f / 180.0f;
    if (x_ && y_) {
        *x_ = std::cos(angle) * radius_ + static_cast<float>(centerX_);
        *y_ = std::sin(angle) * radius_ + static_cast<float>(centerY_);
    }
    ApplyChange();
    return progress_ >= 1.0f;
}

} // namespace zintra
