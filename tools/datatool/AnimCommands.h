#pragma once

#include "Command.h"

namespace datatool {

// "datatool anim-run NAME [--ticks N] [--var NAME=VALUE ...] [--data DIR] [--pak PAK]": loads the
// animation definitions as the game does, plays NAME in a headless widget tree for N update ticks
// (1000 by default) of one tick each, and prints every "print" as TICK<TAB>MESSAGE (tick 0 is the
// first run), every signal that reaches the top as signal<TAB>TICK<TAB>MESSAGE, and at the end
// finished<TAB>TICK or running. The variables are evaluated and set before the script starts.
int RunAnimRun(const CommandArgs& args);

// "datatool anim-check [--data DIR] [--pak PAK]": loads the definitions and lists, one line each,
// the references to undefined animations ("play", "spawn", "overlay", "call", "load-after",
// "play-in" with a literal name) and the command names no part of the engine knows, with the
// definition and the command's path. Exit 1 when anything was found.
int RunAnimCheck(const CommandArgs& args);

} // namespace datatool
