/*
 * Parses curve text, evaluates the result at chosen points and compares it with values worked out
 * by hand. The Curves fixture gives each test its own host and variable map, which its helper
 * hands to the parser along with an optional command that supplies named parameters. The Waves
 * tests look shapes up by name in the same manner, then probe the shared noise object directly for
 * its bounds, smoothness and gradient tables.
 */
#include "data/TableExpressionHost.h"
#include "expr/GradientNoise.h"
#include "motion/CurveParser.h"
#include "motion/EasingCurve.h"
#include "motion/OscillatingCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace zintra;

// The attributes of a script command, already evaluated.
class FakeCommand : public CurveParameterSource {
public:
    std::optional<Value> CurveParameter(std::string_view name) override {
        auto found = attributes.find(std::string(name));
        if (found == attributes.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    std::map<std::string, Value> attributes;
};

class Curves : public ::testing::Test {
protected:
    // The parsed curve is a temporary that lives to the end of the full expression, so it still
    // exists while Evaluate runs.
    float At(std::string_view text, float p, CurveParameterSource* source = nullptr) {
        return ParseCurve(text, source, variables, host)->Evaluate(p);
    }

    TableExpressionHost host;
    VariableMap variables;
};

TEST_F(Curves, NamedCurvesAndCombinators) {
    struct Row {
        const char* text;
        float p;
        float expected;
    };
    // The prefixes rearrange one base curve. out_quad at 0.5 is 1 - (1 - 0.5)^2 = 0.75;
    // in_out_quad at 0.25 is half of in_quad at 0.5, so 0.125; out_in_quad at 0.25 is half of
    // out_quad at 0.5, so 0.375. The in_bounce rows at 0.646 and 0.647 stand on either side of the
    // change from one arc to the next.
    const Row rows[] = {
        {"", 0.3f, 0.3f},
        {"linear", 0.3f, 0.3f},
        {"in_quad", 0.5f, 0.25f},
        {"in_cubic", 0.5f, 0.125f},
        {"in_quart", 0.5f, 0.0625f},
        {"in_quint", 0.5f, 0.03125f},
        {"in_sine", 1.0f, 1.0f},
        {"in_sine", 0.5f, 1.0f - std::cos(0.25f * 3.1415925f)},
        {"in_circ", 1.0f, 1.0f},
        {"in_circ", 0.0f, 0.0f},
        {"in_expo", 0.0f, 0.0f},
        {"in_expo", 1.0f, 1.0f},
        {"in_expo", 0.5f, (std::sqrt(10.0f) - 1.0f) / 9.0f},
        {"in_back", 0.5f, 0.5f * (3.0f * 0.25f) - 2.0f * 0.25f},
        {"in_elastic", 1.0f, std::sin(5 * 2.5f * 3.1415925f) + 0.0f},
        {"out_quad", 0.5f, 0.75f},
        {"out_quad", 0.0f, 0.0f},
        {"in_out_quad", 0.25f, 0.125f},
        {"in_out_quad", 0.75f, 0.875f},
        {"out_in_quad", 0.25f, 0.375f},
        {"out_in_quad", 0.75f, 0.625f},
        {"out_out_quad", 0.25f, 0.125f},
        {"in_bounce", 1.0f, 1.0f},
        {"in_bounce", 0.0f, 0.027f - 8.0f * 0.0603075f * 0.0603075f},
        {"in_bounce", 0.646f, 0.25f - 8.0f * (0.646f - 0.46967f) * (0.646f - 0.46967f)},
        {"in_bounce", 0.647f, 1.0f - 8.0f * (0.647f - 1.0f) * (0.647f - 1.0f)},
        {"t*t*t", 0.5f, 0.125f},
        {"1-t", 0.25f, 0.75f},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(At(row.text, row.p), row.expected, 1e-5f) << row.text << " at " << row.p;
    }
}

TEST_F(Curves, InBounceMatchesSinglePrecision) {
    InBounce bounce;
    // The float arithmetic is the contract: the double result differs in the last bits.
    float p = 0.3f;
    float d = p - 0.46967f;
    EXPECT_EQ(bounce.Evaluate(p), 0.25f - 8.0f * (d * d));
    EXPECT_NEAR(bounce.Evaluate(0.0f), -0.0020958f, 1e-6f);
}

TEST_F(Curves, ParametersComeFromTheCommand) {
    // The nested case shows that the command reaches the inner curve: in_out_back at 0.25 is half
    // of in_back at 0.5, so 0.125 / 2 = 0.0625 with accel 0, where the default would give -0.0625.
    FakeCommand command;
    command.attributes["base"] = Value::Int(2);
    command.attributes["accel"] = Value::Real(0.0f);
    command.attributes["period"] = Value::Int(0);
    command.attributes["fraction"] = Value::Real(0.5f);
    // in_expo with base 2 at 0.5: (sqrt 2 - 1) / 1.
    EXPECT_NEAR(At("in_expo", 0.5f, &command), std::sqrt(2.0f) - 1.0f, 1e-6f);
    // accel 0 makes in_back a cube; nested curves read the same command.
    EXPECT_NEAR(At("in_out_back", 0.25f, &command), 0.0625f, 1e-6f);
    // period 0: the sine term is 0, so the curve is the exponential scaled by 1 - fraction.
    EXPECT_NEAR(At("in_elastic", 0.5f, &command), (std::sqrt(2.0f) - 1.0f) * 0.5f, 1e-6f);
    // A base of 1 is the straight line the formula tends to, not a division by zero.
    command.attributes["base"] = Value::Int(1);
    EXPECT_EQ(At("in_expo", 0.25f, &command), 0.25f);
}

TEST_F(Curves, AttributeNamingAVariableParsesItsValue) {
    variables["ease"] = Value::String("out_quad");
    EXPECT_NEAR(ParseCurveAttribute("ease", nullptr, variables, host)->Evaluate(0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(ParseCurveAttribute("in_quad", nullptr, variables, host)->Evaluate(0.5f), 0.25f, 1e-6f);
}

// The curve must capture k when it is parsed: 2 * 0.5 = 1, whereas reading the later value would
// give 2.5. Its own t must not leak into the caller's map.
TEST_F(Curves, ExpressionCurveKeepsItsOwnVariables) {
    variables["k"] = Value::Int(2);
    std::unique_ptr<EasingCurve> curve = ParseCurve("k*t", nullptr, variables, host);
    variables["k"] = Value::Int(5);
    EXPECT_FLOAT_EQ(curve->Evaluate(0.5f), 1.0f);
    EXPECT_EQ(variables.count("t"), 0u);
}

// The text holds 5000 prefixes, so parsing and evaluation must survive extreme nesting; only a
// finite result is required.
TEST_F(Curves, DeepPrefixesEndInALine) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "out_";
    }
    text += "quad";
    EXPECT_TRUE(std::isfinite(At(text, 0.5f)));
}

TEST(Waves, ShapesAndNames) {
    TableExpressionHost host;
    VariableMap variables;
    struct Row {
        const char* name;
        double t;
        double expected;
    };
    // The zigzag has period 1 and continues through negative time, so -0.75 equals 0.25. Noise is
    // 0 at whole numbers, and a name that is no known wave, such as t*2, is evaluated as an
    // expression.
    const Row rows[] = {
        {"sine", 0.25, 1.0},     {"sine", 0.0, 0.0},     {"zigzag", 0.0, 0.0},   {"zigzag", 0.125, 0.5},
        {"zigzag", 0.25, 1.0},   {"zigzag", 0.5, 0.0},   {"zigzag", 0.75, -1.0}, {"zigzag", 1.25, 1.0},
        {"zigzag", -0.25, -1.0}, {"zigzag", -0.75, 1.0}, {"noise", 3.0, 0.0},    {"noise", -5000.0, 0.0},
        {"t*2", 0.25, 0.5},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(WaveByName(row.name, variables, host)->Evaluate(row.t), row.expected, 1e-6)
            << row.name << " at " << row.t;
    }
}

TEST(Waves, NoiseIsSmoothAndBounded) {
    const GradientNoise& noise = GradientNoise::Shared();
    double previous = noise.At(0.0);
    for (double t = -300.0; t < 300.0; t += 0.01) {
        double v = noise.At(t);
        EXPECT_LE(std::fabs(v), 1.0);
        // The first pass would compare the value at -300 with the one taken at 0, which are not
        // neighbours, so the step check starts later. A limit of 0.05 per 0.01 allows a slope of
        // up to 5.
        if (t > -299.0) {
            EXPECT_LT(std::fabs(v - previous), 0.05) << t;
        }
        previous = v;
    }
    EXPECT_EQ(noise.At(NAN), 0.0);
    EXPECT_EQ(noise.At(1e300), 0.0);
    EXPECT_TRUE(std::isfinite(noise.At(-1e9)));
}

TEST(Waves, PlaneAndVolumeGradientsAreUnitVectorsThatSpreadEveryWay) {
    const GradientNoise& noise = GradientNoise::Shared();
    double sum2[2] = {0, 0};
    for (const auto& g : noise.Gradients2()) {
        EXPECT_NEAR(std::hypot(g[0], g[1]), 1.0, 1e-5);
        sum2[0] += g[0];
        sum2[1] += g[1];
    }
    double sum3[3] = {0, 0, 0};
    for (const auto& g : noise.Gradients3()) {
        EXPECT_NEAR(std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 1.0, 1e-5);
        for (int k = 0; k < 3; ++k) {
            sum3[k] += g[k];
        }
    }
    // Directions spread evenly average out near the centre (a bias to one side would not).
    for (double s : sum2) {
        // Dividing the sum by the 256 entries gives the mean of one component. Vectors confined to
        // the positive quadrant would average about 0.64 here, far above the limit.
        EXPECT_LT(std::fabs(s) / 256.0, 0.15);
    }
    for (double s : sum3) {
        EXPECT_LT(std::fabs(s) / 256.0, 0.15);
    }
}

} // namespace
