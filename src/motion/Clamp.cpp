/*
 * Clamps floats in place and remembers what they held, so that a later undo can return the raw
 * values.
 */
#include "motion/Clamp.h"

#include "motion/ControlledWidget.h"
#include "motion/Controller.h"

#include <algorithm>

namespace zintra {

Clamp::Clamp(ControlledWidget* widget, std::string name, int changeBits, const std::vector<Target>& targets)
    : name_(name.empty() ? NextMotionName("clamp") : std::move(name)), widget_(widget),
      changeBits_(changeBits) {
    for (const Target& target : targets) {
        if (target.property) {
            entries_.push_back({target.property, target.min, target.max, 0.0f});
        }
    }
}

// Undo has to run between two calls, or the second would save the clamped value as the raw one.
void Clamp::Apply() {
    for (Entry& entry : entries_) {
        entry.saved = *entry.property;
        *entry.property = std::min(std::max(*entry.property, entry.min), entry.max);
    }
    applied_ = true;
    if (widget_) {
        widget_->ApplyPropertyChange(changeBits_);
    }
}

void Clamp::Undo() {
    // Before the first Apply the saved values are just 0 and must not be written.
    if (!applied_) {
        return;
    }
    for (Entry& entry : entries_) {
        *entry.property = entry.saved;
    }
    applied_ = false;
}

} // namespace zintra
