#include "Command.h"
#include "PakXmlCommands.h"

namespace datatool {

// Each command lives in its own file; add one line here per command.

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"pak-build", "DIR OUT", RunPakBuild},
        {"pak-list", "PAK", RunPakList},
        {"pak-cat", "PAK PATH [--data DIR] [--pak PAK]", RunPakCat},
        {"xml-items", "FILE [--data DIR] [--pak PAK]", RunXmlItems},
    };
    return commands;
}

} // namespace datatool
