#pragma once

#include "motion/Controller.h"

namespace zintra {

// Carries a point (two properties) along an arc about a centre: the radius and the start angle
// come from the point's position at creation, and the arc turns by the given angle in degrees
// (positive is counter-clockwise on the screen, where y grows downward). Blocking; finishes when
// the progress reaches 1.
class Circler : public Controller {
public:
    Circler(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve, int changeBits,
            float* x, float* y, int centerX, int centerY, float angle, float duration);

    bool Update(float dt) override;

private:
    float* x_;
    float* y_;
    int centerX_;
    int centerY_;
    float radius_ = 0.0f;
    float startAngle_ = 0.0f; // degrees
    float endAngle_ = 0.0f;
    double duration_;
    double elapsed_ = 0.0;
};

} // namespace zintra
