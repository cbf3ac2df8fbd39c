/*
 * Moves properties by differences: a step evaluates the curve at the new progress, scales it by
 * the entry's amount and adds only what changed since that entry's last offset, so writes made by
 * others between steps are kept. The terminal variant reuses this step through the protected
 * constructor and then tests the resulting values for a stop. Its terminals are matched to the
 * base entries by index.
 */
#include "motion/Propeller.h"

namespace zintra {

namespace {

// Null properties stay in the list here; the base constructor drops them.
std::vector<Propeller::Target> PlainTargets(const std::vector<TerminalPropeller::Target>& targets) {
    std::vector<Propeller::Target> plain;
    for (const TerminalPropeller::Target& target : targets) {
        plain.push_back({target.property, target.amount});
    }
    return plain;
}

} // namespace

Propeller::Propeller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve,
                     int changeBits, const std::vector<Target>& targets, float rate, float initialProgress)
    : Propeller(widget, std::move(name), std::move(curve), changeBits, targets, rate, initialProgress,
                false) {}

Propeller::Propeller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve,
                     int changeBits, const std::vector<Target>& targets, float rate, float initialProgress,
                     bool blocking)
    : Controller(widget, std::move(name), std::move(curve), changeBits, blocking) {
    rate_ = rate;
    progress_ = initialProgress;
    // Dividing by the rate makes "amount" a velocity per tick. A rate of 0 never moves anything,
    // so the amounts are left as they are rather than made infinite.
    float divisor = (rate != 1.0f && rate != 0.0f) ? rate : 1.0f;
    // When starting part way along, the offset reached so far counts as already applied, so
    // creation moves nothing and the first step adds only the change from there.
    float startFraction = initialProgress != 0.0f ? Ease(initialProgress) : 0.0f;
    for (const Target& target : targets) {
        if (target.property) {
            // With rate 0.01 and amount 2 the entry holds about 200; on a straight line one tick
            // brings the progress to 0.01 and the offset to about 2.
            float amount = target.amount / divisor;
            entries_.push_back({target.property, amount, startFraction * amount});
        }
    }
}

void Propeller::Move(float dt) {
    progress_ += rate_ * dt;
    float f = Ease(progress_);
    for (Entry& entry : entries_) {
        float offset = f * entry.amount;
        *entry.property += offset - entry.lastOffset;
        entry.lastOffset = offset;
    }
}

bool Propeller::Update(float dt) {
    Move(dt);
    ApplyChange();
    return false;
}

TerminalPropeller::TerminalPropeller(ControlledWidget* widget, std::string name,
                                     std::unique_ptr<EasingCurve> curve, int changeBits,
                                     const std::vector<Target>& targets, float rate, float initialProgress,
                                     bool snap)
    : Propeller(widget, std::move(name), std::move(curve), changeBits, PlainTargets(targets), rate,
                initialProgress, true),
      snap_(snap) {
    // This null test must stay the same as the base constructor's, or terminals_ and entries_
    // would no longer line up.
    for (const Target& target : targets) {
        if (target.property) {
            terminals_.push_back({target.terminal, target.terminal > *target.property});
        }
    }
}

bool TerminalPropeller::Update(float dt) {
    Move(dt);
    bool finished = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        float value = *entries_[i].property;
        const Terminal& terminal = terminals_[i];
        // From 10 towards terminal 4, rising is false. At 5, 4 < 5 is true, so the move goes on;
        // at 3, 4 < 3 is false, which equals rising, so it ends.
        if (value == terminal.value || (terminal.value < value) == terminal.rising) {
            finished = true;
        }
    }
    if (finished && snap_) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            *entries_[i].property = terminals_[i].value;
        }
    }
    ApplyChange();
    return finished;
}

} // namespace zintra
