/*
 * Supplies the waves that oscillations sample by phase: two computed directly, one read from
 * shared noise and one evaluated from a formula.
 */
#include "motion/OscillatingCurve.h"

#include "expr/GradientNoise.h"

#include <cmath>

namespace zintra {

double SineWave::Evaluate(double phase) {
    return std::sin(phase * 3.1415926 * 2.0);
}

// Traced by quarter cycles: phase 0.25 gives f = 1 and value 1, 0.5 gives 2 and 0, 0.75 gives 3
// and -1. Phase -0.25 is flipped to f = 1 and returns -1.
double ZigZagWave::Evaluate(double phase) {
    // fmod keeps the sign of the phase; a negative phase mirrors the wave (it is odd), so every
    // phase lands in [-1, 1].
    double f = 4.0 * std::fmod(phase, 1.0);
    double sign = 1.0;
    if (f < 0.0) {
        f = -f;
        sign = -1.0;
    }
    // fmod of an infinite phase is NaN; 0 keeps it out of the result.
    if (std::isnan(f)) {
        return 0.0;
    }
    double value = f < 1.0 ? f : (f < 3.0 ? 2.0 - f : f - 4.0);
    return sign * value;
}

double NoiseWave::Evaluate(double phase) {
    return GradientNoise::Shared().At(phase);
}

ExpressionWave::ExpressionWave(std::string text, VariableMap variables, ExpressionHost& host)
    : text_(std::move(text)), variables_(std::move(variables)), context_(variables_, host) {}

double ExpressionWave::Evaluate(double phase) {
    // The phase is passed on unwrapped, so a formula repeats each cycle only if it is itself
    // periodic in t.
    variables_["t"] = Value::Real(static_cast<float>(phase));
    return context_.Evaluate(text_).ToReal();
}

std::unique_ptr<OscillatingCurve> WaveByName(std::string_view name, const VariableMap& variables,
                                             ExpressionHost& host) {
    if (name == "zigzag") {
        return std::make_unique<ZigZagWave>();
    }
    if (name == "noise") {
        return std::make_unique<NoiseWave>();
    }
    if (name == "sine") {
        return std::make_unique<SineWave>();
    }
    return std::make_unique<ExpressionWave>(std::string(name), variables, host);
}

} // namespace zintra
