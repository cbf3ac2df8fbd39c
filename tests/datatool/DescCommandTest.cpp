/*
 * Checks how descriptor files are listed command by command, first by calling DescribeDescriptor
 * directly and then through the exit codes of the built datatool.
 */
#include "DescCommand.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DataToolDesc, ListsCommandsAndTheError) {
    TempFolder folder;
    TempFolder::Write("fonts/a.txt", "Define Pad 4;\n"
                                     "# a comment line\n"
                                     "LayerSetOffset  Main,(Pad, -1) ;\n"
                                     "Say 'it''s' \"x\";\n"
                                     "Use Pad (Missing, 2);\n"
                                     "Define X (Missing);\n"
                                     "Never;\n");
    std::string out;
    // The result is false, yet out still holds the commands up to and including the failing one.
    EXPECT_FALSE(datatool::DescribeDescriptor("fonts/a.txt", out));
    EXPECT_EQ(out, "Define Pad 4\n"
                   "LayerSetOffset Main (Pad, -1)\n"
                   "Say 'it''s' \"x\"\n"
                   "Use Pad (Missing, 2)\n"
                   "Define X (Missing)\n"
                   "error: Unable to Dereference \"Missing\" on line 6\n");
}

TEST(DataToolDesc, ExitCodes) {
    TempFolder folder;
    TempFolder::Write("data/good.txt", "A 1;");
    // The list is never closed, so the file exists but cannot be parsed.
    TempFolder::Write("data/bad.txt", "A (1;");
    auto run = [](const std::string& arguments) {
        return RunShell(BuiltProgram("datatool") + " desc " + arguments + " 2>&1").exitCode;
    };
    EXPECT_EQ(run("good.txt --data data"), 0);
    EXPECT_EQ(run("bad.txt --data data"), 1);
    EXPECT_EQ(run("missing.txt --data data"), 1);
    EXPECT_EQ(run(""), 2);
}

} // namespace
