/*
 * Runs datatool's catalogue command on the data in the build directory and sorts the output lines
 * by their first characters, so that two counts and the start of the first line can be checked.
 */
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(ShippedCatalogue, ListsTheSeventeenSetsAndTheFourGridRules) {
    ToolRun run =
        RunShell(BuiltProgram("datatool") + " catalogue --data " + GLIMMORA_BINARY_DIR "/data 2>&1");
    EXPECT_EQ(run.exitCode, 0);
    int setLines = 0;
    int ruleLines = 0;
    std::istringstream lines(run.output);
    std::string first;
    for (std::string text; std::getline(lines, text);) {
        if (first.empty()) {
            first = text;
        }
        if (text.rfind("size=", 0) == 0) {
            ++ruleLines;
        } else if (text.size() > 2 && (text[0] == '0' || text[0] == '1') && text[1] == '\t') {
            // Standard error is captured as well, so a line that matches neither pattern is passed
            // over instead of counted.
            ++setLines;
        }
    }
    EXPECT_EQ(setLines, 17);
    EXPECT_EQ(ruleLines, 4);
    EXPECT_EQ(first.rfind("0\t0\t", 0), 0u) << first;
}

} // namespace
