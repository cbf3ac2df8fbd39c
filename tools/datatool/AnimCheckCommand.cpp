/*
 * Checks the animation definitions without playing them. RunAnimCheck loads them into a local
 * table, then one Checker walks the command tree of each definition, prints a line per problem and
 * keeps the running count that decides the exit code. Names that would have to be evaluated are
 * passed over, since their value is known only when a script runs.
 */
#include "AnimCommands.h"
#include "DataOptions.h"

#include "data/ErrorReporter.h"
#include "game/screens/ScreenCommands.h"
#include "pak/PakInterface.h"
#include "script/AnimationStats.h"

#include <cstdio>
#include <string>

namespace datatool {

namespace {

// The commands that name an animation in "animation".
bool NamesAnimation(const std::string& command) {
    // A command left out of this list has its animation reference skipped without a message.
    return command == "play" || command == "spawn" || command == "overlay" || command == "call" ||
           command == "load-after" || command == "play-in";
}

// A literal name: a plain word the expression language reads as itself (no operators, calls or
// variables to evaluate).
bool IsLiteralName(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            return false;
        }
    }
    // A leading digit rules a name out, so "2x" is not looked up while "x2" is. The empty case has
    // returned by now, so text[0] exists.
    return !(text[0] >= '0' && text[0] <= '9');
}

// Keeps a reference to the table, which must outlive the checker.
struct Checker {
    const zintra::AnimationTable& table;
    int problems = 0;

    void Walk(const std::string& definition, const std::vector<zintra::AnimationCommand>& commands,
              const std::string& path) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const zintra::AnimationCommand& command = commands[i];
            // Builds a path of index:name steps: a play at index 2 inside a top-level call at
            // index 0 reads "0:call/2:play".
            std::string here = path + (path.empty() ? "" : "/") + std::to_string(i) + ":" + command.name;
            if (!glimmora::GameCommandTable().Knows(command.name)) {
                std::printf("%s\t%s\tunknown command '%s'\n", definition.c_str(), here.c_str(),
                            command.name.c_str());
                ++problems;
            } else if (NamesAnimation(command.name)) {
                const std::string& name = command.Attr("animation");
                if (IsLiteralName(name) && !table.Exists(name)) {
                    std::printf("%s\t%s\tundefined animation '%s'\n", definition.c_str(), here.c_str(),
                                name.c_str());
                    ++problems;
                }
            }
            // Children are visited even when their parent is unknown, so one bad command does not
            // hide problems nested in it.
            Walk(definition, command.children, here);
        }
    }
};

} // namespace

int RunAnimCheck(const CommandArgs& args) {
    if (!args.words.empty()) {
        std::fprintf(stderr, "usage: datatool anim-check [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    StderrReporter reporter;
    zintra::AnimationTable table;
    zintra::AnimationStats stats(table, false, &reporter);
    if (!stats.LoadAll()) {
        std::fprintf(stderr, "datatool: the animation definitions could not be read\n");
        return 1;
    }
    Checker checker{table};
    for (const auto& [name, definition] : table.Definitions()) {
        checker.Walk(name, definition->commands, "");
    }
    return checker.problems == 0 ? 0 : 1;
}

} // namespace datatool
