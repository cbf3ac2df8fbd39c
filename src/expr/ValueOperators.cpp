/*
 * Applies arithmetic, equality and ordering to pairs of values whose types may differ. The
 * operators test for the dominant type on either side first and convert both sides to it, so the
 * order of the tests is itself the typing rule. Int results go through the small helpers at the
 * top, because signed overflow is undefined in C++.
 */
#include "expr/ValueOperators.h"

#include <climits>

namespace zintra {

namespace {

// Unsigned arithmetic wraps around where the signed sum would be undefined: INT_MAX + 1 gives
// INT_MIN.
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
    return static_cast<int>(0u - static_cast<unsigned>(a));
}
// The true quotient of INT_MIN / -1 is 2147483648, one more than an int can hold. b must not be 0,
// which DivideValues has ruled out by then.
int SafeDiv(int a, int b) {
    return (a == INT_MIN && b == -1) ? INT_MIN : a / b;
}
int SafeMod(int a, int b) {
    return (b == -1) ? 0 : a % b;
}

bool EitherReal(const Value& a, const Value& b) {
    return a.IsReal() || b.IsReal();
}
bool EitherString(const Value& a, const Value& b) {
    return a.IsString() || b.IsString();
}

} // namespace

Value AddValues(const Value& a, const Value& b) {
    if (EitherString(a, b)) {
        return Value::String(a.ToString() + b.ToString());
    }
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() + b.ToReal());
    }
    return Value::Int(WrapAdd(a.ToInt(), b.ToInt()));
}

Value SubtractValues(const Value& a, const Value& b) {
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() - b.ToReal());
    }
    return Value::Int(WrapSub(a.ToInt(), b.ToInt()));
}

Value MultiplyValues(const Value& a, const Value& b) {
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() * b.ToReal());
    }
    return Value::Int(WrapMul(a.ToInt(), b.ToInt()));
}

Value DivideValues(const Value& a, const Value& b) {
    // This has to come before the real test: 1.5 / 0 gives 1.5, while 1.5 / 0.0 goes on to the
    // real division.
    if (!b.IsReal() && b.ToInt() == 0) {
        return a; // dividing by an integral zero leaves the left side as it was
    }
    if (EitherReal(a, b)) {
        return Value::Real(a.ToReal() / b.ToReal());
    }
    return Value::Int(SafeDiv(a.ToInt(), b.ToInt()));
}

bool ValuesEqual(const Value& a, const Value& b) {
    if (EitherString(a, b)) {
        return a.ToString() == b.ToString();
    }
    // Types are compared first, so an object never equals an int or a real.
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
int CompareValues(const Value& a, const Value& b) {
    if (EitherString(a, b)) {
        int c = a.ToString().compare(b.ToString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (EitherReal(a, b)) {
        // A float holds ints exactly only up to 2^24, so int 16777217 compares equal to real
        // 16777216.
        float x = a.ToReal();
        float y = b.ToReal();
        return x < y ? -1 : (x > y ? 1 : (x == y ? 0 : 2)); // 2: unordered (NaN)
    }
    int x = a.ToInt();
    int y = b.ToInt();
    return x < y ? -1 : (x > y ? 1 : 0);
}

int WrapNegate(int a) {
    return WrapNeg(a);
}

int SafeModulo(int a, int b) {
    return SafeMod(a, b);
}

} // namespace zintra
