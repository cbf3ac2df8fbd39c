/*
 * Holds the one table that ties each command name to its usage text and the function that runs it.
 * The functions are defined elsewhere and share the CommandFunction signature, so a new command
 * needs its header included here as well as its entry.
 */
#include "AnimCommands.h"
#include "AudioCommands.h"
#include "CatalogueCommand.h"
#include "Command.h"
#include "ConstantsCommand.h"
#include "DescCommand.h"
#include "ExprCommand.h"
#include "FontCommand.h"
#include "GridSim.h"
#include "ImageDecodeCommand.h"
#include "PakXmlCommands.h"

namespace datatool {

// Each command lives in its own file; add one line here per command.

const std::vector<Command>& AllCommands() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The usage strings are written by hand and must be changed along with the arguments a
    // command accepts.
    static const std::vector<Command> commands = {
        {"pak-build", "DIR OUT", RunPakBuild},
        {"pak-list", "PAK", RunPakList},
        {"pak-cat", "PAK PATH [--data DIR] [--pak PAK]", RunPakCat},
        {"xml-items", "FILE [--data DIR] [--pak PAK]", RunXmlItems},
        {"expr", "TEXT [NAME=VALUE ...]", RunExpr},
        {"constants", "[--data DIR] [--pak PAK]", RunConstants},
        {"sound-decode", "IN OUT.wav [--data DIR] [--pak PAK]", RunSoundDecode},
        {"catalogue", "[--data DIR] [--pak PAK]", CatalogueCommand},
        {"grid-sim", "< SCRIPT (size W, W rows, then commands)", GridSimCommand},
        {"anim-run", "NAME [--ticks N] [--var NAME=VALUE ...] [--data DIR] [--pak PAK]", RunAnimRun},
        {"image-decode", "IN OUT.png [--alpha] [--data DIR] [--pak PAK]", RunImageDecode},
        {"anim-check", "[--data DIR] [--pak PAK]", RunAnimCheck},
        {"desc", "FILE [--data DIR] [--pak PAK]", RunDesc},
        {"font", "FILE TEXT [--size P] [--tags A,B] [--data DIR] [--pak PAK] [--png OUT]", RunFont},
    };
    return commands;
}

} // namespace datatool
