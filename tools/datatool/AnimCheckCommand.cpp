#include "AnimCommands.h"
#include "DataOptions.h"

#include "animation/AnimationStats.h"
#include "data/ErrorReporter.h"
#include "pak/PakInterface.h"

#include <cstdio>
#include <set>
#include <string>

namespace datatool {

namespace {

class PrintErrors : public zintra::ErrorReporter {
public:
    void FatalError(const std::string& text) override {
        std::fprintf(stderr, "datatool: %s\n", text.c_str());
    }
};

// Every command name the engine runs: the interpreter's flow commands, the object, motion, sound
// and notice commands, and the commands the screens add through their command hooks.
const std::set<std::string, std::less<>>& KnownCommands() {
    static const std::set<std::string, std::less<>> names = {
        // Flow and variables.
        "wait-for",
        "persist",
        "stop",
        "play",
        "spawn",
        "overlay",
        "call",
        "load-after",
        "play-in",
        "define",
        "define-global",
        "define-in",
        "assign",
        "assign-global",
        "assign-in",
        "undefine",
        "unassign",
        "undefine-global",
        "unassign-global",
        "undefine-in",
        "unassign-in",
        "if",
        "unless",
        "loop",
        "for",
        "break",
        "continue",
        "do",
        "signal",
        "print",
        "breakpoint",
        // Objects and layout.
        "add",
        "add-button",
        "add-label",
        "add-rect",
        "attach",
        "resize",
        "replace",
        "child-image",
        "set-draggable",
        "set-drag-through",
        "config-button",
        "config-label",
        "set-layer",
        "push-layer",
        "pop-layer",
        "put-in-front",
        "put-behind",
        "bring-to-front",
        "bring-to-back",
        "set-depth",
        "remove",
        "remove-children",
        "when-done",
        "show",
        "hide",
        "enable",
        "disable",
        "mouse-visible",
        "check-pixels",
        "use-hand-cursor",
        "merge",
        "get-point",
        "pick",
        "analyze",
        // Motion and appearance.
        "set",
        "change",
        "arc",
        "propel",
        "bind",
        "stop-controller",
        "oscillate",
        "stop-oscillation",
        "stop-oscillations",
        "clamp",
        "stop-clamp",
        "stop-clamps",
        "circle",
        "shear",
        "rotation-axis",
        "set-center",
        "flip",
        "blend",
        "cull",
        "tesselate",
        "tile-texture",
        "shader",
        "set-shader-constant",
        "flash",
        "cycle",
        "cycle-mask",
        "set-frame",
        "fade-to-frame",
        "set-mask-frame",
        "set-mask",
        "mask-rect",
        "recursive",
        "cache",
        // Sound, tracks and notices.
        "sound",
        "stop-sound",
        "stop-sounds",
        "start-soundloop",
        "stop-soundloop",
        "play-track",
        "stop-track",
        "stop-tracks",
        "pause-tracks",
        "resume-tracks",
        "notice-menu",
        // Screen commands.
        "set-bump",
        "set-info",
        "set-column",
        "add-slider",
        "add-checkbox",
        "place-profiles",
        "place-buttons",
        "puzzle-button",
        "create-preview",
        "set-puzzle-images",
        "puzzle-loading-done",
        "add-link",
        "remove-link",
        "clear-tiles",
        "do-tiles",
        "reset-timer",
        "reveal",
        "highlight",
        "swap",
        "set-flash-groups",
    };
    return names;
}

// The commands that name an animation in "animation".
bool NamesAnimation(const std::string& command) {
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
    return !(text[0] >= '0' && text[0] <= '9');
}

struct Checker {
    const zintra::AnimationTable& table;
    int problems = 0;

    void Walk(const std::string& definition, const std::vector<zintra::AnimationCommand>& commands,
              const std::string& path) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const zintra::AnimationCommand& command = commands[i];
            std::string here = path + (path.empty() ? "" : "/") + std::to_string(i) + ":" + command.name;
            if (!KnownCommands().count(command.name)) {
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
    PrintErrors reporter;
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
