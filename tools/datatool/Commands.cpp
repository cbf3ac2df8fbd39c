#include "Command.h"
#include "GridSim.h"

namespace datatool {

// Each command lives in its own file; add one line here per command.

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"grid-sim", "< SCRIPT (size W, W rows, then commands)", GridSimCommand},
    };
    return commands;
}

} // namespace datatool
