/*
 * Builds a chain of easing curves from a text by peeling prefixes off the front and recursing on
 * the rest. Named curves end the recursion, with their parameters read from the source, and a text
 * that matches no name ends it as a formula. The attribute variant first replaces a variable's
 * name by its value and then follows the same path.
 */
#include "motion/CurveParser.h"

namespace zintra {

namespace {

// Prefixes nest ("out_in_out_..."); a text deeper than this is no curve anyone meant, and stopping
// keeps the curve chain short.
constexpr int kMaxNesting = 32;

float RealParameter(CurveParameterSource* source, std::string_view name, float fallback) {
    if (!source) {
        return fallback;
    }
    std::optional<Value> value = source->CurveParameter(name);
    return value ? value->ToReal() : fallback;
}

int IntParameter(CurveParameterSource* source, std::string_view name, int fallback) {
    if (!source) {
        return fallback;
    }
    std::optional<Value> value = source->CurveParameter(name);
    return value ? value->ToInt() : fallback;
}

// A text shorter than the prefix is fine: substr stops at the end and the comparison fails.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::unique_ptr<EasingCurve> Parse(std::string_view text, CurveParameterSource* source,
                                   const VariableMap& variables, ExpressionHost& host, int nesting) {
    // Past the nesting limit the innermost curve is the straight line; the wrappers already peeled
    // off still apply around it.
    if (text.empty() || text == "linear" || nesting > kMaxNesting) {
        return std::make_unique<Linear>();
    }
    // Swaps the prefix for "in_", so "out_quad" wraps "in_quad", and "out_in_out_quad" wraps
    // "in_out_quad", which is peeled again.
    auto inner = [&](std::string_view prefix) {
        std::string innerText = "in_" + std::string(text.substr(prefix.size()));
        return Parse(innerText, source, variables, host, nesting + 1);
    };
    // Must be tested before "out_": otherwise "out_in_quad" would leave "in_in_quad", which is no
    // named curve and would end up as a formula.
    if (StartsWith(text, "out_in_")) {
        return std::make_unique<OutInCurve>(inner("out_in_"));
    }
    if (StartsWith(text, "out_")) {
        return std::make_unique<OutCurve>(inner("out_"));
    }
    if (StartsWith(text, "in_out_")) {
        return std::make_unique<InOutCurve>(inner("in_out_"));
    }
    if (text == "in_quad") {
        return std::make_unique<InQuad>();
    }
    if (text == "in_cubic") {
        return std::make_unique<InCubic>();
    }
    if (text == "in_quart") {
        return std::make_unique<InQuart>();
    }
    if (text == "in_quint") {
        return std::make_unique<InQuint>();
    }
    if (text == "in_sine") {
        return std::make_unique<InSine>();
    }
    if (text == "in_circ") {
        return std::make_unique<InCirc>();
    }
    if (text == "in_bounce") {
        return std::make_unique<InBounce>();
    }
    if (text == "in_expo") {
        return std::make_unique<InExpo>(RealParameter(source, "base", 10.0f));
    }
    if (text == "in_elastic") {
        // Converts to radians per unit of progress: the default 5 gives 12.5 pi, about 39.27, or
        // 6.25 sine cycles, so the sine stands at 1 when p reaches 1.
        float period = static_cast<float>(IntParameter(source, "period", 5)) * 2.5f * 3.1415925f;
        return std::make_unique<InElastic>(RealParameter(source, "base", 10000.0f), period,
                                           RealParameter(source, "fraction", 1.0f));
    }
    if (text == "in_back") {
        return std::make_unique<InBack>(RealParameter(source, "accel", 2.0f));
    }
    // A misspelled curve name also lands here and is treated as a formula. The text is copied, as
    // the view may point into a caller's temporary string.
    return std::make_unique<ExpressionCurve>(std::string(text), variables, host);
}

} // namespace

std::unique_ptr<EasingCurve> ParseCurve(std::string_view text, CurveParameterSource* source,
                                        const VariableMap& variables, ExpressionHost& host) {
    return Parse(text, source, variables, host, 0);
}

std::unique_ptr<EasingCurve> ParseCurveAttribute(std::string_view text, CurveParameterSource* source,
                                                 const VariableMap& variables, ExpressionHost& host) {
    // Variables win over built-in names, so a variable called "linear" hides that curve. The value
    // goes straight to Parse and is not looked up as a variable name again.
    auto variable = variables.find(text);
    if (variable != variables.end()) {
        std::string named = variable->second.ToString();
        return Parse(named, source, variables, host, 0);
    }
    return Parse(text, source, variables, host, 0);
}

} // namespace zintra
