/*
 * Feeds expression text to an ExpressionContext and compares the type and the text of each result
 * with tables of expected values. The Expression fixture gives every test its own host, variable
 * map and context, and the context sees later changes to the other two, so a test can alter a
 * variable or the host between evaluations. TestHost answers what an expression asks of the
 * program around it, and FakeObject stands for objects with properties. The last test checks the
 * conversions of Value without any context.
 */
#include "data/TableExpressionHost.h"
#include "expr/ExpressionContext.h"
#include "expr/ExtendedPropertyInterface.h"
#include "expr/PropertyReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zintra::ExpressionContext;
using zintra::Value;
using zintra::ValueType;
using zintra::VariableMap;

// An 800 x 600 screen with a point scale of 2, a player with globals, one image and one sound.
class TestHost : public zintra::TableExpressionHost {
public:
    // The screen size scales the x and y suffixes and functions: 0.5x is 0.5 * 800 = 400, and
    // normaly(0.5) is 0.5 * 600 = 300.
    int ScreenWidth() const override { return 800; }
    int ScreenHeight() const override { return 600; }
    // With a scale other than 1 a forgotten multiplication shows: 3p and points(3) must both give
    // 6.
    float PointScale() const override { return 2.0f; }
    // An unknown name yields a default Value, which reads as Int 0, so constant(nothing) is
    // expected to be 0.
    Value Constant(const std::string& name) const override {
        return name == "speed" ? Value::Real(1.5f) : Value();
    }
    std::string Localize(const std::string& key) const override { return key == "quit" ? "Quit?" : ""; }
    // Null stands for having no player. The map keeps its contents meanwhile, so a test can switch
    // hasPlayer off and see stored globals become unreachable.
    VariableMap* GlobalVariables() override { return hasPlayer ? &globals : nullptr; }
    // Even IMAGE_STAR is not found until a test sets the image pointer, which this host does not
    // own.
    zintra::ExtendedPropertyInterface* FindImage(const std::string& name) override {
        return name == "IMAGE_STAR" ? image : nullptr;
    }
    int SoundId(const std::string& name) override { return name == "click" ? 7 : -1; }

    bool hasPlayer = true;
    VariableMap globals;
    zintra::ExtendedPropertyInterface* image = nullptr;
};

// A property holder with a name, a width and (optionally) local variables, like a scripted widget.
class FakeObject : public zintra::ExtendedPropertyInterface {
public:
    explicit FakeObject(std::string id) : id_(std::move(id)) {}
    // The id answers to two names, and child exists as a property only while the pointer is set.
    // Everything else yields Bool false, which is why panel.nothing is expected to be false and
    // not an empty text.
    Value GetProperty(const std::string& name) override {
        if (name == "id" || name == "name") {
            return Value::String(id_);
        }
        if (name == "width") {
            return Value::Int(64);
        }
        if (name == "child" && child) {
            return Value::Widget(child);
        }
        return Value::Bool(false);
    }
    // Null says that the object has no local variables at all, which differs from an empty map. A
    // test must set hasLocals as well as fill locals, or its entries stay hidden.
    const VariableMap* LocalVariables() const override { return hasLocals ? &locals : nullptr; }

    VariableMap locals;
    bool hasLocals = false;
    // Not owned; the object pointed to must outlive every evaluation that reaches it through this
    // one.
    FakeObject* child = nullptr;

private:
    std::string id_;
};

class Expression : public ::testing::Test {
protected:
    Value Eval(std::string_view text) { return context.Evaluate(text); }

    TestHost host;
    VariableMap variables;
    // Declared after variables and host because members are initialised in declaration order and
    // the context is built from those two.
    ExpressionContext context{variables, host};
};

// The type is stated beside the text because the text alone cannot tell them apart: min(2, 2.5)
// prints 2 but must be Real, while max(2, 1) prints the same and must be Int.
struct Case {
    const char* text;
    ValueType type;
    const char* string;
};

void ExpectCases(ExpressionContext& context, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Value v = context.Evaluate(c.text);
        // Comparing type names makes a failure readable, and the std::string on one side ensures
        // that characters are compared, not pointers.
        EXPECT_EQ(zintra::ValueTypeName(v.Type()), std::string(zintra::ValueTypeName(c.type))) << c.text;
        EXPECT_EQ(v.ToString(), c.string) << c.text;
    }
}

TEST_F(Expression, ArithmeticAndTyping) {
    // Overflow has two rules: a sum wraps, so 2147483647+1 becomes -2147483648, but a number
    // written too large is held at 2147483647. A second decimal point ends the number, so 1.2.3
    // reads as 1.2.
    ExpectCases(context, {
                             {"2+3*4", ValueType::Int, "14"},
                             {"(2+3)*4", ValueType::Int, "20"},
                             {"7/2", ValueType::Int, "3"},
                             {"-7/2", ValueType::Int, "-3"},
                             {"7/2.0", ValueType::Real, "3.5"},
                             {"5/0", ValueType::Int, "5"},
                             {"5.5/0", ValueType::Real, "5.5"},
                             {"1/0.0", ValueType::Real, "inf"},
                             {"1+2.5", ValueType::Real, "3.5"},
                             {"a+1", ValueType::String, "a1"},
                             {"1+a", ValueType::String, "1a"},
                             {"0.5x", ValueType::Real, "400"},
                             {"0.5y", ValueType::Real, "300"},
                             {"3p", ValueType::Real, "6"},
                             {"2.5f+1", ValueType::Real, "3.5"},
                             {"10-4-3", ValueType::Int, "3"},
                             {"-(2.5)", ValueType::Real, "-2.5"},
                             {"-true", ValueType::Int, "-1"},
                             {"- - 3", ValueType::Int, "3"},
                             {"!0", ValueType::Bool, "true"},
                             {"+4", ValueType::Int, "4"},
                             {"2147483647+1", ValueType::Int, "-2147483648"},
                             {"99999999999", ValueType::Int, "2147483647"},
                             {"1.2.3", ValueType::Real, "1.2"},
                             {".5", ValueType::Real, "0.5"},
                             {"\"7\"*2", ValueType::String, ""},
                         });
}

// Numbers compare by value, so 10 < 9 is false, but text that is no number makes it a text
// comparison: 10 < literal(9a) is true because the character 1 sorts before 9. For the same reason
// the unset word x is greater than 3.
TEST_F(Expression, ComparisonsAndLogic) {
    // The ^^ operator tests truth, not bits, and gives an Int: 3 ^^ 1 is 0 because both sides
    // count as true. A color given three parts has alpha 255, so it equals the one that spells it
    // out.
    ExpectCases(context, {
                             {"x > 3 ? big : small", ValueType::String, "big"},
                             {"2 > 3 ? big : small", ValueType::String, "small"},
                             {"1 ? yes", ValueType::String, "yes"},
                             {"3 ^^ 0", ValueType::Int, "1"},
                             {"3 ^^ 1", ValueType::Int, "0"},
                             {"true || false", ValueType::Bool, "true"},
                             {"1 && 0", ValueType::Bool, "false"},
                             {"2 == 2.0", ValueType::Bool, "true"},
                             {"10 < 9", ValueType::Bool, "false"},
                             {"10 < literal(9a)", ValueType::Bool, "true"},
                             {"abc != abd", ValueType::Bool, "true"},
                             {"3 <= 3", ValueType::Bool, "true"},
                             {"3 >= 4", ValueType::Bool, "false"},
                             {"color(1,2,3) == color(1,2,3,255)", ValueType::Bool, "true"},
                             {"color(1,2,3) == 0", ValueType::Bool, "false"},
                             {"1 < 2 == true", ValueType::Bool, "true"},
                         });
}

// A word that names no variable evaluates to its own text. Names match as a whole, so scores stays
// a word although score is set, and the percent sign in c_%d does not end the word. Empty or blank
// input gives an empty String.
TEST_F(Expression, VariablesAndBareWords) {
    variables["score"] = Value::Int(12);
    variables["name"] = Value::String("Ann");
    ExpectCases(context, {
                             {"score", ValueType::Int, "12"},
                             {"score*2", ValueType::Int, "24"},
                             {"scores", ValueType::String, "scores"},
                             {"name+score", ValueType::String, "Ann12"},
                             {"c_%d", ValueType::String, "c_%d"},
                             {"", ValueType::String, ""},
                             {"   ", ValueType::String, ""},
                             {"true", ValueType::Bool, "true"},
                         });
}

// An unknown function, or a known one with an argument count it does not take, yields its own name
// as a String: log(1, 2, 3) gives log. Out-of-range arguments are clamped where that makes sense,
// so color(300, -5, 0, 10) becomes 255,0,0,10.
TEST_F(Expression, Functions) {
    variables["who"] = Value::String("Ann");
    // mod takes the sign of the dividend: -7 is -2 * 3 - 1, so the result is -1. substring moves a
    // negative start to 0 before it counts the length, so substring(abc, -2, 2) is ab. eval
    // evaluates twice: literal(2*3) first yields the text 2*3, and that text then yields 6.
    ExpectCases(context, {
                             {"min(2, 2.5)", ValueType::Real, "2"},
                             {"max(2, 1)", ValueType::Int, "2"},
                             {"abs(-3)", ValueType::Int, "3"},
                             {"abs(-3.5)", ValueType::Real, "3.5"},
                             {"mod(-7, 3)", ValueType::Int, "-1"},
                             {"mod(7, 0)", ValueType::Int, "0"},
                             {"sign(-0.5)", ValueType::Int, "-1"},
                             {"sqrt(16)", ValueType::Real, "4"},
                             {"dist(0, 0, 3, 4)", ValueType::Real, "5"},
                             {"pow(2, 10)", ValueType::Real, "1024"},
                             {"log(1000)", ValueType::Real, "3"},
                             {"log(8, 2)", ValueType::Real, "3"},
                             {"log(1, 2, 3)", ValueType::String, "log"},
                             {"int(3.9)", ValueType::Int, "3"},
                             {"int(-3.9)", ValueType::Int, "-3"},
                             {"real(7)", ValueType::Real, "7"},
                             {"bool(true)", ValueType::Bool, "true"},
                             {"bool(0.0)", ValueType::Bool, "false"},
                             {"string(2.5)", ValueType::String, "2.5"},
                             {"int(12abc)", ValueType::Int, "12"},
                             {"color(255, 128, 0)", ValueType::Color, "255,128,0,255"},
                             {"color(300, -5, 0, 10)", ValueType::Color, "255,0,0,10"},
                             {"color(1, 2)", ValueType::String, "color"},
                             {"atan(1, 1)", ValueType::Real, "45"},
                             {"points(3)", ValueType::Real, "6"},
                             {"normalx(0.25)", ValueType::Real, "200"},
                             {"normaly(0.5)", ValueType::Real, "300"},
                             {"substring(abcdef, 2)", ValueType::String, "cdef"},
                             {"substring(abcdef, 2, 3)", ValueType::String, "cde"},
                             {"substring(abc, 10)", ValueType::String, ""},
                             {"substring(abc, -2, 2)", ValueType::String, "ab"},
                             {"strlen(hello)", ValueType::Int, "5"},
                             {"constant(speed)", ValueType::Real, "1.5"},
                             {"constant(nothing)", ValueType::Int, "0"},
                             {"localize(quit)", ValueType::String, "Quit?"},
                             {"sound(click)", ValueType::Int, "7"},
                             {"track(song)", ValueType::Int, "-1"},
                             {"frobnicate(1, 2)", ValueType::String, "frobnicate"},
                             {"animationexists(title)", ValueType::Bool, "false"},
                             {"sysvalue(screen_width)", ValueType::Int, "800"},
                             {"sysvalue(windows)", ValueType::Bool, "true"},
                             {"sysvalue(mac)", ValueType::Bool, "false"},
                             {"sysvalue(colour_depth)", ValueType::String, ""},
                             {"eval(literal(2*3))", ValueType::Int, "6"},
                             {"eval(who)", ValueType::String, "Ann"},
                         });
    // Angles are in degrees. These results may be off by a rounding error, so they are compared
    // with a tolerance and not by their text.
    EXPECT_NEAR(Eval("sin(30)").ToReal(), 0.5f, 1e-6f);
    EXPECT_NEAR(Eval("cos(60)").ToReal(), 0.5f, 1e-6f);
    EXPECT_NEAR(Eval("ln(1)").ToReal(), 0.0f, 1e-6f);
}

TEST_F(Expression, LiteralDefinedAndFormat) {
    variables["who"] = Value::String("Ann");
    // A name that includes the spaces shows that defined looks up its argument as typed, without
    // trimming or evaluating it.
    variables[" who "] = Value::Int(1);
    // defined takes the raw name, but assigned evaluates its argument first; assigned(who) would
    // look for Ann, hence literal(who). In format, arguments are converted to suit the placeholder
    // (3.7 under %d prints 3), and placeholders without an argument or of an unsupported kind are
    // copied unchanged. 2.25 under %05.1f is an exact tie, which rounds to the even digit 2 and is
    // padded to 002.2.
    ExpectCases(context, {
                             {"literal(a, (b), c)", ValueType::String, "a, (b), c"},
                             {"literal(x)+1", ValueType::String, "x1"},
                             {"format(literal(%s has %d), who, 3)", ValueType::String, "Ann has 3"},
                             {"format(literal(%d of %d), 3, 7)", ValueType::String, "3 of 7"},
                             {"format(literal(100%%))", ValueType::String, "100%"},
                             {"format(literal(%05.1f|), 2.25)", ValueType::String, "002.2|"},
                             {"format(literal(%s!), 3)", ValueType::String, "3!"},
                             {"format(literal(%d), 3.7)", ValueType::String, "3"},
                             {"format(literal(%d and %d), 1)", ValueType::String, "1 and %d"},
                             {"format(literal(%n%y), 1)", ValueType::String, "%n%y"},
                             {"format(literal(%-4d|), 7)", ValueType::String, "7   |"},
                             {"defined(who)", ValueType::Bool, "true"},
                             {"defined( who )", ValueType::Bool, "true"},
                             {"defined(nobody)", ValueType::Bool, "false"},
                             {"(defined(who, other))", ValueType::Bool, "true"},
                             {"assigned(literal(who))", ValueType::Bool, "true"},
                             {"assigned(nobody)", ValueType::Bool, "false"},
                         });
    // With the spaced name gone the result turns false although who itself is still set, which
    // proves that the spaces took part in the lookup.
    variables.erase(" who ");
    EXPECT_FALSE(Eval("defined( who )").ToBool());
}

// A missing global reads as Int 0, so global alone cannot tell an unset one from a stored zero;
// globaldefined can.
TEST_F(Expression, GlobalVariablesNeedAPlayer) {
    host.globals["stars"] = Value::Int(3);
    ExpectCases(context, {
                             {"global(stars)", ValueType::Int, "3"},
                             {"global(moons)", ValueType::Int, "0"},
                             {"globaldefined(stars)", ValueType::Bool, "true"},
                             {"globalassigned(moons)", ValueType::Bool, "false"},
                         });
    // The stars entry is still in the map; losing access to it must look exactly like its absence.
    host.hasPlayer = false;
    ExpectCases(context, {
                             {"global(stars)", ValueType::Int, "0"},
                             {"globaldefined(stars)", ValueType::Bool, "false"},
                         });
}

TEST_F(Expression, ObjectsAndProperties) {
    FakeObject star("IMAGE_STAR");
    FakeObject panel("panel");
    FakeObject button("button");
    panel.child = &button;
    panel.hasLocals = true;
    // The locals hold one widget and one number because exists with two arguments is true just for
    // a local that holds an object: target passes and count does not.
    panel.locals["target"] = Value::Widget(&button);
    panel.locals["count"] = Value::Int(4);
    host.image = &star;
    variables["panel"] = Value::Widget(&panel);
    variables["other"] = Value::Widget(&button);

    // The text in brackets is evaluated to get a name, which is sought among the locals and then
    // among the properties: count finds the local 4, and literal(width) falls through to the
    // property 64. Objects are equal when they are the same object, while an object and a String
    // are compared by text, so panel equals literal(panel). An image that is not found is still of
    // type Image, with empty text, and its properties read as false.
    ExpectCases(context, {
                             {"panel", ValueType::Widget, "panel"},
                             {"panel.width", ValueType::Int, "64"},
                             {"panel .width * 2", ValueType::Int, "128"},
                             {"panel.child.id", ValueType::String, "button"},
                             {"panel[count]", ValueType::Int, "4"},
                             {"panel[literal(width)]", ValueType::Int, "64"},
                             {"panel[count", ValueType::Int, "4"},
                             {"panel.nothing", ValueType::Bool, "false"},
                             {"panel == panel", ValueType::Bool, "true"},
                             {"panel == other", ValueType::Bool, "false"},
                             {"panel.child == other", ValueType::Bool, "true"},
                             {"panel == panel_name", ValueType::Bool, "false"},
                             {"panel == literal(panel)", ValueType::Bool, "true"},
                             {"exists(panel)", ValueType::Bool, "true"},
                             {"exists(nobody)", ValueType::Bool, "false"},
                             {"exists(panel, target)", ValueType::Bool, "true"},
                             {"exists(panel, count)", ValueType::Bool, "false"},
                             {"exists(other, target)", ValueType::Bool, "false"},
                             {"exists(1, 2, 3)", ValueType::String, "exists"},
                             {"image(IMAGE_STAR)", ValueType::Image, "IMAGE_STAR"},
                             {"image(IMAGE_STAR).width", ValueType::Int, "64"},
                             {"image(image(IMAGE_STAR))", ValueType::Image, "IMAGE_STAR"},
                             {"image(IMAGE_MOON)", ValueType::Image, ""},
                             {"image(IMAGE_MOON).width", ValueType::Bool, "false"},
                         });
    // In lenient mode an image that is not found yields its name as a String instead of an empty
    // Image.
    context.SetLenient(true);
    ExpectCases(context, {{"image(IMAGE_MOON)", ValueType::String, "IMAGE_MOON"}});
}

TEST_F(Expression, PropertyReferences) {
    float live = 2.5f;
    int counter = 9;
    // A reference is a plain int that stands for an address, so it can be stored in an ordinary
    // variable and passed to realptr or intptr.
    int floatRef = zintra::PropertyReference::ForFloat(&live);
    int intRef = zintra::PropertyReference::ForInt(&counter);
    // Registering the same address again must return the same number.
    EXPECT_EQ(floatRef, zintra::PropertyReference::ForFloat(&live));
    variables["f"] = Value::Int(floatRef);
    variables["i"] = Value::Int(intRef);
    // Either function reads either kind of reference and converts the result, so intptr(f) cuts
    // 2.5 to 2. Reference 0 reads as 0.
    ExpectCases(context, {
                             {"realptr(f)", ValueType::Real, "2.5"},
                             {"intptr(f)", ValueType::Int, "2"},
                             {"intptr(i)", ValueType::Int, "9"},
                             {"realptr(i)", ValueType::Real, "9"},
                             {"realptr(0)", ValueType::Real, "0"},
                         });
    // The memory is read at each evaluation, so the new value shows without a new reference.
    live = 4.0f;
    EXPECT_EQ(Eval("realptr(f)").ToReal(), 4.0f);
    // The end of the range is exclusive, so this covers just the one float. A released reference
    // reads as 0 instead of touching the old address.
    zintra::PropertyReference::ReleaseRange(&live, &live + 1);
    EXPECT_EQ(Eval("realptr(f)").ToReal(), 0.0f);
    // counter is a local variable, so its reference has to be released before the function returns
    // and the address becomes invalid.
    zintra::PropertyReference::ReleaseRange(&counter, &counter + 1);
}

// Int ranges exclude the upper bound, so rand(6) gives 0 to 5 and rand(-3, 3) gives -3 to 2. The
// Real form is allowed to reach its bound.
TEST_F(Expression, RandomStaysInRange) {
    for (int i = 0; i < 200; ++i) {
        int n = Eval("rand(6)").ToInt();
        EXPECT_TRUE(n >= 0 && n < 6) << n;
        int m = Eval("rand(-3, 3)").ToInt();
        EXPECT_TRUE(m >= -3 && m < 3) << m;
        Value r = Eval("rand(2.0)");
        EXPECT_EQ(r.Type(), ValueType::Real);
        EXPECT_TRUE(r.ToReal() >= 0.0f && r.ToReal() <= 2.0f);
    }
    // Ranges without any value in them return the bound itself.
    EXPECT_EQ(Eval("rand(0)").ToInt(), 0);
    EXPECT_EQ(Eval("rand(5, 5)").ToInt(), 5);
}

TEST_F(Expression, MalformedTextStillYieldsAValue) {
    // Evaluation keeps what it has when the text goes wrong: a missing bracket is taken as closed,
    // and a stray one ends the expression. In 1 + the absent operand acts as empty text, so the
    // plus joins and the result is the String 1.
    ExpectCases(context, {
                             {"(1+2", ValueType::Int, "3"},
                             {"1 + ", ValueType::String, "1"},
                             {"3 ) + 4", ValueType::Int, "3"},
                             {"max(1", ValueType::String, "max"},
                             {"literal(abc", ValueType::String, "abc"},
                             {"#", ValueType::String, ""},
                             {"1 | 2", ValueType::Int, "1"},
                         });
    // Nesting this deep would exhaust the stack if the evaluator recursed without a limit. For the
    // inputs from here on, returning at all is the main check.
    std::string deep(100000, '(');
    EXPECT_EQ(Eval(deep).Type(), ValueType::String);
    std::string negations(100000, '-');
    Eval(negations);
    std::string evals;
    for (int i = 0; i < 1000; ++i) {
        evals += "eval(";
    }
    Eval(evals);
    // The variable's text evaluates the variable again, so without a depth limit this would never
    // end.
    variables["loop"] = Value::String("eval(loop)");
    Eval("eval(loop)");
}

TEST_F(Expression, Lists) {
    variables["a"] = Value::Int(5);
    // The third item evaluates to x, and the y after it is not a comma, so the list ends there and
    // the 4 is never reached: three values, not four.
    std::vector<Value> values = context.EvaluateList("1, a*2 ,x y, 4");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].ToInt(), 1);
    EXPECT_EQ(values[1].ToInt(), 10);
    EXPECT_EQ(values[2].ToString(), "x");

    using List = std::vector<std::string>;
    // RawList splits and trims without evaluating. Commas inside brackets do not split, and an
    // unmatched closing bracket ends the list, which drops d. An empty item between commas is
    // kept, but blank input gives no items.
    EXPECT_EQ(ExpressionContext::RawList(" x , y,scale_x "), (List{"x", "y", "scale_x"}));
    EXPECT_EQ(ExpressionContext::RawList("min(a, b) + 1, c) , d"), (List{"min(a, b) + 1", "c"}));
    EXPECT_EQ(ExpressionContext::RawList("a,,b"), (List{"a", "", "b"}));
    EXPECT_EQ(ExpressionContext::RawList("  "), List{});
}

TEST(ValueConversions, Table) {
    struct Row {
        Value value;
        int asInt;
        float asReal;
        bool asBool;
        const char* asString;
    };
    // The Int conversion cuts toward zero, holds 1e20 at the largest int and turns NaN into 0.
    // Text is read up to the first character that does not fit, and the integer reading stops at
    // the e: 1e3 is 1 as Int but 1000 as Real. Truth is not simply a nonzero number, since the
    // text true and a color both convert to 0 yet count as true.
    const Row rows[] = {
        {Value(), 0, 0.0f, false, "0"},
        {Value::Bool(true), 1, 1.0f, true, "true"},
        {Value::Real(-2.75f), -2, -2.75f, true, "-2.75"},
        {Value::Real(1e20f), 2147483647, 1e20f, true, "1e+20"},
        {Value::Real(NAN), 0, NAN, true, "nan"},
        {Value::String("12.5kg"), 12, 12.5f, true, "12.5kg"},
        {Value::String(" -3"), -3, -3.0f, true, " -3"},
        {Value::String("true"), 0, 0.0f, true, "true"},
        {Value::String("0.0"), 0, 0.0f, false, "0.0"},
        {Value::String("inf"), 0, 0.0f, false, "inf"},
        {Value::String("1e3"), 1, 1000.0f, true, "1e3"},
        {Value::Color(1, 2, 3, 4), 0, 0.0f, true, "1,2,3,4"},
        {Value::Widget(nullptr), 0, 0.0f, false, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.value.ToInt(), row.asInt) << row.asString;
        // NaN is unequal to itself, so an equality check would fail even on the right result.
        if (std::isnan(row.asReal)) {
            EXPECT_TRUE(std::isnan(row.value.ToReal()));
        } else {
            EXPECT_EQ(row.value.ToReal(), row.asReal) << row.asString;
        }
        EXPECT_EQ(row.value.ToBool(), row.asBool) << row.asString;
        EXPECT_EQ(row.value.ToString(), row.asString);
    }
}

} // namespace
