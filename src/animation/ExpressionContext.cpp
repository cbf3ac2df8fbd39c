/*
 * Evaluates expression text in one pass by recursive descent, computing values while it reads
 * instead of building a tree. Evaluate and EvaluateList set text_ and cursor_, which the parse
 * methods share, and each precedence level calls the next tighter one, from the conditional down
 * to names, numbers and calls. Operands are therefore evaluated even when their result is dropped,
 * as in the branch of a conditional that is not chosen. Malformed text raises no error: a level
 * that can't go on returns what it has and the rest stays unread. Function calls gather their
 * arguments first and then go through CallFunction.
 */
#include "animation/ExpressionContext.h"

#include "animation/ExpressionHost.h"
#include "animation/ExtendedPropertyInterface.h"
#include "animation/GradientNoise.h"
#include "animation/PropertyReference.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace zintra {

namespace {

// ParseExpression and ParseUnary each add one level, so a pair of parentheses costs two and about
// a hundred nested pairs fit. The limit protects the stack from deeply nested or self-evaluating
// text.
constexpr int kMaxDepth = 200;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kRadiansToDegrees = 57.295776f;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNameChar(char c) {
    // The percent sign is part of a name, so a%b reads as one name and the remainder has to be
    // written as mod(a, b). Property names after a dot don't take it.
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '%';
}
bool IsPropertyNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// Int arithmetic wraps around instead of overflowing.
int WrapAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
int WrapSub(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}
int WrapMul(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}
int WrapNeg(int a) {
    // INT_MIN has no positive counterpart and comes back unchanged.
    return static_cast<int>(0u - static_cast<unsigned>(a));
}
int SafeDiv(int a, int b) {
    // INT_MIN / -1 overflows int, which is undefined and traps on common processors; the result is
    // what wrapping would give. A zero divisor must be ruled out by the caller, as Divide and the
    // mod function do.
    return (a == INT_MIN && b == -1) ? INT_MIN : a / b;
}
int SafeMod(int a, int b) {
    // The remainder by -1 is 0 for any int, and answering directly avoids the same overflow for
    // INT_MIN.
    return (b == -1) ? 0 : a % b;
}

bool EitherReal(const Value& a, const Value& b) {
    return a.IsReal() || b.IsReal();
}
bool EitherString(const Value& a, const Value& b) {
    return a.IsString() || b.IsString();
}

// The wider kind wins: a string on either side joins both as text, otherwise a real on either side
// makes the sum real, otherwise it is an int. The other operators have no text case and convert
// strings to numbers.
Value Add(const Value& a, const Value& b) {
    if (EitherString(a, b)) {
        return Value::String(a.ToString() + b.ToString());
    }
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() + b.ToReal());
    }
    return Value::Int(WrapAdd(a.ToInt(), b.ToInt()));
}

Value Subtract(const Value& a, const Value& b) {
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() - b.ToReal());
    }
    return Value::Int(WrapSub(a.ToInt(), b.ToInt()));
}

Value Multiply(const Value& a, const Value& b) {
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() * b.ToReal());
    }
    return Value::Int(WrapMul(a.ToInt(), b.ToInt()));
}

// Two ints divide as ints, so 7 / 2 is 3 while 7 / 2.0 is 3.5. The zero test skips real divisors:
// 7 / 0 stays 7, but 7 / 0.0 gives infinity.
Value Divide(const Value& a, const Value& b) {
    if (!b.IsReal() && b.ToInt() == 0) {
        return a; // dividing by an integral zero leaves the left side as it was
    }
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() / b.ToReal());
    }
    return Value::Int(SafeDiv(a.ToInt(), b.ToInt()));
}

// The order of the tests decides mixed cases. Text wins over everything; objects match by type and
// identity, not content; a colour equals just another colour; what remains is compared as numbers,
// so 1 == 1.0 holds.
bool Equal(const Value& a, const Value& b) {
    if (EitherString(a, b)) {
        return a.ToString() == b.ToString();
    }
    if (a.IsObject() || b.IsObject()) {
        return a.Type() == b.Type() && a.Object() == b.Object();
    }
    if (a.Type() == ValueType::Color || b.Type() == ValueType::Color) {
        return a.Type() == b.Type() && a.ToColor() == b.ToColor();
    }
    if (EitherReal(a, b)) {
        return a.ToReal() == b.ToReal();
    }
    return a.ToInt() == b.ToInt();
}

// -1, 0 or 1 as a compares to b under the relational rules.
int Compare(const Value& a, const Value& b) {
    // Text compares character by character, so as strings "10" comes before "9". One string
    // operand is enough to choose this path.
    if (EitherString(a, b)) {
        int c = a.ToString().compare(b.ToString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (EitherReal(a, b)) {
        float x = a.ToReal();
        float y = b.ToReal();
        return x < y ? -1 : (x > y ? 1 : (x == y ? 0 : 2)); // 2: unordered (NaN)
    }
    int x = a.ToInt();
    int y = b.ToInt();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A new function needs an entry here, its name in FunctionTable, a case in CallFunction and, if it
// reads more than one argument unconditionally, a case in MinimumArguments. The enum is local to
// this file, which is why CallFunction receives it as a plain int.
enum class Function {
    Literal,
    Defined,
    GlobalDefined,
    Assigned,
    GlobalAssigned,
    Int,
    Real,
    Bool,
    String,
    Color,
    Image,
    Sqrt,
    Dist,
    Mod,
    Pow,
    Ln,
    Log,
    Abs,
    Sign,
    Min,
    Max,
    Sin,
    Cos,
    Tan,
    Atan,
    Points,
    NormalX,
    NormalY,
    Rand,
    Noise,
    Substring,
    Strlen,
    Constant,
    Localize,
    IntPtr,
    RealPtr,
    Global,
    SysValue,
    Sound,
    Track,
    Eval,
    Format,
    Exists,
    AnimationExists,
};

const std::unordered_map<std::string_view, Function>& FunctionTable() {
    // Built once at the first call. The keys are views of string literals, which last as long as
    // the program, and a name cut from the expression can be looked up without copying it.
    // Matching is case-sensitive.
    static const std::unordered_map<std::string_view, Function> table = {
        {"literal", Function::Literal},
        {"defined", Function::Defined},
        {"globaldefined", Function::GlobalDefined},
        {"assigned", Function::Assigned},
        {"globalassigned", Function::GlobalAssigned},
        {"int", Function::Int},
        {"real", Function::Real},
        {"bool", Function::Bool},
        {"string", Function::String},
        {"color", Function::Color},
        {"image", Function::Image},
        {"sqrt", Function::Sqrt},
        {"dist", Function::Dist},
        {"mod", Function::Mod},
        {"pow", Function::Pow},
        {"ln", Function::Ln},
        {"log", Function::Log},
        {"abs", Function::Abs},
        {"sign", Function::Sign},
        {"min", Function::Min},
        {"max", Function::Max},
        {"sin", Function::Sin},
        {"cos", Function::Cos},
        {"tan", Function::Tan},
        {"atan", Function::Atan},
        {"points", Function::Points},
        {"normalx", Function::NormalX},
        {"normaly", Function::NormalY},
        {"rand", Function::Rand},
        {"noise", Function::Noise},
        {"substring", Function::Substring},
        {"strlen", Function::Strlen},
        {"constant", Function::Constant},
        {"localize", Function::Localize},
        {"intptr", Function::IntPtr},
        {"realptr", Function::RealPtr},
        {"global", Function::Global},
        {"sysvalue", Function::SysValue},
        {"sound", Function::Sound},
        {"track", Function::Track},
        {"eval", Function::Eval},
        {"format", Function::Format},
        {"exists", Function::Exists},
        {"animationexists", Function::AnimationExists},
    };
    return table;
}

// The least number of arguments each function reads; a call with fewer yields the function's name,
// so no argument that was not given is ever read.
size_t MinimumArguments(Function function) {
    // ParseArguments yields at least one value, even for empty parentheses, so the default of 1 is
    // met by any evaluated call. Optional arguments, such as the alpha of color or the length of
    // substring, are not counted and are tested where they are used.
    switch (function) {
        case Function::Color:
            return 3;
        case Function::Dist:
            return 4;
        case Function::Mod:
        case Function::Pow:
        case Function::Min:
        case Function::Max:
        case Function::Atan:
        case Function::Substring:
            return 2;
        default:
            return 1;
    }
}

} // namespace

// Counts one level for the lifetime of a local object, so each return path gives the level back.
// TooDeep is asked after the increment, which lets level 200 run and stops level 201.
struct ExpressionContext::DepthGuard {
    explicit DepthGuard(ExpressionContext& context) : context_(context) { ++context_.depth_; }
    ~DepthGuard() { --context_.depth_; }
    bool TooDeep() const { return context_.depth_ > kMaxDepth; }
    ExpressionContext& context_;
};

ExpressionContext::ExpressionContext(VariableMap& variables, ExpressionHost& host)
    : variables_(variables), host_(host) {}

// The previous text and cursor are put back at the end, so an evaluation started while another is
// under way on the same context leaves the outer one intact. depth_ is not reset, so such nesting
// still counts towards the limit. The text is only viewed and must outlive the call. Anything
// after the first complete expression is ignored: "1 2" gives 1.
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

// Reads comma-separated values up to the end or to the first other character after a value: "1, 2)
// + 3" gives 1 and 2. Empty text gives one empty string, whereas RawList gives an empty list for
// it.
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

// Splits without evaluating. Commas inside parentheses don't count, so "a, f(b, c), d" gives three
// pieces, and a closing parenthesis without a partner ends the list.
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
        // A blank piece is kept as an empty string, so the pieces after it keep their positions.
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
    // Blank text has produced a single empty piece, which stands for no arguments at all. A lone
    // comma still gives two empty pieces.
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

bool ExpressionContext::Accept(std::string_view op) {
    // The cursor stays within the text, so at the end the view is empty and matches no operator.
    // Blanks are not skipped here; callers do that first where blanks are allowed.
    if (text_.substr(cursor_, op.size()) == op) {
        cursor_ += op.size();
        return true;
    }
    return false;
}

Value ExpressionContext::ParseExpression() {
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        // Jumping to the end makes each enclosing level find nothing more to read, so the whole
        // evaluation unwinds at once instead of resuming in the middle of the text.
        cursor_ = text_.size();
        return Value::String(std::string());
    }
    Value condition = ParseOr();
    SkipBlanks();
    if (!Accept("?")) {
        return condition;
    }
    // The middle part is read without a conditional of its own, so one nested there needs
    // parentheses. The last part calls back here, which makes chains work: a ? 1 : b ? 2 : 3 tests
    // b when a is false. A missing colon is tolerated.
    Value whenTrue = ParseOr();
    SkipBlanks();
    Accept(":");
    Value whenFalse = ParseExpression();
    return condition.ToBool() ? whenTrue : whenFalse;
}

Value ExpressionContext::ParseOr() {
    Value left = ParseAnd();
    for (;;) {
        SkipBlanks();
        if (!Accept("||")) {
            return left;
        }
        // The right side is read even when the left already decides, because reading it is what
        // moves the cursor past it. The result turns into a Bool once an operator is present; a
        // lone operand passes through with its type unchanged.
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

// Binds tighter than && and looser than ==. Unlike the other logical operators it yields an Int, 0
// or 1, and chains from the left: true ^^ true ^^ true is 1.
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
        // Comparing the outcome with the flag turns it round for !=, so one path serves both
        // operators.
        left = Value::Bool(Equal(left, right) == equal);
    }
}

Value ExpressionContext::ParseRelation() {
    Value left = ParseSum();
    for (;;) {
        SkipBlanks();
        int op;
        // The two-character operators have to be tried first; otherwise <= would be taken as < and
        // the = left behind would stop the right side from being read.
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
        // Compare returns 2 when a NaN is involved. No case below matches that, so all four
        // relations are false.
        int c = Compare(left, right);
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

// Working from the left gives 10 - 3 - 2 as 5. Each step picks its type from its own two operands,
// so a real later in the chain doesn't change the int steps before it.
Value ExpressionContext::ParseSum() {
    Value left = ParseProduct();
    for (;;) {
        SkipBlanks();
        if (Accept("+")) {
            Value right = ParseProduct();
            left = Add(left, right);
        } else if (Accept("-")) {
            Value right = ParseProduct();
            left = Subtract(left, right);
        } else {
            return left;
        }
    }
}

// Steps run from the left with int division where both sides are ints: 7 / 2 * 2 is 3 * 2 = 6,
// while 7 * 2 / 2 is 7.
Value ExpressionContext::ParseProduct() {
    Value left = ParseUnary();
    for (;;) {
        SkipBlanks();
        if (Accept("*")) {
            Value right = ParseUnary();
            left = Multiply(left, right);
        } else if (Accept("/")) {
            Value right = ParseUnary();
            left = Divide(left, right);
        } else {
            return left;
        }
    }
}

Value ExpressionContext::ParseUnary() {
    // A run of signs such as ---1 recurses here without passing through ParseExpression, so this
    // method needs a guard of its own.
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
        // An operand that is not real, a string included, becomes an Int when negated.
        return Value::Int(WrapNeg(operand.ToInt()));
    }
    if (Accept("!")) {
        return Value::Bool(!ParseUnary().ToBool());
    }
    Accept("+");
    return ParsePostfix();
}

// Follows property access for as long as the value is an object, so a.b.c reads b and then takes c
// from the result. Once a step yields something else the loop ends, and a further dot or bracket
// stays unread.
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
            // The name has been consumed before the null test, so an empty object gives false and
            // the parse continues behind the property.
            value = object ? object->GetProperty(name) : Value::Bool(false);
        } else if (Accept("[")) {
            // The bracket holds a full expression, so the name can be computed. Local variables of
            // the object are looked up before its properties, whereas the dot form asks the
            // properties alone.
            std::string name = ParseExpression().ToString();
            SkipBlanks();
            Accept("]");
            if (!object) {
                value = Value::Bool(false);
                continue;
            }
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
            // No access follows, so the blanks skipped in the search are given back.
            cursor_ = before;
            break;
        }
    }
    return value;
}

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
        // The cursor does not move, so a caller that finds no operator at this character returns
        // too, and evaluation ends with what has been gathered so far.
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
    // These two words are tested before the variables, so a variable called true or false can't be
    // read by its bare name.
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
    // An unknown name stands for its own text, which is how bare words serve as strings: state ==
    // open compares with "open" unless a variable open exists. The same rule makes a misspelt
    // variable turn into text without any error.
    return Value::String(std::string(name));
}

Value ExpressionContext::ParseNumber() {
    size_t start = cursor_;
    bool hasDot = false;
    while (cursor_ < text_.size() && (IsDigit(text_[cursor_]) || text_[cursor_] == '.')) {
        hasDot = hasDot || text_[cursor_] == '.';
        ++cursor_;
    }
    std::string_view digits = text_.substr(start, cursor_ - start);
    char suffix = Peek();
    // A number in screen widths, screen heights or points: 0.5x on a screen 800 wide is 400. The
    // result is real even if the digits hold no dot.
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
    // The f suffix is taken after a number with a dot. In 10f the f stays unread and ends the
    // expression at 10.
    if (suffix == 'f') {
        ++cursor_;
    }
    return Value::Real(static_cast<float>(LeadingReal(digits)));
}

std::vector<Value> ExpressionContext::ParseArguments() {
    std::vector<Value> values;
    values.reserve(4);
    for (;;) {
        values.push_back(ParseExpression());
        SkipBlanks();
        if (AtEnd()) {
            break;
        }
        // The character after a value is consumed whatever it is; in a call this is normally the
        // closing parenthesis, so parsing resumes right behind it. Text that ends without one is
        // accepted.
        char c = text_[cursor_++];
        if (c != ',') {
            break;
        }
    }
    return values;
}

// Returns the argument as written, blanks included, as a view of the current text. Parentheses are
// counted, so literal(a, (b)) gives "a, (b)". When stopping at a comma the cursor still runs on to
// the matching parenthesis, or the rest of the call would be read as part of the outer expression.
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

Value ExpressionContext::ParseArgumentsAndCall(std::string_view name) {
    auto found = FunctionTable().find(name);
    if (found != FunctionTable().end()) {
        // These three need the argument's text and not its value, so they must be handled before
        // ParseArguments evaluates it.
        switch (found->second) {
            case Function::Literal:
                return Value::String(std::string(ReadRawArgument(false)));
            case Function::Defined: {
                std::string_view raw = ReadRawArgument(true);
                return Value::Bool(variables_.find(raw) != variables_.end());
            }
            case Function::GlobalDefined: {
                std::string_view raw = ReadRawArgument(true);
                VariableMap* globals = host_.GlobalVariables();
                return Value::Bool(globals && globals->find(raw) != globals->end());
            }
            default:
                break;
        }
    }
    // Arguments of an unknown function are read as well, to bring the cursor past the closing
    // parenthesis.
    std::vector<Value> args = ParseArguments();
    if (found == FunctionTable().end()) {
        return Value::String(std::string(name)); // evaluated and ignored
    }
    return CallFunction(static_cast<int>(found->second), name, args);
}

Value ExpressionContext::CallFunction(int functionId, std::string_view name, const std::vector<Value>& args) {
    Function function = static_cast<Function>(functionId);
    if (args.size() < MinimumArguments(function)) {
        return Value::String(std::string(name));
    }
    const Value& a = args[0];
    switch (function) {
        case Function::Literal:
        case Function::Defined:
        case Function::GlobalDefined:
            break; // read raw before the arguments
        case Function::Assigned:
            // The argument has been evaluated, so the name can be built at run time. If x holds
            // "y", assigned(x) asks about y where defined(x) asks about x.
            return Value::Bool(variables_.find(a.ToString()) != variables_.end());
        case Function::GlobalAssigned: {
            VariableMap* globals = host_.GlobalVariables();
            return Value::Bool(globals && globals->find(a.ToString()) != globals->end());
        }
        case Function::Int:
            return Value::Int(a.ToInt());
        case Function::Real:
            return Value::Real(a.ToReal());
        case Function::Bool:
            return Value::Bool(a.ToBool());
        case Function::String:
            return Value::String(a.ToString());
        case Function::Color:
            return Value::Color(a.ToInt(), args[1].ToInt(), args[2].ToInt(),
                                args.size() > 3 ? args[3].ToInt() : 255);
        case Function::Image: {
            if (a.Type() == ValueType::Image) {
                return a;
            }
            ExtendedPropertyInterface* image = host_.FindImage(a.ToString());
            // An image that isn't found becomes an Image value holding null, unless lenient_ is
            // set, when the argument itself is handed back.
            if (!image && lenient_) {
                return a;
            }
            return Value::Image(image);
        }
        case Function::Sqrt:
            return Value::Real(std::sqrt(a.ToReal()));
        case Function::Dist: {
            float dx = a.ToReal() - args[2].ToReal();
            float dy = args[1].ToReal() - args[3].ToReal();
            return Value::Real(std::sqrt(dx * dx + dy * dy));
        }
        case Function::Mod: {
            int b = args[1].ToInt();
            // The remainder takes the sign of the left side: mod(-7, 3) is -1. A zero divisor
            // gives 0, unlike the / operator, which gives back the left side.
            return Value::Int(b == 0 ? 0 : SafeMod(a.ToInt(), b));
        }
        case Function::Pow:
            return Value::Real(static_cast<float>(std::pow(double(a.ToReal()), double(args[1].ToReal()))));
        case Function::Ln:
            return Value::Real(std::log(a.ToReal()));
        case Function::Log:
            if (args.size() == 1) {
                return Value::Real(std::log10(a.ToReal()));
            }
            if (args.size() == 2) {
                // The second argument is the base: log(8, 2) is 3.
                return Value::Real(std::log(a.ToReal()) / std::log(args[1].ToReal()));
            }
            return Value::String("log");
        case Function::Abs:
            if (a.IsInt()) {
                int i = a.ToInt();
                return Value::Int(i < 0 ? WrapNeg(i) : i);
            }
            return Value::Real(std::fabs(a.ToReal()));
        case Function::Sign: {
            // A double holds any int exactly, so both kinds share one comparison. NaN gives 0.
            double v = a.IsInt() ? double(a.ToInt()) : double(a.ToReal());
            return Value::Int(v > 0 ? 1 : (v < 0 ? -1 : 0));
        }
        case Function::Min:
        case Function::Max: {
            const Value& b = args[1];
            bool wantMin = function == Function::Min;
            if (EitherReal(a, b)) {
                float x = a.ToReal();
                float y = b.ToReal();
                return Value::Real(wantMin ? (x < y ? x : y) : (x > y ? x : y));
            }
            int x = a.ToInt();
            int y = b.ToInt();
            return Value::Int(wantMin ? (x < y ? x : y) : (x > y ? x : y));
        }
        case Function::Sin:
            return Value::Real(std::sin(a.ToReal() * kDegreesToRadians));
        case Function::Cos:
            return Value::Real(std::cos(a.ToReal() * kDegreesToRadians));
        case Function::Tan:
            return Value::Real(std::tan(a.ToReal() * kDegreesToRadians));
        case Function::Atan:
            // The first argument is y and the second x, so the angle covers the full circle from
            // -180 to 180 degrees: atan(1, 0) is 90.
            return Value::Real(std::atan2(a.ToReal(), args[1].ToReal()) * kRadiansToDegrees);
        case Function::Points:
            return Value::Real(a.ToReal() * host_.PointScale());
        case Function::NormalX:
            return Value::Real(a.ToReal() * static_cast<float>(host_.ScreenWidth()));
        case Function::NormalY:
            return Value::Real(a.ToReal() * static_cast<float>(host_.ScreenHeight()));
        case Function::Rand:
            return Random(args);
        case Function::Noise:
            return Value::Real(static_cast<float>(GradientNoise::Shared().At(a.ToReal())));
        case Function::Substring: {
            std::string text = a.ToString();
            int start = args[1].ToInt();
            int length = args.size() > 2 ? args[2].ToInt() : -1;
            // A start beyond the end is drawn back to it, since substr throws there. A negative or
            // missing length means the rest of the text: start 1 and length 3 cut "ell" from
            // "hello".
            size_t from = start < 0 ? 0 : std::min(static_cast<size_t>(start), text.size());
            size_t count = length < 0 ? std::string::npos : static_cast<size_t>(length);
            return Value::String(text.substr(from, count));
        }
        case Function::Strlen:
            return Value::Int(static_cast<int>(std::min<size_t>(a.ToString().size(), INT_MAX)));
        case Function::Constant:
            return host_.Constant(a.ToString());
        case Function::Localize:
            return Value::String(host_.Localize(a.ToString()));
        case Function::IntPtr:
            return Value::Int(PropertyReference::ReadInt(a.ToInt()));
        case Function::RealPtr:
            return Value::Real(PropertyReference::ReadReal(a.ToInt()));
        case Function::Global: {
            VariableMap* globals = host_.GlobalVariables();
            if (!globals) {
                // A global that isn't set gives a default Value, not its name as a bare variable
                // would.
                return Value();
            }
            auto variable = globals->find(a.ToString());
            return variable == globals->end() ? Value() : variable->second;
        }
        case Function::SysValue:
            return SystemValue(a.ToString());
        case Function::Sound:
            return Value::Int(host_.SoundId(a.ToString()));
        case Function::Track:
            return Value::Int(host_.TrackId(a.ToString()));
        case Function::Eval: {
            std::string text = a.ToString();
            // The nested context works on the same variables and takes over the current depth.
            // Without that, a variable whose text evaluates itself would start from zero each time
            // and recurse until the stack ran out.
            ExpressionContext nested(variables_, host_);
            nested.depth_ = depth_;
            return nested.Evaluate(text);
        }
        case Function::Format:
            return Value::String(FormatValues(a.ToString(), args.data() + 1, args.size() - 1));
        case Function::Exists:
            if (args.size() == 1) {
                return Value::Bool(a.Type() == ValueType::Widget && a.Object() != nullptr);
            }
            if (args.size() == 2) {
                // With two arguments the question is whether the object's own variables hold a
                // non-null widget under that name. A missing object or one without local variables
                // gives false.
                const VariableMap* locals = a.Object() ? a.Object()->LocalVariables() : nullptr;
                if (!locals) {
                    return Value::Bool(false);
                }
                auto variable = locals->find(args[1].ToString());
                return Value::Bool(variable != locals->end() &&
                                   variable->second.Type() == ValueType::Widget &&
                                   variable->second.Object() != nullptr);
            }
            return Value::String("exists");
        case Function::AnimationExists:
            return Value::Bool(host_.AnimationExists(a.ToString()));
    }
    return Value::String(std::string(name));
}

Value ExpressionContext::SystemValue(const std::string& name) {
    if (name == "screen_width") {
        return Value::Int(host_.ScreenWidth());
    }
    if (name == "screen_height") {
        return Value::Int(host_.ScreenHeight());
    }
    if (name == "support_shader") {
        return Value::Bool(host_.SupportsShaders());
    }
    if (name == "mouse_x") {
        return Value::Int(host_.MouseX());
    }
    if (name == "mouse_y") {
        return Value::Int(host_.MouseY());
    }
    if (name == "windows") {
        return Value::Bool(true);
    }
    if (name == "debug" || name == "mac" || name == "ios" || name == "android" ||
        name == "appstore_enabled" || name == "gamecenter_available") {
        return Value::Bool(false);
    }
    // An unknown name gives an empty string, which differs from the false of a known but absent
    // platform or feature.
    return Value::String(std::string());
}

// One argument draws between 0 and it, two draw between them. A real among the bounds makes the
// draw real; otherwise it is an int and the upper bound is left out.
Value ExpressionContext::Random(const std::vector<Value>& args) {
    const Value& a = args[0];
    if (args.size() == 1) {
        if (a.IsReal()) {
            return Value::Real(RandomReal(0.0f, a.ToReal()));
        }
        return Value::Int(RandomInt(0, a.ToInt()));
    }
    const Value& b = args[1];
    if (EitherReal(a, b)) {
        return Value::Real(RandomReal(a.ToReal(), b.ToReal()));
    }
    return Value::Int(RandomInt(a.ToInt(), b.ToInt()));
}

int ExpressionContext::RandomInt(int low, int high) {
    // An empty range is answered at once, which keeps the modulo below from dividing by zero and
    // uses up no random number.
    if (low == high) {
        return low;
    }
    if (high < low) {
        std::swap(low, high); // a reversed range draws from [high, low)
    }
    // The distance between two ints can exceed int, so it is taken in long long. For bounds 1 and
    // 7 the span is 6, and a raw draw of 20 gives 1 + 20 % 6 = 3.
    long long span = static_cast<long long>(high) - low;
    return static_cast<int>(
        low + static_cast<long long>(host_.NextRandom() % static_cast<unsigned long long>(span)));
}

float ExpressionContext::RandomReal(float low, float high) {
    // Dividing by 2^24 turns a draw of 24 bits, which a float holds exactly, into a fraction below
    // 1. Reversed bounds need no swap: from 5 to 1, a fraction of 0.5 gives 3.
    float unit = static_cast<float>(host_.NextRandom() >> 8) * (1.0f / 16777216.0f);
    return low + unit * (high - low);
}

// Cuts the pattern into pieces that each begin at a percent sign and rebuilds every conversion
// before snprintf sees it, so the format matches the type of the value passed. Text from the
// pattern itself is copied, not used as a format. Arguments left over at the end are ignored.
std::string FormatValues(const std::string& pattern, const Value* args, size_t count) {
    size_t percent = pattern.find('%');
    std::string out = pattern.substr(0, percent);
    size_t next = 0;
    while (percent != std::string::npos) {
        // The search starts two characters on, so the second sign of %% stays in the same piece:
        // "50%% of %d" splits into "50", "%% of " and "%d".
        size_t following = percent + 2 <= pattern.size() ? pattern.find('%', percent + 2) : std::string::npos;
        std::string_view piece = std::string_view(pattern).substr(
            percent, following == std::string::npos ? std::string::npos : following - percent);
        percent = following;
        if (piece.size() >= 2 && piece[1] == '%') {
            out.append(piece.substr(1));
            continue;
        }
        // Take the conversion apart: flags, width, precision, length (dropped), conversion letter.
        size_t i = 1;
        std::string spec = "%";
        while (i < piece.size() && std::string_view("-+ #0").find(piece[i]) != std::string_view::npos) {
            spec += piece[i++];
        }
        auto copyNumber = [&]() {
            int digits = 0;
            while (i < piece.size() && IsDigit(piece[i])) {
                if (digits++ < 3) { // widths and precisions stay below 1000
                    spec += piece[i];
                }
                ++i;
            }
        };
        copyNumber();
        if (i < piece.size() && piece[i] == '.') {
            spec += piece[i++];
            copyNumber();
        }
        // Length prefixes must go because a plain int or double is passed: %lld and %I64d both
        // become %d. A star for the width is not accepted either; it fails the test below and the
        // piece stays text.
        while (i < piece.size() &&
               std::string_view("hlLqjztI0123456789").find(piece[i]) != std::string_view::npos) {
            ++i;
        }
        char conversion = i < piece.size() ? piece[i] : '\0';
        bool known = conversion != '\0' &&
                     std::string_view("diouxXcseEfFgGaA").find(conversion) != std::string_view::npos;
        if (!known || next >= count) {
            out.append(piece); // a broken conversion, or no argument left for it, is kept as text
            continue;
        }
        // The argument is taken here, after the tests, so a broken conversion doesn't use one up.
        const Value& arg = args[next++];
        spec += conversion;
        // Large enough for numbers: the greatest float has 39 digits before the point, and with a
        // precision of 999 that makes about 1040 characters. Strings can be longer and are
        // measured instead.
        char buffer[1100];
        switch (conversion) {
            case 's': {
                std::string text = arg.ToString();
                // The first call just returns the length, the second writes the text. A failed
                // measurement gives a negative n and leaves the result empty.
                int n = std::snprintf(nullptr, 0, spec.c_str(), text.c_str());
                std::string formatted(n > 0 ? static_cast<size_t>(n) : 0, '\0');
                std::snprintf(formatted.data(), formatted.size() + 1, spec.c_str(), text.c_str());
                out += formatted;
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<double>(arg.ToReal()));
                out += buffer;
                break;
            case 'c':
                // The low eight bits choose the character, so 321 prints as 65. A value of 0 ends
                // the buffer early when appended.
                std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned char>(arg.ToInt()));
                out += buffer;
                break;
            default:
                std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.ToInt());
                out += buffer;
                break;
        }
        // Whatever follows the conversion letter is plain text up to the next percent sign, such
        // as " px" in "%d px".
        out.append(piece.substr(i + 1));
    }
    return out;
}

} // namespace zintra
