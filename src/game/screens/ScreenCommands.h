#pragma once

#include "script/CommandTable.h"

namespace glimmora {

// Every command the game's scripts may use: the framework's, and those the screens run in their
// command hooks. Tools check scripts against it.
const zintra::CommandTable& GameCommandTable();

} // namespace glimmora
