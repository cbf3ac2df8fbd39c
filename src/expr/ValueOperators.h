#pragma once

#include "expr/Value.h"

namespace zintra {

// The typing rules of the expression language's operators. A string on either side makes "+"
// concatenate and comparisons compare string forms; otherwise a real on either side makes the
// operation real, and ints stay ints (wrapping around instead of overflowing).
Value AddValues(const Value& a, const Value& b);
Value SubtractValues(const Value& a, const Value& b);
Value MultiplyValues(const Value& a, const Value& b);
// Dividing by anything that is not a real and reads as int 0 leaves the left side as it was.
Value DivideValues(const Value& a, const Value& b);
// Widgets, images and holders are equal when they are the same object, colours when all channels
// match.
bool ValuesEqual(const Value& a, const Value& b);
// -1, 0 or 1 as a compares to b; 2 when reals are unordered (NaN).
int CompareValues(const Value& a, const Value& b);

// Int helpers that never overflow: negation wraps, and INT_MIN % -1 is 0.
int WrapNegate(int a);
int SafeModulo(int a, int b);

} // namespace zintra
