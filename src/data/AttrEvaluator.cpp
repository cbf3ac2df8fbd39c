/*
 * Sorts the text of a numeric attribute into a boolean, an integer, a real or, failing those, a
 * string, and makes the expression evaluator that parsers start with.
 */
#include "data/AttrEvaluator.h"

#include "data/ExpressionAttrEvaluator.h"

#include <cerrno>
#include <cstdlib>

namespace zintra {

AttrValue PlainNumberEvaluator::Evaluate(const std::string& text) {
    AttrValue result;
    result.text = text;
    if (text == "true" || text == "false") {
        result.kind = AttrValue::Kind::Bool;
        result.boolean = text == "true";
        return result;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long integer = std::strtol(begin, &end, 10);
    // The whole text must be used up, so "2.5" goes on to strtod, as does an integer beyond 32
    // bits: "3000000000" becomes a real. Empty text leaves end at begin both times and stays a
    // String.
    if (end != begin && *end == '\0' && errno == 0 && integer >= INT32_MIN && integer <= INT32_MAX) {
        result.kind = AttrValue::Kind::Int;
        result.integer = static_cast<int>(integer);
        return result;
    }
    double real = std::strtod(begin, &end);
    if (end != begin && *end == '\0') {
        result.kind = AttrValue::Kind::Real;
        result.real = real;
        return result;
    }
    return result;
}

std::unique_ptr<AttrEvaluator> NewAttrEvaluator() {
    return std::make_unique<ExpressionAttrEvaluator>();
}

} // namespace zintra
