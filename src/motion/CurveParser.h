#pragma once

#include "expr/Value.h"
#include "motion/EasingCurve.h"

#include <memory>
#include <optional>
#include <string_view>

namespace zintra {

class ExpressionHost;

// The script command whose "curve" attribute is being read: curve parameters ("base", "period",
// "fraction", "accel") are that command's other attributes.
class CurveParameterSource {
public:
    virtual ~CurveParameterSource() = default;
    // The named attribute evaluated, or nothing when the command does not have it.
    virtual std::optional<Value> CurveParameter(std::string_view name) = 0;
};

// Turns a curve text into a curve: "linear" (or nothing), the named curves "in_quad", "in_cubic",
// "in_quart", "in_quint", "in_sine", "in_circ", "in_bounce", "in_expo", "in_elastic", "in_back",
// the prefixes "out_", "in_out_" and "out_in_" around them, and any other text as a formula in t
// over a copy of the variables. The source may be null (every parameter takes its default).
std::unique_ptr<EasingCurve> ParseCurve(std::string_view text, CurveParameterSource* source,
                                        const VariableMap& variables, ExpressionHost& host);

// The text of a "curve" attribute is not evaluated, except that a text naming a variable stands
// for that variable's value.
std::unique_ptr<EasingCurve> ParseCurveAttribute(std::string_view text, CurveParameterSource* source,
                                                 const VariableMap& variables, ExpressionHost& host);

} // namespace zintra
