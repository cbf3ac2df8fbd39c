/*
 * Maps each command name to a list of handlers and runs a command by offering it to them in turn
 * until one returns a step. Registration fills the lists; lookup and running leave them unchanged.
 * The built-in table is filled once, on first use, and is read-only from then on.
 */
#include "script/CommandTable.h"

#include "script/AnimationDefinition.h"
#include "script/AnimationWidget.h"

namespace zintra {

void CommandTable::Add(std::string_view name, ScriptCommand handler) {
    handlers_[std::string(name)].push_back(handler);
}

void CommandTable::Add(std::initializer_list<std::string_view> names, ScriptCommand handler) {
    for (std::string_view name : names) {
        Add(name, handler);
    }
}

void CommandTable::AddHooked(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        // Indexing creates an empty list for a new name, so Knows finds it while Run has no
        // handler to call; an existing list keeps its handlers.
        handlers_[std::string(name)];
    }
}

std::optional<ScriptStep> CommandTable::Run(AnimationWidget& script, const AnimationCommand& command) const {
    auto found = handlers_.find(command.name);
    if (found == handlers_.end()) {
        return std::nullopt;
    }
    for (ScriptCommand handler : found->second) {
        if (std::optional<ScriptStep> step = handler(script, command)) {
            return step;
        }
    }
    return std::nullopt;
}

bool CommandTable::Knows(std::string_view name) const {
    return handlers_.find(name) != handlers_.end();
}

std::vector<std::string> CommandTable::Names() const {
    std::vector<std::string> names;
    names.reserve(handlers_.size());
    for (const auto& entry : handlers_) {
        names.push_back(entry.first);
    }
    return names;
}

const CommandTable& ScriptCommandTable() {
    static const CommandTable table = [] {
        CommandTable commands;
        AnimationWidget::AddBuiltInCommands(commands);
        return commands;
    }();
    return table;
}

} // namespace zintra
