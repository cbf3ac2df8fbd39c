/*
 * Splits the requested speed into two axis velocities at creation, then advances the axes
 * separately on each update. An axis is speeding up while its acceleration is set, decaying while
 * only its velocity is set, and stopped when both are zero. Update steps both axes before it
 * clamps the ones that reached their target, and reports the end from those two fields alone.
 */
#include "motion/Shearer.h"

#include <cmath>

namespace zintra {

namespace {

constexpr float kStopVelocity = 0.0001f;

float SignOf(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

Shearer::Shearer(ControlledWidget* widget, std::string name, int changeBits, const Properties& properties,
                 float targetX, float targetY, float offsetX, float offsetY, float speed, float acceleration,
                 float decay)
    : Controller(widget, std::move(name), nullptr, changeBits, true), decay_(decay) {
    if (properties.shearXOffset) {
        *properties.shearXOffset = offsetX;
    }
    if (properties.shearYOffset) {
        *properties.shearYOffset = offsetY;
    }
    // Both pointers are needed. With either one null, x_.shear and y_.shear stay null and the
    // first Update finishes without touching anything.
    if (!properties.shearX || !properties.shearY) {
        return;
    }
    x_.shear = properties.shearX;
    y_.shear = properties.shearY;
    x_.target = targetX == kKeepCurrent ? *x_.shear : targetX;
    y_.target = targetY == kKeepCurrent ? *y_.shear : targetY;
    if (speed == 0.0f) {
        *x_.shear = x_.target;
        *y_.shear = y_.target;
        ApplyChange();
        return;
    }
    float dx = x_.target - *x_.shear;
    float dy = y_.target - *y_.shear;
    float distance = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN distance leaves here too. Both axes are then still, and
    // the divisions below never see a zero.
    if (!(distance > 0.0f)) {
        return;
    }
    if (speed < 0.0f) {
        speed = 0.01f;
    }
    // Shares the speed out along the direction of travel: dx 3, dy 4 and speed 0.5 give 0.3 and
    // 0.4.
    x_.maxVelocity = dx * speed / distance;
    y_.maxVelocity = dy * speed / distance;
    if (acceleration != 0.0f) {
        x_.acceleration = SignOf(dx) * std::fabs(acceleration);
        y_.acceleration = SignOf(dy) * std::fabs(acceleration);
    } else {
        x_.velocity = x_.maxVelocity;
        y_.velocity = y_.maxVelocity;
    }
}

void Shearer::Step(Axis& axis, float dt) const {
    if (axis.velocity != 0.0f && axis.acceleration == 0.0f) {
        // The decay counts updates, not ticks, since dt plays no part in it. The cut-off below
        // ends a velocity that would otherwise keep shrinking, so an axis can stop short of its
        // target.
        axis.velocity *= decay_;
        if (std::fabs(axis.velocity) < kStopVelocity) {
            axis.velocity = 0.0f;
        }
    } else if (axis.acceleration != 0.0f) {
        axis.velocity += axis.acceleration * dt;
        // Reaching the top speed clears the acceleration, which switches the axis to the decaying
        // branch from the next update on.
        if (std::fabs(axis.velocity) >= std::fabs(axis.maxVelocity)) {
            axis.velocity = axis.maxVelocity;
            axis.acceleration = 0.0f;
        }
    }
    if (!std::isfinite(axis.velocity)) {
        axis.velocity = 0.0f; // a broken decay or speed stops the axis rather than holding it forever
        axis.acceleration = 0.0f;
    }
    *axis.shear += axis.velocity * dt;
}

bool Shearer::Update(float dt) {
    if (!x_.shear || !y_.shear) {
        return true;
    }
    Step(x_, dt);
    Step(y_, dt);
    // After a step with dt 0 an accelerating axis still has no velocity, so the sign of its
    // acceleration gives the direction.
    float vx = x_.velocity != 0.0f ? x_.velocity : x_.acceleration;
    if ((vx > 0.0f && *x_.shear >= x_.target) || (vx < 0.0f && *x_.shear <= x_.target)) {
        *x_.shear = x_.target;
        x_.velocity = 0.0f;
        x_.acceleration = 0.0f;
    }
    // The y axis stops on reaching its target while rising, but only once past it while falling.
    float vy = y_.velocity != 0.0f ? y_.velocity : y_.acceleration;
    if ((vy > 0.0f && *y_.shear >= y_.target) || (vy < 0.0f && *y_.shear < y_.target)) {
        *y_.shear = y_.target;
        y_.velocity = 0.0f;
        y_.acceleration = 0.0f;
    }
    ApplyChange();
    return x_.velocity == 0.0f && y_.velocity == 0.0f && x_.acceleration == 0.0f && y_.acceleration == 0.0f;
}

} // namespace zintra
