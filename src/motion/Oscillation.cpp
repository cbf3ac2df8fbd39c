/*
 * Adds a wave, scaled by a per-target amplitude, on top of float properties and remembers what it
 * added, so that the offset can be taken away before the raw values change.
 */
#include "motion/Oscillation.h"

#include "motion/ControlledWidget.h"
#include "motion/Controller.h"

namespace zintra {

// A period of 4 gives a rate of 0.25 cycles per unit of dt; a period of zero or less gives rate 0,
// which freezes the phase.
Oscillation::Oscillation(ControlledWidget* widget, std::string name, std::unique_ptr<OscillatingCurve> wave,
                         int changeBits, const std::vector<Target>& targets, float period, double phase)
    : name_(name.empty() ? NextMotionName("oscillation") : std::move(name)), phase_(phase),
      wave_(std::move(wave)), widget_(widget), rate_(period > 0.0f ? 1.0 / period : 0.0),
      changeBits_(changeBits) {
    for (const Target& target : targets) {
        if (target.property) {
            entries_.push_back({target.property, target.amplitude, 0.0f});
        }
    }
}

// Adds without removing the previous offset, so Undo must come first or offsets pile up.
void Oscillation::Advance(float dt) {
    phase_ += dt * rate_;
    float w = wave_ ? static_cast<float>(wave_->Evaluate(phase_)) : 0.0f;
    for (Entry& entry : entries_) {
        float offset = w * entry.amplitude;
        entry.lastOffset = offset;
        *entry.property += offset;
    }
    if (widget_) {
        widget_->ApplyPropertyChange(changeBits_);
    }
}

void Oscillation::Undo() {
    for (Entry& entry : entries_) {
        *entry.property -= entry.lastOffset;
        // Makes a second Undo in a row subtract nothing.
        entry.lastOffset = 0.0f;
    }
}

} // namespace zintra
