#pragma once

#include "motion/Controller.h"

#include <vector>

namespace zintra {

// Pushes properties forever: each step adds the change of curve(progress) x amount. With the
// straight line that is a constant velocity of "amount" units per tick whatever the rate; other
// curves accelerate. Not blocking; never finishes.
class Propeller : public Controller {
public:
    struct Target {
        float* property; // null entries are skipped
        float amount;
    };

    // rate is the progress per tick (scripts default to 0.01); initialProgress starts the curve
    // part way along.
    Propeller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve, int changeBits,
              const std::vector<Target>& targets, float rate, float initialProgress = 0.0f);

    bool Update(float dt) override;

protected:
    Propeller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve, int changeBits,
              const std::vector<Target>& targets, float rate, float initialProgress, bool blocking);

    void Move(float dt);

    struct Entry {
        float* property;
        float amount;
        float lastOffset;
    };
    std::vector<Entry> entries_;
};

// A propeller that stops at terminal values: it finishes as soon as any property reaches or passes
// its terminal (in the direction it started from), and with snap puts every property exactly on
// its terminal. Blocking.
class TerminalPropeller : public Propeller {
public:
    struct Target {
        float* property;
        float amount;
        float terminal;
    };

    TerminalPropeller(ControlledWidget* widget, std::string name, std::unique_ptr<EasingCurve> curve,
                      int changeBits, const std::vector<Target>& targets, float rate, float initialProgress,
                      bool snap);

    bool Update(float dt) override;

private:
    struct Terminal {
        float value;
        bool rising; // the terminal lay above the value at creation
    };
    std::vector<Terminal> terminals_; // parallel to the entries
    bool snap_;
};

} // namespace zintra
