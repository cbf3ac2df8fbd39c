#pragma once

#include "Command.h"

#include <iosfwd>

namespace datatool {

// Plays a puzzle through the tile grid rules from a script: "size W", W rows of 0/1, then one
// command per line (mistakes, tool, toggle, rightdisabled, holes, press, drag, release, hint,
// show). Every animation and trail lands as soon as the command that started it is done.
// Returns the exit code; errors name the script line on `err`.
int RunGridSim(std::istream& in, std::ostream& out, std::ostream& err);

// "datatool grid-sim": the script on standard input.
int GridSimCommand(const CommandArgs& args);

} // namespace datatool
