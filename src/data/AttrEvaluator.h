#pragma once

#include <memory>
#include <string>

namespace zintra {

// What the text of a numeric attribute evaluates to, before Parser::AttrInt or AttrFloat
// converts it to the type it wants.
struct AttrValue {
    enum class Kind { Bool, Int, Real, String };
    Kind kind = Kind::String;
    bool boolean = false;
    int integer = 0;
    double real = 0;
    std::string text;
};

// Evaluates the text of numeric attributes for Parser. Every Parser gets the evaluator that
// NewAttrEvaluator makes; a table may hand its Parser another one.
class AttrEvaluator {
public:
    virtual ~AttrEvaluator() = default;
    virtual AttrValue Evaluate(const std::string& text) = 0;
};

// Reads a plain number: an integer ("-12"), a real ("2.5", "1e3"), "true" or "false"; any
// other text is a string (which AttrInt and AttrFloat read with the C library's conversions).
class PlainNumberEvaluator : public AttrEvaluator {
public:
    AttrValue Evaluate(const std::string& text) override;
};

// The evaluator each new Parser starts with: the expression language, so numeric attributes may be
// written as expressions.
std::unique_ptr<AttrEvaluator> NewAttrEvaluator();

} // namespace zintra
