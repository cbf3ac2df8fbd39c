/*
 * Runs the built datatool's anim-run and anim-check commands on animation scripts written to a
 * temporary data folder, and compares exit codes and tab-separated output. Both commands get the
 * same two files, where the main one includes more.xml, so included animations are covered as
 * well.
 */
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

ToolRun RunTool(const std::string& arguments) {
    return RunShell(BuiltProgram("datatool") + " " + arguments + " 2>/dev/null");
}

// The time and message attributes are expressions, which is why anim-run passes wait and n as
// variables. The "broken" animation serves anim-check: its missing animation and its jump are
// faults, while the call with arguments and the load-after are accepted.
const char* const kScripts =
    "<animations><include file=\"more.xml\"/>"
    "<animation name=\"main\"><print message=\"start\"/><wait-for time=\"wait\"/><print message=\"n*2\"/>"
    "<play animation=\"kid\"/><wait-for event=\"animations\"/><print message=\"end\"/></animation>"
    "<animation name=\"forever\"><persist/></animation>"
    "<animation name=\"broken\"><play animation=\"missing\"/><if cond=\"1\"><jump/></if>"
    "<call animation=\"pick(a, b)\"/><load-after animation=\"kid\"/></animation>"
    "</animations>";
const char* const kMore = "<animations><animation name=\"kid\"><wait-for time=\"2\"/><signal "
                          "message=\"bye\"/></animation></animations>";

TEST(DataToolAnimRun, PrintsMessagesSignalsAndTheFinishTick) {
    TempFolder folder;
    TempFolder::Write("data/properties/animations.xml", kScripts);
    TempFolder::Write("data/properties/more.xml", kMore);
    // With wait=3 and n=21 the second message is 21*2 = 42 at tick 3. The kid's wait of 2 uses
    // ticks 3 and 4, so its signal comes at 4 and main ends at 5.
    ToolRun result = RunTool("anim-run main --var wait=3 --var n=21 --data data");
    EXPECT_EQ(result.exitCode, 0);
    // The kid, added during tick 3, already counts down in that tick; its signal goes to main,
    // which passes it up to the top.
    EXPECT_EQ(result.output, "0\tstart\n3\t42\nsignal\t4\tbye\n5\tend\nfinished\t5\n");
    // A persisting animation never finishes, so the tick limit ends the run.
    result = RunTool("anim-run forever --ticks 5 --data data");
    EXPECT_EQ(result.output, "running\n");
    // Exit code 2 stands for bad arguments, 1 for data that cannot be loaded.
    EXPECT_EQ(RunTool("anim-run --data data").exitCode, 2);
    EXPECT_EQ(RunTool("anim-run main --ticks x --data data").exitCode, 2);
    EXPECT_EQ(RunTool("anim-run main --data nowhere").exitCode, 1);
}

TEST(DataToolAnimCheck, ReportsUndefinedAnimationsAndUnknownCommands) {
    TempFolder folder;
    TempFolder::Write("data/properties/animations.xml", kScripts);
    TempFolder::Write("data/properties/more.xml", kMore);
    ToolRun result = RunTool("anim-check --data data");
    EXPECT_EQ(result.exitCode, 1);
    // The second column is the path of command indexes: "1:if/0:jump" is the first command inside
    // the if at index 1.
    EXPECT_EQ(result.output, "broken\t0:play\tundefined animation 'missing'\n"
                             "broken\t1:if/0:jump\tunknown command 'jump'\n");
    // The offset 12 is the length of the opening animations tag, which is put back in front. Keep
    // the two in step when changing kMore.
    TempFolder::Write("data/properties/animations.xml", "<animations>" + std::string(kMore + 12));
    EXPECT_EQ(RunTool("anim-check --data data").exitCode, 0);
}

TEST(DataToolAnimCheck, TheShippedScriptsUseOnlyKnownCommandsAndAnimations) {
    ToolRun result = RunTool("anim-check --data " GLIMMORA_BINARY_DIR "/data");
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

} // namespace
