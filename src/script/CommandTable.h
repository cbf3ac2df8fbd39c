#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zintra {

class AnimationWidget;
struct AnimationCommand;

// What a command asks of the script's run.
enum class ScriptStep {
    GoOn,   // advance past the command (into its children when it has some)
    Block,  // the run ends here
    Jumped, // the position was set by the command: advance without skipping
    Skip,   // skip the command and its children
};

// Runs one command on the script that reached it; no value when the command is not this handler's
// after all (an "add" without the attribute that makes it one of this family's objects).
using ScriptCommand = std::optional<ScriptStep> (*)(AnimationWidget& script, const AnimationCommand& command);

// The script commands by name. The interpreter registers its own families (flow, objects, motion,
// appearance, sound); higher layers add theirs (the controls), so the interpreter never knows the
// widgets they make. One name may have several handlers, tried in the order they were added until
// one takes the command. Tools read the names to check scripts.
class CommandTable {
public:
    void Add(std::string_view name, ScriptCommand handler);
    void Add(std::initializer_list<std::string_view> names, ScriptCommand handler);
    // Names a screen handles in its command hook: known, but run by nobody here.
    void AddHooked(std::initializer_list<std::string_view> names);

    // The step of the first handler that took the command; no value for an unknown name or when
    // no handler took it.
    std::optional<ScriptStep> Run(AnimationWidget& script, const AnimationCommand& command) const;
    bool Knows(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::vector<ScriptCommand>, std::less<>> handlers_;
};

// The interpreter's own commands, without the controls.
const CommandTable& ScriptCommandTable();

} // namespace zintra
