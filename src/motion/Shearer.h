#pragma once

#include "motion/Controller.h"

namespace zintra {

// Drives a widget's shear towards a target: accelerating up to a top speed, or starting at the top
// speed and decaying. Blocking; finishes when both axes have stopped.
class Shearer : public Controller {
public:
    // A target of this value keeps that axis's current shear.
    static constexpr float kKeepCurrent = 268435456.0f;

    struct Properties {
        float* shearX;
        float* shearY;
        float* shearXOffset;
        float* shearYOffset;
    };

    // The offsets are stored at once. A speed of 0 sets the shear to the targets at once; a
    // negative speed is 0.01. With an acceleration the axes start still and speed up to their
    // share of the speed; without one they start at it and the velocity is multiplied by the decay
    // every update.
    Shearer(ControlledWidget* widget, std::string name, int changeBits, const Properties& properties,
            float targetX, float targetY, float offsetX, float offsetY, float speed, float acceleration,
            float decay);

    bool Update(float dt) override;

private:
    struct Axis {
        float* shear = nullptr;
        float target = 0.0f;
        float velocity = 0.0f;
        float maxVelocity = 0.0f;
        float acceleration = 0.0f;
    };

    void Step(Axis& axis, float dt) const;

    Axis x_;
    Axis y_;
    float decay_;
};

} // namespace zintra
