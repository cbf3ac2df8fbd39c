#pragma once

#include "expr/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace zintra {

class ExpressionHost;

// Evaluates the expression language of scripts, curves, binders and text widgets over one variable
// map. Evaluation never fails and never reads past the text: malformed input yields some value
// and the unread rest of the text is ignored. Bare words that name no variable are strings.
//
// Each scripted animation owns one map and one context over it; expression curves, waves and
// binders own a copy of a map and a context over the copy. The map and the host are borrowed and
// must outlive the context.
class ExpressionContext {
public:
    ExpressionContext(VariableMap& variables, ExpressionHost& host);
    ExpressionContext(const ExpressionContext&) = delete;
    ExpressionContext& operator=(const ExpressionContext&) = delete;

    Value Evaluate(std::string_view text);

    // Expressions separated by top-level commas: after each expression blanks are skipped and one
    // character is consumed, and the list ends unless that character was a comma.
    std::vector<Value> EvaluateList(std::string_view text);

    // The text split at commas outside parentheses, up to the first unmatched ")", each piece
    // trimmed of blanks and not evaluated. A blank text gives an empty list.
    static std::vector<std::string> RawList(std::string_view text);

    // With the lenient flag, "image" of a name that no image has gives the argument itself
    // instead of a null image.
    void SetLenient(bool lenient) { lenient_ = lenient; }
    bool IsLenient() const { return lenient_; }

    VariableMap& Variables() { return variables_; }
    ExpressionHost& Host() { return host_; }

private:
    struct DepthGuard;

    bool AtEnd() const { return cursor_ >= text_.size(); }
    char Peek(size_t ahead = 0) const {
        return cursor_ + ahead < text_.size() ? text_[cursor_ + ahead] : '\0';
    }
    void SkipBlanks();
    bool Accept(std::string_view op);

    Value ParseExpression();
    Value ParseOr();
    Value ParseAnd();
    Value ParseXor();
    Value ParseEquality();
    Value ParseRelation();
    Value ParseSum();
    Value ParseProduct();
    Value ParseUnary();
    Value ParsePostfix();
    Value ParsePrimary();
    Value ParseNumber();
    Value ParseArgumentsAndCall(std::string_view name);
    std::vector<Value> ParseArguments();
    std::string_view ReadRawArgument(bool stopAtComma);

    // functionId is the function's entry in the table of names; name is kept for the fallbacks.
    Value CallFunction(int functionId, std::string_view name, const std::vector<Value>& args);
    Value SystemValue(const std::string& name);
    Value Random(const std::vector<Value>& args);
    int RandomInt(int low, int high);
    float RandomReal(float low, float high);

    VariableMap& variables_;
    ExpressionHost& host_;
    std::string_view text_;
    size_t cursor_ = 0;
    bool lenient_ = false;
    // Nesting of parentheses, operators and "eval" calls; past a limit the rest of the text is
    // dropped, so no input can exhaust the stack.
    int depth_ = 0;
};

} // namespace zintra
