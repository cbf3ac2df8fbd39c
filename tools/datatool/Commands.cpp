#include "Command.h"

namespace datatool {

// Each command lives in its own file; add one line here per command.

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
    };
    return commands;
}

} // namespace datatool
