#include "Command.h"
#include "ExprCommand.h"

namespace datatool {

// Each command lives in its own file; add one line here per command.

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"expr", "TEXT [NAME=VALUE ...]", RunExpr},
    };
    return commands;
}

} // namespace datatool
