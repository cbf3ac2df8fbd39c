/*
 * Checks how a command table picks a handler for a script command. Stub handlers write their name
 * to a shared list, so the tests can see which ones ran and in what order, beside the step that
 * Run gives back. A second test compares the interpreter's table with the standard one.
 */
#include "script/CommandTable.h"
#include "controls/ControlCommands.h"
#include "data/TableExpressionHost.h"
#include "script/AnimationDefinition.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintra {
namespace {

// Shared by the stub handlers; a test clears it before the part it wants to observe.
std::vector<std::string> calls;

std::optional<ScriptStep> Declines(AnimationWidget&, const AnimationCommand&) {
    calls.push_back("declines");
    return std::nullopt;
}

std::optional<ScriptStep> Blocks(AnimationWidget&, const AnimationCommand&) {
    calls.push_back("blocks");
    return ScriptStep::Block;
}

std::optional<ScriptStep> Skips(AnimationWidget&, const AnimationCommand&) {
    calls.push_back("skips");
    return ScriptStep::Skip;
}

AnimationCommand Named(const std::string& name) {
    AnimationCommand command;
    command.name = name;
    return command;
}

TEST(CommandTable, HandlersOfANameAreTriedInOrderUntilOneTakesTheCommand) {
    CommandTable table;
    table.Add("add", Declines);
    table.Add({"add", "other"}, Blocks);
    // Registered behind Blocks, so it must stay out of the list: Run stops at the first handler
    // that returns a step.
    table.Add("add", Skips);
    table.AddHooked({"screen-only"});
    TableExpressionHost host;
    AnimationTable animations;
    AnimationEnvironment environment(host, animations);
    AnimationWidget script(environment, 0.0f, 0.0f, nullptr, 1.0f);

    calls.clear();
    EXPECT_EQ(table.Run(script, Named("add")), ScriptStep::Block);
    EXPECT_EQ(calls, (std::vector<std::string>{"declines", "blocks"}));

    calls.clear();
    EXPECT_EQ(table.Run(script, Named("unknown")), std::nullopt);
    // A hooked name has no handler to run, so it answers like an unknown one; Knows is what tells
    // the two apart.
    EXPECT_EQ(table.Run(script, Named("screen-only")), std::nullopt);
    EXPECT_TRUE(calls.empty());

    EXPECT_TRUE(table.Knows("screen-only"));
    EXPECT_FALSE(table.Knows("unknown"));
    // The name add has three handlers but is listed once.
    EXPECT_EQ(table.Names(), (std::vector<std::string>{"add", "other", "screen-only"}));
}

TEST(CommandTable, TheInterpreterLeavesTheControlsCommandsToTheControls) {
    for (const char* name : {"add-button", "add-label", "config-button", "config-label", "set-draggable"}) {
        EXPECT_FALSE(ScriptCommandTable().Knows(name)) << name;
        EXPECT_TRUE(StandardCommandTable().Knows(name)) << name;
    }
    for (const std::string& name : ScriptCommandTable().Names()) {
        EXPECT_TRUE(StandardCommandTable().Knows(name)) << name;
    }
}

} // namespace
} // namespace zintra
