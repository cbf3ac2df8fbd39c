/*
 * Computes the easing formulas in single precision. The out and in-out curves hold no formula of
 * their own but remap p and the result around an inner curve, which they own.
 */
#include "motion/EasingCurve.h"

#include <cmath>

namespace zintra {

float InQuart::Evaluate(float p) {
    float q = p * p;
    return q * q;
}

float InQuint::Evaluate(float p) {
    float q = p * p;
    return p * (q * q);
}

float InSine::Evaluate(float p) {
    return 1.0f - std::cos(p * 3.1415925f * 0.5f);
}

float InExpo::Evaluate(float p) {
    // The general formula would divide 0 by 0 here.
    if (base_ == 1.0f) {
        return p;
    }
    return (std::pow(base_, p) - 1.0f) / (base_ - 1.0f);
}

// A quarter circle; p must stay in [0, 2], or the root is taken of a negative number.
float InCirc::Evaluate(float p) {
    float r = 1.0f - p;
    return std::sqrt(1.0f - r * r);
}

// With accel 2, p = 0.5 gives 0.375 - 0.5 = -0.125, the pull below the start.
float InBack::Evaluate(float p) {
    float q = p * p;
    return p * ((accel_ + 1.0f) * q) - accel_ * q;
}

float InElastic::Evaluate(float p) {
    float rise = base_ == 1.0f ? p : (std::pow(base_, p) - 1.0f) / (base_ - 1.0f);
    return rise * (std::sin(period_ * p) * fraction_ + (1.0f - fraction_));
}

float InBounce::Evaluate(float p) {
    // Every step is a float operation, so the arcs meet exactly where the tuned constants put them.
    if (p > 0.646f) {
        float d = p - 1.0f;
        return 1.0f - 8.0f * (d * d);
    }
    // The arcs are parabolas that open downward; this one peaks at 0.25 when p is 0.46967.
    if (p > 0.293f) {
        float d = p - 0.46967f;
        return 0.25f - 8.0f * (d * d);
    }
    if (p > 0.116f) {
        float d = p - 0.204505f;
        return 0.0625f - 8.0f * (d * d);
    }
    float d = p - 0.0603075f;
    return 0.027f - 8.0f * (d * d);
}

float OutCurve::Evaluate(float p) {
    return 1.0f - inner_->Evaluate(1.0f - p);
}

// Around an InQuad, p = 0.25 gives 0.25 * 0.5 = 0.125 and p = 0.75 gives 1 - 0.125 = 0.875.
float InOutCurve::Evaluate(float p) {
    float u = 2.0f * p;
    if (u < 1.0f) {
        return inner_->Evaluate(u) * 0.5f;
    }
    return 1.0f - inner_->Evaluate(2.0f - u) * 0.5f;
}

// variables_ is declared before context_, so the map is already filled when the context receives
// it.
ExpressionCurve::ExpressionCurve(std::string text, VariableMap variables, ExpressionHost& host)
    : text_(std::move(text)), variables_(std::move(variables)), context_(variables_, host) {}

float ExpressionCurve::Evaluate(float p) {
    variables_["t"] = Value::Real(p);
    return context_.Evaluate(text_).ToReal();
}

} // namespace zintra
