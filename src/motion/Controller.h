#pragma once

#include "motion/EasingCurve.h"

#include <memory>
#include <string>

namespace zintra {

class ControlledWidget;

// Something that writes a widget's float properties every frame and may finish: tweens,
// propellers, circlers, shearers and binders. The widget owns its controllers in a map keyed by
// name and updates them in name order; a blocking controller keeps the widget "changing" for as
// long as it lives. Times are in update ticks.
class Controller {
public:
    // An empty name gets "controller%d" from a counter shared by all controllers. A null curve
    // is the straight line.
    Controller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve, int changeBits,
               bool blocking);
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    virtual ~Controller();

    // Advances by dt ticks; true when the controller has finished and should be deleted.
    virtual bool Update(float dt) = 0;

    const std::string& Name() const { return name_; }
    bool IsBlocking() const { return blocking_; }
    float Progress() const { return progress_; }

protected:
    float Ease(float p) const { return curve_ ? curve_->Evaluate(p) : p; }
    void ApplyChange();

    std::string name_;
    bool blocking_;
    std::unique_ptr<EasingCurve> curve_;
    ControlledWidget* widget_;
    float progress_ = 0.0f;
    float rate_ = 0.0f; // progress per tick
    int changeBits_;
};

// The names given to unnamed controllers, oscillations and clamps: the prefix and a number from a
// counter of that kind that starts at 0 and runs for the whole process.
std::string NextMotionName(const char* prefix);

} // namespace zintra
