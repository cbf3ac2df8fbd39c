/*
 * Writes small XML files into a temporary folder, loads them through AnimationStats and checks
 * which definitions reach the AnimationTable. The cases cover include order, counting without
 * defining, include cycles and a file that breaks off; the last test uses the table alone. The
 * table is passed in and outlives the load, so it can be inspected afterwards.
 */
#include "script/AnimationStats.h"
#include "data/ErrorReporter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

TEST(AnimationStats, ReadsIncludesInOrderAndLaterDefinitionsWin) {
    TempFolder folder;
    TempFolder::Write("properties/animations.xml",
                      "<animations><checksum>abc</checksum><include file=\"a.xml\"/>"
                      "<animation name=\"x\"><print message=\"one\"/><print message=\"two\"/></animation>"
                      "<include file=\"b.xml\"/></animations>");
    TempFolder::Write("properties/a.xml",
                      "<animations><animation name=\"x\"><wait-for time=\"1\" if=\"false\" unless=\"u\">"
                      "<print message=\"in\"/></wait-for></animation><include file=\"b.xml\"/></animations>");
    TempFolder::Write("properties/b.xml", "<animations><animation name=\"y\"/></animations>");
    AnimationTable table;
    AnimationStats stats(table, false);
    int steps = 0;
    stats.SetProgressStep([&] { ++steps; });
    ASSERT_TRUE(stats.LoadAll());
    // b.xml is included twice and read twice; a.xml's "x" replaces the first one completely.
    EXPECT_EQ(stats.FilesRead(), (std::vector<std::string>{"animations.xml", "a.xml", "b.xml", "b.xml"}));
    // The progress step is called once per file read, repeats included.
    EXPECT_EQ(steps, 4);
    auto x = table.Find("x");
    ASSERT_TRUE(x);
    // One command, not three: a later definition replaces the earlier one and does not add to it.
    ASSERT_EQ(x->commands.size(), 1u);
    const AnimationCommand& wait = x->commands[0];
    EXPECT_EQ(wait.name, "wait-for");
    // The two conditions are moved into fields of their own as unevaluated text, so they no longer
    // appear among the attributes.
    EXPECT_EQ(wait.ifCondition, "false");
    EXPECT_EQ(wait.unlessCondition, "u");
    EXPECT_FALSE(wait.Has("if"));
    EXPECT_FALSE(wait.Has("unless"));
    EXPECT_EQ(wait.Attr("time"), "1");
    ASSERT_EQ(wait.children.size(), 1u);
    EXPECT_EQ(wait.children[0].Attr("message"), "in");
    EXPECT_TRUE(table.Exists("y"));
}

TEST(AnimationStats, CountsWithoutDefiningAndStopsIncludeCycles) {
    TempFolder folder;
    TempFolder::Write("properties/animations.xml",
                      "<animations><include file=\"loop.xml\"/><animation name=\"a\"/></animations>");
    TempFolder::Write("properties/loop.xml",
                      "<animations><include file=\"loop.xml\"/><include file=\"animations.xml\"/>"
                      "<animation name=\"b\"><print/></animation></animations>");
    AnimationTable table;
    // With true the animations are counted and the table stays untouched.
    AnimationStats counter(table, true);
    counter.LoadAll();
    EXPECT_EQ(counter.AnimationCount(), 2);
    EXPECT_TRUE(table.Definitions().empty());
    // loop.xml includes itself and its includer, and both are skipped. Only cycles are cut, since
    // a plain repeat is read again, as the test above shows.
    EXPECT_EQ(counter.FilesRead().size(), 2u);
}

TEST(AnimationStats, BrokenFileKeepsWhatWasReadAndCommandsOutsideDefinitionsGoNowhere) {
    TempFolder folder;
    TempFolder::Write("properties/animations.xml",
                      "<animations><print message=\"stray\"><x/></print><include file=\"bad.xml\"/>"
                      "<animation name=\"a\"><print/></animation></animations>");
    TempFolder::Write("properties/bad.xml", "<animations><animation name=\"b\"><print>");
    // Swallows the error report so that the test can go on and look at what was kept.
    struct Quiet : ErrorReporter {
        void FatalError(const std::string&) override {}
    } quiet;
    AnimationTable table;
    AnimationStats stats(table, false, &quiet);
    stats.LoadAll();
    // These are "a" and the unfinished "b" from the broken file. The stray print creates no
    // definition.
    EXPECT_EQ(table.Definitions().size(), 2u);
    // Exactly one, so the stray print before it did not slip into "a" either.
    EXPECT_EQ(table.Find("a")->commands.size(), 1u);
}

TEST(AnimationTable, FindOrCreateMakesAnEmptyDefinitionThatThenExists) {
    AnimationTable table;
    EXPECT_FALSE(table.Exists("ghost"));
    // Find must not create the entry, or the call after it would prove nothing.
    EXPECT_FALSE(table.Find("ghost"));
    auto ghost = table.FindOrCreate("ghost");
    EXPECT_TRUE(ghost->commands.empty());
    EXPECT_TRUE(table.Exists("ghost"));
    // The second call returns the same object, so holders of the first pointer share it.
    EXPECT_EQ(table.FindOrCreate("ghost"), ghost);
}

} // namespace
} // namespace zintra
