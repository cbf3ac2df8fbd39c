#pragma once

#include "Command.h"

namespace datatool {

// "datatool catalogue [--data DIR] [--pak PAK]": loads the catalogue's tables as the game does and
// prints one line per set, then one per grid-size rule.
int CatalogueCommand(const CommandArgs& args);

} // namespace datatool
