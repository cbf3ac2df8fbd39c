// The functions of the expression language: "literal", "format", "eval", the maths, the lookups
// of constants, texts, globals, images, sounds and tracks, and "sysvalue".
#include "expr/ExpressionContext.h"

#include "expr/ExpressionFormat.h"
#include "expr/ExpressionHost.h"
#include "expr/ExtendedPropertyInterface.h"
#include "expr/GradientNoise.h"
#include "expr/PropertyReference.h"
#include "expr/ValueOperators.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace zintra {

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kRadiansToDegrees = 57.295776f;

// One real operand is enough to make min, max and rand work in reals.
bool EitherReal(const Value& a, const Value& b) {
    return a.IsReal() || b.IsReal();
}

// CallFunction receives these as plain ints, since the header does not know the type. A new
// function needs a value here, a name in the table, a case in CallFunction, and an entry in
// MinimumArguments if it reads more than one argument.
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

// Built on the first call and then shared. The keys are views of string literals, which live as
// long as the program, so a lookup by a piece of the expression text needs no copy. Names must
// match in case.
const std::unordered_map<std::string_view, Function>& FunctionTable() {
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
        // Optional arguments are not counted here: the fourth of color, the third of substring,
        // the second of log, rand and exists. Their cases test the size themselves.
        default:
            return 1;
    }
}

} // namespace

// Called with the cursor just past the "(". Three functions need the text of their argument rather
// than its value, so they are picked out before anything is evaluated: evaluating x first would
// leave "defined" with the content of x instead of its name. Each path moves the cursor past the
// closing parenthesis.
Value ExpressionContext::ParseArgumentsAndCall(std::string_view name) {
    auto found = FunctionTable().find(name);
    if (found != FunctionTable().end()) {
        switch (found->second) {
            case Function::Literal:
                // Commas do not end the argument here, so "literal(a, (b))" gives "a, (b)".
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
    // Arguments of an unknown function are evaluated too, which moves the cursor past them and
    // runs the calls inside them.
    std::vector<Value> args = ParseArguments();
    if (found == FunctionTable().end()) {
        return Value::String(std::string(name)); // evaluated and ignored
    }
    return CallFunction(static_cast<int>(found->second), name, args);
}

// Works on evaluated arguments. Too few of them give back the function's name as a string, and so
// do more than two for log and exists.
Value ExpressionContext::CallFunction(int functionId, std::string_view name, const std::vector<Value>& args) {
    Function function = static_cast<Function>(functionId);
    if (args.size() < MinimumArguments(function)) {
        return Value::String(std::string(name));
    }
    // Valid only after the check above, as each minimum is at least 1.
    const Value& a = args[0];
    switch (function) {
        case Function::Literal:
        case Function::Defined:
        case Function::GlobalDefined:
            break; // read raw before the arguments
        // Takes the name from the argument's value: if x holds "hp", "assigned(x)" looks for hp,
        // while "defined(x)" looks for x.
        case Function::Assigned:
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
        // An image value passes straight through, so applying "image" twice does no harm. For an
        // unknown name the lenient flag decides between the argument itself and a null image.
        case Function::Image: {
            if (a.Type() == ValueType::Image) {
                return a;
            }
            ExtendedPropertyInterface* image = host_.FindImage(a.ToString());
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
        // Works on ints, and a zero divisor gives 0 because the % operator is undefined for it.
        case Function::Mod: {
            int b = args[1].ToInt();
            return Value::Int(b == 0 ? 0 : SafeModulo(a.ToInt(), b));
        }
        case Function::Pow:
            return Value::Real(static_cast<float>(std::pow(double(a.ToReal()), double(args[1].ToReal()))));
        case Function::Ln:
            return Value::Real(std::log(a.ToReal()));
        // One argument means base 10; a second one is the base, so "log(8, 2)" is ln 8 / ln 2 = 3.
        case Function::Log:
            if (args.size() == 1) {
                return Value::Real(std::log10(a.ToReal()));
            }
            if (args.size() == 2) {
                return Value::Real(std::log(a.ToReal()) / std::log(args[1].ToReal()));
            }
            return Value::String("log");
        // An int stays an int; a value of another type is taken as real.
        case Function::Abs:
            if (a.IsInt()) {
                int i = a.ToInt();
                return Value::Int(i < 0 ? WrapNegate(i) : i);
            }
            return Value::Real(std::fabs(a.ToReal()));
        // A real that is not a number fails both comparisons and gives 0.
        case Function::Sign: {
            double v = a.IsInt() ? double(a.ToInt()) : double(a.ToReal());
            return Value::Int(v > 0 ? 1 : (v < 0 ? -1 : 0));
        }
        // The result is real if either argument is, even when the int wins: "min(2, 3.5)" is the
        // real 2.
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
        // The language measures angles in degrees, the C library in radians, so sin, cos and tan
        // convert going in and atan coming out.
        case Function::Sin:
            return Value::Real(std::sin(a.ToReal() * kDegreesToRadians));
        case Function::Cos:
            return Value::Real(std::cos(a.ToReal() * kDegreesToRadians));
        case Function::Tan:
            return Value::Real(std::tan(a.ToReal() * kDegreesToRadians));
        // Takes y before x, as atan2 does, and so covers the full circle from -180 to 180:
        // "atan(1, 1)" is 45 and "atan(1, -1)" is 135.
        case Function::Atan:
            return Value::Real(std::atan2(a.ToReal(), args[1].ToReal()) * kRadiansToDegrees);
        // This and the next two scale as the number suffixes p, x and y do, but also work on
        // computed values: "normalx(0.5)" equals "0.5x".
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
        // The start is clamped to the text because substr throws beyond its end; a length that is
        // too long is cut by substr itself. A missing or negative length means the rest:
        // "substring(hello, 1, 3)" is "ell" and "substring(hello, 1)" is "ello". Positions count
        // bytes, not characters.
        case Function::Substring: {
            std::string text = a.ToString();
            int start = args[1].ToInt();
            int length = args.size() > 2 ? args[2].ToInt() : -1;
            size_t from = start < 0 ? 0 : std::min(static_cast<size_t>(start), text.size());
            size_t count = length < 0 ? std::string::npos : static_cast<size_t>(length);
            return Value::String(text.substr(from, count));
        }
        // Counts bytes, so a UTF-8 character outside ASCII counts more than once.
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
        // A missing global gives an empty Value, unlike a bare unknown word, which gives its own
        // name.
        case Function::Global: {
            VariableMap* globals = host_.GlobalVariables();
            if (!globals) {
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
        // A separate context keeps this one's text and cursor untouched while it reads and writes
        // the same variables. The depth is handed on so that nested calls share one limit: a
        // variable s holding "eval(s)" would otherwise recurse until the stack ran out. The local
        // string must outlive the evaluation, which only views it.
        case Function::Eval: {
            std::string text = a.ToString();
            ExpressionContext nested(variables_, host_);
            nested.depth_ = depth_;
            return nested.Evaluate(text);
        }
        case Function::Format:
            // The pattern is the first argument, so the values start at the second; with a pattern
            // alone the count is 0.
            return Value::String(FormatValues(a.ToString(), args.data() + 1, args.size() - 1));
        // With one argument, tests that the value itself is a widget and not null. With two, looks
        // for the second as a name among the local variables of the first and tests the variable
        // found there; an object without local variables gives false.
        case Function::Exists:
            if (args.size() == 1) {
                return Value::Bool(a.Type() == ValueType::Widget && a.Object() != nullptr);
            }
            if (args.size() == 2) {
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
    // Reached by the functions that break out of the switch above.
    return Value::String(std::string(name));
}

// Screen, shader and mouse values come from the host at each call. The platform and store names
// have fixed answers, and an unknown name gives an empty string.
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
    return Value::String(std::string());
}

// A single argument is the upper bound of a range from 0, and its type picks the kind of number:
// "rand(6)" gives an int from 0 to 5, "rand(6.0)" a real. The caller guarantees at least one
// argument.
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
    // An empty range must return here, since the modulo below would divide by zero; it takes no
    // number from the host.
    if (low == high) {
        return low;
    }
    if (high < low) {
        std::swap(low, high); // a reversed range draws from [high, low)
    }
    // Computed in 64 bits because the distance between two ints can exceed an int. The upper bound
    // is excluded: for "rand(3, 6)" the span is 3, and a random 10 gives 3 + 10 % 3 = 4.
    long long span = static_cast<long long>(high) - low;
    return static_cast<int>(
        low + static_cast<long long>(host_.NextRandom() % static_cast<unsigned long long>(span)));
}

float ExpressionContext::RandomReal(float low, float high) {
    // For a 32-bit random number the shift leaves 24 bits, which a float holds exactly. Dividing
    // by 2 to the 24th, 16777216, then gives a unit from 0 to just below 1; keeping all 32 bits
    // could round up to 1.
    float unit = static_cast<float>(host_.NextRandom() >> 8) * (1.0f / 16777216.0f);
    // A reversed range needs no swap: with low 5 and high 2, a unit of 0.5 gives 5 - 1.5 = 3.5.
    return low + unit * (high - low);
}

} // namespace zintra
