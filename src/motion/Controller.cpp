/*
 * Holds what controllers share: the widget's count of blocking controllers, raised and lowered
 * with their lifetime, the change report and the default names.
 */
#include "motion/Controller.h"

#include "motion/ControlledWidget.h"

#include <map>

namespace zintra {

Controller::Controller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve,
                       int changeBits, bool blocking)
    : name_(name.empty() ? NextMotionName("controller") : std::move(name)), blocking_(blocking),
      curve_(std::move(curve)), widget_(widget), changeBits_(changeBits) {
    if (blocking_ && widget_) {
        widget_->AddBlockingController(1);
    }
}

Controller::~Controller() {
    // Same test as in the constructor, so the count balances; the widget must still be alive here.
    if (blocking_ && widget_) {
        widget_->AddBlockingController(-1);
    }
}

void Controller::ApplyChange() {
    if (widget_) {
        widget_->ApplyPropertyChange(changeBits_);
    }
}

std::string NextMotionName(const char* prefix) {
    // One counter per prefix; main thread only, like every script.
    static std::map<std::string, int> counters;
    // A new prefix starts at 0, so unnamed controllers become "controller0", "controller1" and so
    // on.
    int& counter = counters[prefix];
    return prefix + std::to_string(counter++);
}

} // namespace zintra
