#pragma once

#include "expr/ExpressionContext.h"
#include "expr/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace zintra {

class ExpressionHost;

// A wave: maps a phase measured in cycles (period 1) to a value in about [-1, 1]. Oscillations
// own one.
class OscillatingCurve {
public:
    virtual ~OscillatingCurve() = default;
    virtual double Evaluate(double phase) = 0;
};

class SineWave : public OscillatingCurve {
public:
    double Evaluate(double phase) override;
};

// A triangle wave that starts at 0 and rises to 1 at a quarter cycle.
class ZigZagWave : public OscillatingCurve {
public:
    double Evaluate(double phase) override;
};

// The process-wide gradient noise.
class NoiseWave : public OscillatingCurve {
public:
    double Evaluate(double phase) override;
};

// A formula in "t" (the phase), over a private copy of the variables it was made with.
class ExpressionWave : public OscillatingCurve {
public:
    ExpressionWave(std::string text, VariableMap variables, ExpressionHost& host);
    double Evaluate(double phase) override;

private:
    std::string text_;
    VariableMap variables_;
    ExpressionContext context_;
};

// "zigzag", "noise" and "sine" name the built-in waves; any other text is a formula in t.
std::unique_ptr<OscillatingCurve> WaveByName(std::string_view name, const VariableMap& variables,
                                             ExpressionHost& host);

} // namespace zintra
