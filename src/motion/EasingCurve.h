#pragma once

#include "expr/ExpressionContext.h"
#include "expr/Value.h"

#include <memory>
#include <string>

namespace zintra {

class ExpressionHost;

// Maps progress p in [0, 1] to an eased fraction, normally 0 at 0 and 1 at 1 (elastic, back and
// bounce curves leave that range in between). Tweens, propellers and crossfades own one.
class EasingCurve {
public:
    virtual ~EasingCurve() = default;
    virtual float Evaluate(float p) = 0;
};

class Linear : public EasingCurve {
public:
    float Evaluate(float p) override { return p; }
};

// a p^2 + b p + c.
class ParabolicCurve : public EasingCurve {
public:
    ParabolicCurve(float a, float b, float c) : a_(a), b_(b), c_(c) {}
    float Evaluate(float p) override { return a_ * p * p + b_ * p + c_; }

private:
    float a_, b_, c_;
};

class InQuad : public EasingCurve {
public:
    float Evaluate(float p) override { return p * p; }
};

class InCubic : public EasingCurve {
public:
    float Evaluate(float p) override { return p * (p * p); }
};

class InQuart : public EasingCurve {
public:
    float Evaluate(float p) override;
};

class InQuint : public EasingCurve {
public:
    float Evaluate(float p) override;
};

class InSine : public EasingCurve {
public:
    float Evaluate(float p) override;
};

// (base^p - 1) / (base - 1); a base of 1 is the straight line it tends to.
class InExpo : public EasingCurve {
public:
    explicit InExpo(float base) : base_(base) {}
    float Evaluate(float p) override;

private:
    float base_;
};

class InCirc : public EasingCurve {
public:
    float Evaluate(float p) override;
};

// Pulls back by "accel" before leaving: (accel + 1) p^3 - accel p^2.
class InBack : public EasingCurve {
public:
    explicit InBack(float accel) : accel_(accel) {}
    float Evaluate(float p) override;

private:
    float accel_;
};

// An exponential rise modulated by a sine of "period" radians per unit of progress; "fraction" is
// how much of the value the sine swings.
class InElastic : public EasingCurve {
public:
    InElastic(float base, float period, float fraction) : base_(base), period_(period), fraction_(fraction) {}
    float Evaluate(float p) override;

private:
    float base_, period_, fraction_;
};

// Four parabolic arcs of decreasing height, computed in single precision.
class InBounce : public EasingCurve {
public:
    float Evaluate(float p) override;
};

// The mirror image of the inner curve: 1 - inner(1 - p).
class OutCurve : public EasingCurve {
public:
    explicit OutCurve(std::unique_ptr<EasingCurve> inner) : inner_(std::move(inner)) {}
    float Evaluate(float p) override;

private:
    std::unique_ptr<EasingCurve> inner_;
};

// The inner curve on the first half and its mirror image on the second.
class InOutCurve : public EasingCurve {
public:
    explicit InOutCurve(std::unique_ptr<EasingCurve> inner) : inner_(std::move(inner)) {}
    float Evaluate(float p) override;

private:
    std::unique_ptr<EasingCurve> inner_;
};

// In-out over the mirror image of the given curve.
class OutInCurve : public InOutCurve {
public:
    explicit OutInCurve(std::unique_ptr<EasingCurve> inner)
        : InOutCurve(std::make_unique<OutCurve>(std::move(inner))) {}
};

// A formula in "t": the variable t is set to p in a private copy of the variables the curve was
// made with, so later changes to the animation's variables do not reach it.
class ExpressionCurve : public EasingCurve {
public:
    ExpressionCurve(std::string text, VariableMap variables, ExpressionHost& host);
    float Evaluate(float p) override;

private:
    std::string text_;
    VariableMap variables_;
    ExpressionContext context_;
};

} // namespace zintra
