/*
 * Computes the value of an expression while reading it, by recursive descent and without building
 * a tree. Each precedence level parses its operands through the next tighter one, from the
 * conditional down to names and numbers, and folds the results from left to right. The levels
 * share the text, the cursor and the depth counter, and each leaves the cursor at the first
 * character it could not use. Because reading and computing are one step, both sides of a logical
 * operator and both branches of a conditional are evaluated.
 */
#include "expr/ExpressionContext.h"

#include "expr/ExpressionHost.h"
#include "expr/ExtendedPropertyInterface.h"
#include "expr/ValueOperators.h"

namespace zintra {

namespace {

// ParseExpression and ParseUnary both count, so one pair of parentheses costs two levels: a number
// inside 99 pairs reaches depth 200 and is still read, while 100 pairs reach 202 and are cut off.
constexpr int kMaxDepth = 200;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// The "%" belongs to variable and function names only; a property name after "." ends before it.
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '%';
}
bool IsPropertyNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// Int arithmetic wraps around instead of overflowing.

} // namespace

// Counts a level on construction and gives it back on every return path. The constructor does not
// stop anything itself, so the method that creates a guard must ask TooDeep before it recurses.
struct ExpressionContext::DepthGuard {
    explicit DepthGuard(ExpressionContext& context) : context_(context) { ++context_.depth_; }
    ~DepthGuard() { --context_.depth_; }
    bool TooDeep() const { return context_.depth_ > kMaxDepth; }
    ExpressionContext& context_;
};

ExpressionContext::ExpressionContext(VariableMap& variables, ExpressionHost& host)
    : variables_(variables), host_(host) {}

// The outer text and cursor are put back afterwards, so a call made during another evaluation on
// this context lets that one go on where it was. Only a view is kept, so the characters must stay
// alive until the return.
Value ExpressionContext::Evaluate(std::string_view text) {
    std::string_view savedText = text_;
    size_t savedCursor = cursor_;
    text_ = text;
    cursor_ = 0;
    Value result = ParseExpression();
    text_ = savedText;
    cursor_ = savedCursor;
    return result;
}

// A blank text gives one empty string here, because ParseArguments reads an expression before it
// looks for the end; RawList gives no piece for it.
std::vector<Value> ExpressionContext::EvaluateList(std::string_view text) {
    std::string_view savedText = text_;
    size_t savedCursor = cursor_;
    text_ = text;
    cursor_ = 0;
    std::vector<Value> values = ParseArguments();
    text_ = savedText;
    cursor_ = savedCursor;
    return values;
}

// Only parentheses nest. For example "a, f(b, c) ) d" gives "a" and "f(b, c)": the inner comma is
// at nesting 1, and the second ")" is unmatched and ends the list.
std::vector<std::string> ExpressionContext::RawList(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    size_t end = text.size();
    int nesting = 0;
    auto addPiece = [&](size_t from, size_t to) {
        while (from < to && IsBlank(text[from])) {
            ++from;
        }
        while (to > from && IsBlank(text[to - 1])) {
            --to;
        }
        pieces.emplace_back(text.substr(from, to - from));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(') {
            ++nesting;
        } else if (c == ')') {
            if (nesting == 0) {
                end = i;
                break;
            }
            --nesting;
        } else if (c == ',' && nesting == 0) {
            addPiece(start, i);
            start = i + 1;
        }
    }
    addPiece(start, end);
    // Only a lone empty piece means a blank text; "a," keeps its empty second piece.
    if (pieces.size() == 1 && pieces[0].empty()) {
        pieces.clear();
    }
    return pieces;
}

void ExpressionContext::SkipBlanks() {
    while (cursor_ < text_.size() && IsBlank(text_[cursor_])) {
        ++cursor_;
    }
}

// Matches at the cursor without skipping blanks, so callers skip them first. The cursor must not
// be past the end of the text, where substr would throw; at the end the shorter view simply does
// not match.
bool ExpressionContext::Accept(std::string_view op) {
    if (text_.substr(cursor_, op.size()) == op) {
        cursor_ += op.size();
        return true;
    }
    return false;
}

// The conditional groups to the right, since its last part is a whole expression again. The middle
// part is read by ParseOr, so a conditional there needs parentheses.
Value ExpressionContext::ParseExpression() {
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        // With the cursor at the end, the enclosing levels find no more operators and unwind at
        // once.
        cursor_ = text_.size();
        return Value::String(std::string());
    }
    Value condition = ParseOr();
    SkipBlanks();
    if (!Accept("?")) {
        return condition;
    }
    Value whenTrue = ParseOr();
    SkipBlanks();
    Accept(":");
    Value whenFalse = ParseExpression();
    return condition.ToBool() ? whenTrue : whenFalse;
}

// The right side is parsed even when the left is already true, because parsing is what moves the
// cursor past it; functions called there do run. With an operator the result is a bool, without
// one the operand passes through unchanged.
Value ExpressionContext::ParseOr() {
    Value left = ParseAnd();
    for (;;) {
        SkipBlanks();
        if (!Accept("||")) {
            return left;
        }
        Value right = ParseAnd();
        left = Value::Bool(left.ToBool() || right.ToBool());
    }
}

Value ExpressionContext::ParseAnd() {
    Value left = ParseXor();
    for (;;) {
        SkipBlanks();
        if (!Accept("&&")) {
            return left;
        }
        Value right = ParseXor();
        left = Value::Bool(left.ToBool() && right.ToBool());
    }
}

// Binds tighter than "&&" and yields the int 1 or 0, where the other logical operators yield a
// bool.
Value ExpressionContext::ParseXor() {
    Value left = ParseEquality();
    for (;;) {
        SkipBlanks();
        if (!Accept("^^")) {
            return left;
        }
        Value right = ParseEquality();
        left = Value::Int(left.ToBool() != right.ToBool() ? 1 : 0);
    }
}

Value ExpressionContext::ParseEquality() {
    Value left = ParseRelation();
    for (;;) {
        SkipBlanks();
        bool equal;
        if (Accept("==")) {
            equal = true;
        } else if (Accept("!=")) {
            equal = false;
        } else {
            return left;
        }
        Value right = ParseRelation();
        // Chains fold to the left: "a == b == c" compares the truth value of "a == b" with c.
        left = Value::Bool(ValuesEqual(left, right) == equal);
    }
}

Value ExpressionContext::ParseRelation() {
    Value left = ParseSum();
    for (;;) {
        SkipBlanks();
        int op;
        // The two-character operators are tried first; otherwise "<=" would match as "<" and leave
        // "=" where the operand should begin.
        if (Accept("<=")) {
            op = 0;
        } else if (Accept(">=")) {
            op = 1;
        } else if (Accept("<")) {
            op = 2;
        } else if (Accept(">")) {
            op = 3;
        } else {
            return left;
        }
        Value right = ParseSum();
        // A result other than -1, 0 or 1 makes all four comparisons false.
        int c = CompareValues(left, right);
        bool result = false;
        switch (op) {
            case 0:
                result = c == -1 || c == 0;
                break;
            case 1:
                result = c == 1 || c == 0;
                break;
            case 2:
                result = c == -1;
                break;
            default:
                result = c == 1;
                break;
        }
        left = Value::Bool(result);
    }
}

// Looping instead of recursing groups to the left: "10 - 4 - 3" is 6 - 3, not 10 - 1.
Value ExpressionContext::ParseSum() {
    Value left = ParseProduct();
    for (;;) {
        SkipBlanks();
        if (Accept("+")) {
            Value right = ParseProduct();
            left = AddValues(left, right);
        } else if (Accept("-")) {
            Value right = ParseProduct();
            left = SubtractValues(left, right);
        } else {
            return left;
        }
    }
}

Value ExpressionContext::ParseProduct() {
    Value left = ParseUnary();
    for (;;) {
        SkipBlanks();
        if (Accept("*")) {
            Value right = ParseUnary();
            left = MultiplyValues(left, right);
        } else if (Accept("/")) {
            Value right = ParseUnary();
            left = DivideValues(left, right);
        } else {
            return left;
        }
    }
}

// Has its own guard because a long run of "-" or "!" recurses here without passing through
// ParseExpression. Postfix access binds tighter, so "-a.b" negates the property.
Value ExpressionContext::ParseUnary() {
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        cursor_ = text_.size();
        return Value::String(std::string());
    }
    SkipBlanks();
    if (Accept("-")) {
        Value operand = ParseUnary();
        if (operand.IsReal()) {
            return Value::Real(-operand.ToReal());
        }
        // An operand that is not real, strings included, comes out as an int.
        return Value::Int(WrapNegate(operand.ToInt()));
    }
    if (Accept("!")) {
        return Value::Bool(!ParseUnary().ToBool());
    }
    Accept("+");
    return ParsePostfix();
}

// Follows chains such as "a.b[c].d" for as long as the value is an object; after any other value a
// "." or "[" stays unread. A null object gives false, which is no object and so ends the chain.
Value ExpressionContext::ParsePostfix() {
    Value value = ParsePrimary();
    while (value.IsObject()) {
        size_t before = cursor_;
        SkipBlanks();
        ExtendedPropertyInterface* object = value.Object();
        if (Accept(".")) {
            size_t start = cursor_;
            while (cursor_ < text_.size() && IsPropertyNameChar(text_[cursor_])) {
                ++cursor_;
            }
            std::string name(text_.substr(start, cursor_ - start));
            value = object ? object->GetProperty(name) : Value::Bool(false);
        } else if (Accept("[")) {
            // The index is a full expression used as text, so a bare word that names no variable
            // stands for itself. It is read before the null check so that the cursor gets past "]"
            // in either case.
            std::string name = ParseExpression().ToString();
            SkipBlanks();
            Accept("]");
            if (!object) {
                value = Value::Bool(false);
                continue;
            }
            // With brackets a local variable hides a property of the same name; access with "."
            // asks for the property directly.
            const VariableMap* locals = object->LocalVariables();
            if (locals) {
                auto found = locals->find(name);
                if (found != locals->end()) {
                    value = found->second;
                    continue;
                }
            }
            value = object->GetProperty(name);
        } else {
            cursor_ = before;
            break;
        }
    }
    return value;
}

// The order of the tests sets the rules: a name cannot begin with a digit, a call needs its "("
// directly after the name, and "true" and "false" win over variables with those names.
Value ExpressionContext::ParsePrimary() {
    SkipBlanks();
    if (AtEnd()) {
        return Value::String(std::string());
    }
    char c = text_[cursor_];
    if (c == '(') {
        ++cursor_;
        Value inner = ParseExpression();
        SkipBlanks();
        Accept(")");
        return inner;
    }
    if (IsDigit(c) || c == '.') {
        return ParseNumber();
    }
    if (!IsNameChar(c)) {
        return Value::String(std::string()); // nothing here to read; the caller stops at it
    }
    size_t start = cursor_;
    while (cursor_ < text_.size() && IsNameChar(text_[cursor_])) {
        ++cursor_;
    }
    std::string_view name = text_.substr(start, cursor_ - start);
    if (Peek() == '(') {
        ++cursor_;
        return ParseArgumentsAndCall(name);
    }
    if (name == "true") {
        return Value::Bool(true);
    }
    if (name == "false") {
        return Value::Bool(false);
    }
    auto found = variables_.find(name);
    if (found != variables_.end()) {
        return found->second;
    }
    return Value::String(std::string(name));
}

// Takes the whole run of digits and dots. A suffix x, y or p scales the number and makes it real:
// "0.5x" on a screen 800 wide is 400. The suffix f is consumed only after a number with a dot;
// without a dot the result is an int.
Value ExpressionContext::ParseNumber() {
    size_t start = cursor_;
    bool hasDot = false;
    while (cursor_ < text_.size() && (IsDigit(text_[cursor_]) || text_[cursor_] == '.')) {
        hasDot = hasDot || text_[cursor_] == '.';
        ++cursor_;
    }
    std::string_view digits = text_.substr(start, cursor_ - start);
    char suffix = Peek();
    if (suffix == 'x' || suffix == 'y' || suffix == 'p') {
        ++cursor_;
        float number = static_cast<float>(LeadingReal(digits));
        float scale = suffix == 'x'   ? static_cast<float>(host_.ScreenWidth())
                      : suffix == 'y' ? static_cast<float>(host_.ScreenHeight())
                                      : host_.PointScale();
        return Value::Real(number * scale);
    }
    if (!hasDot) {
        return Value::Int(LeadingInt(digits));
    }
    if (suffix == 'f') {
        ++cursor_;
    }
    return Value::Real(static_cast<float>(LeadingReal(digits)));
}

// Expects the cursor just past the "(" and consumes the character that ends the list. The result
// is never empty: "f()" gives one empty string, which CallFunction relies on when it reads the
// first argument.
std::vector<Value> ExpressionContext::ParseArguments() {
    std::vector<Value> values;
    values.reserve(4);
    for (;;) {
        values.push_back(ParseExpression());
        SkipBlanks();
        if (AtEnd()) {
            break;
        }
        char c = text_[cursor_++];
        if (c != ',') {
            break;
        }
    }
    return values;
}

// Returns the characters up to the matching ")" with blanks kept, or up to the end of the text if
// none matches. Even when a comma ends the argument early, the scan runs on so that the cursor
// lands behind the ")".
std::string_view ExpressionContext::ReadRawArgument(bool stopAtComma) {
    size_t start = cursor_;
    size_t stop = std::string_view::npos;
    int nesting = 0;
    while (cursor_ < text_.size()) {
        char c = text_[cursor_];
        if (c == '(') {
            ++nesting;
        } else if (c == ')') {
            if (nesting == 0) {
                break;
            }
            --nesting;
        } else if (c == ',' && nesting == 0 && stopAtComma && stop == std::string_view::npos) {
            // The argument ends here; further raw arguments mean nothing and are skipped.
            stop = cursor_;
        }
        ++cursor_;
    }
    size_t end = stop == std::string_view::npos ? cursor_ : stop;
    Accept(")");
    return text_.substr(start, end - start);
}

} // namespace zintra
