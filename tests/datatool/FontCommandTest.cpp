/*
 * Measures short texts with a small font descriptor through the datatool font command, checking
 * how size and tags change the metrics and how descriptor errors are reported.
 */
#include "FontCommand.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Layer A has no tag condition, while Wide takes part only when the tag "wide" is given and
// defines nothing but a width for 'a'.
const char* kDescriptor =
    "SetDefaultPointSize 16;\n"
    "CreateLayer A; LayerSetPointSize A 16;\n"
    "LayerSetAscent A 12; LayerSetHeight A 16; LayerSetLineSpacingOffset A 2;\n"
    "LayerSetCharWidths A ('a', 'b'), (5, 6);\n"
    "LayerSetKerningPairs A ('ab'), (-1); LayerSetSpacing A 0.5;\n"
    "CreateLayer Wide; LayerRequireTags Wide ('wide'); LayerSetCharWidths Wide ('a'), (9);\n";

std::pair<int, std::string> RunFontTool(const std::string& arguments) {
    ToolRun run = RunShell(BuiltProgram("datatool") + " font " + arguments + " 2>/dev/null");
    return {run.exitCode, run.output};
}

TEST(DataToolFont, PrintsMetricsForSizeAndTags) {
    TempFolder folder;
    TempFolder::Write("data/fonts/f.txt", kDescriptor);
    // The width is 5 + 6, less 1 for the kerning pair, plus 0.5 spacing between the two letters =
    // 10.5. Line spacing is the height 16 plus the offset 2.
    EXPECT_EQ(RunFontTool("fonts/f.txt ab --data data"),
              (std::pair<int, std::string>{0, "width=10.5 ascent=12 height=16 line-spacing=18\n"}));
    // Half the point size halves every metric.
    EXPECT_EQ(RunFontTool("fonts/f.txt ab --size 8 --data data").second,
              "width=5.25 ascent=6 height=8 line-spacing=9\n");
    // Tags are split at commas and compared without case. Wide's 9 per letter exceeds A's 5,
    // giving 18, while the other metrics still come from A.
    EXPECT_EQ(RunFontTool("fonts/f.txt aa --tags x,WIDE --data data").second,
              "width=18 ascent=12 height=16 line-spacing=18\n");
}

TEST(DataToolFont, DescriptorErrorsFail) {
    TempFolder folder;
    TempFolder::Write("data/bad.txt", "CreateLayer A;\nLayerSetSpacing B 1;");
    EXPECT_EQ(RunFontTool("bad.txt x --data data").first, 1);
    EXPECT_EQ(RunFontTool("missing.txt x --data data").first, 1);
    EXPECT_EQ(RunFontTool("only-one-word").first, 2);
    std::string out;
    datatool::CommandArgs args;
    // The direct call gives access to the error text, which is left in out.
    EXPECT_FALSE(datatool::MeasureWithFont("data/bad.txt", "x", args, out));
    EXPECT_NE(out.find("Undefined Layer on Line 2"), std::string::npos) << out;
}

} // namespace
