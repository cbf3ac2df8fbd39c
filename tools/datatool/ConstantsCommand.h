#pragma once

#include "Command.h"

namespace datatool {

// "datatool constants [--data DIR] [--pak PAK]": loads constants.xml and its includes as the game
// does and prints every constant in table order as NAME<TAB>TYPE<TAB>STRING.
int RunConstants(const CommandArgs& args);

} // namespace datatool
