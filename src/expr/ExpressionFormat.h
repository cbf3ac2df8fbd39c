#pragma once

#include "expr/Value.h"

#include <cstddef>
#include <string>

namespace zintra {

// The "format" function: printf-style formatting of values, one conversion per argument, where
// each conversion receives its argument converted to what it prints ("%d" an int, "%s" a string,
// "%f" a real), so no pattern can misread an argument. Widths and precisions stay below 1000; a
// conversion without an argument left, or one that is not a printf conversion, is kept as text.
std::string FormatValues(const std::string& pattern, const Value* args, size_t count);

} // namespace zintra
