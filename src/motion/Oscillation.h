#pragma once

#include "motion/OscillatingCurve.h"

#include <memory>
#include <string>
#include <vector>

namespace zintra {

class ControlledWidget;

// Adds a wave-shaped offset to float properties, forever. The offset sits on top of the raw value:
// the widget undoes it before anything writes the property and advances it again afterwards.
class Oscillation {
public:
    struct Target {
        float* property; // null entries are skipped
        float amplitude;
    };

    // period in ticks per cycle (0 or less holds the wave still), phase in cycles. An empty name
    // gets "oscillation%d".
    Oscillation(ControlledWidget* widget, std::string name, std::unique_ptr<OscillatingCurve> wave,
                int changeBits, const std::vector<Target>& targets, float period, double phase);
    Oscillation(const Oscillation&) = delete;
    Oscillation& operator=(const Oscillation&) = delete;

    const std::string& Name() const { return name_; }
    double Phase() const { return phase_; }

    // Moves the phase by dt ticks and adds the new offsets.
    void Advance(float dt);
    // Takes the current offsets away; a second undo without an advance in between does nothing.
    void Undo();

private:
    struct Entry {
        float* property;
        float amplitude;
        float lastOffset;
    };

    std::string name_;
    double phase_;
    std::unique_ptr<OscillatingCurve> wave_;
    ControlledWidget* widget_;
    double rate_; // cycles per tick
    std::vector<Entry> entries_;
    int changeBits_;
};

} // namespace zintra
