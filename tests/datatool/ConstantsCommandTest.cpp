/*
 * Runs the built datatool's constants and expr commands and compares their output, one line per
 * value with its type and text divided by tabs.
 */
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

ToolRun RunDataTool(const std::string& arguments) {
    return RunShell(BuiltProgram("datatool") + " " + arguments + " 2>/dev/null");
}

TEST(DataToolConstants, PrintsTheTableInNameOrder) {
    TempFolder folder;
    // The included file uses tile from the including one: 32*2 = 64 is over 50, so big is true.
    // The output is sorted by name, not by order of definition, and a color given three parts gets
    // 255 as its fourth.
    TempFolder::Write("data/properties/constants.xml",
                      "<constants><define speed=\"1.5\" tile=\"32\" tint=\"color(1,2,3)\"/>"
                      "<include file=\"more.xml\"/></constants>");
    TempFolder::Write("data/properties/more.xml",
                      "<c><define big=\"tile*2 > 50\" name=\"Glimmora\" half=\"0.5x\"/></c>");
    ToolRun result = RunDataTool("constants --data data");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "big\tbool\ttrue\n"
                             "half\treal\t512\n"
                             "name\tstring\tGlimmora\n"
                             "speed\treal\t1.5\n"
                             "tile\tint\t32\n"
                             "tint\tcolor\t1,2,3,255\n");
}

TEST(DataToolConstants, MissingFileFails) {
    TempFolder folder;
    // Creates the data folder, so that only the constants file is missing.
    TempFolder::Write("data/readme.txt", "");
    EXPECT_EQ(RunDataTool("constants --data data").exitCode, 1);
    // A stray argument gives 2, unlike the 1 for missing data.
    EXPECT_EQ(RunDataTool("constants extra").exitCode, 2);
}

TEST(DataToolExprBinary, PrintsOneLine) {
    TempFolder folder;
    // The single quotes keep the shell from expanding the asterisk.
    ToolRun result = RunDataTool("expr 'a*2' a=21");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "int\t42\n");
}

} // namespace
