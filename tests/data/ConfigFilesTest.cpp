// The three configuration tables read from real files through the XML reader.
#include "support/TempFolder.h"

#include "data/ConfigStats.h"
#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/Localization.h"
#include "data/TableExpressionHost.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

// The constants, texts and hot spots are reached through static calls and outlive the objects that
// load them, so the fixture empties all three before and after a test; otherwise an entry from one
// test could satisfy a check in another. The members are constructed before SetUp and destroyed
// after TearDown, so the folder exists for the whole test.
class ConfigFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Constants::Clear();
        Localization::ClearTexts();
        ConfigStats::ClearHotSpots();
    }
    void TearDown() override {
        Constants::Clear();
        Localization::ClearTexts();
        ConfigStats::ClearHotSpots();
    }

    TempFolder folder_;
    ErrorList reporter_;
    TableExpressionHost host_;
};

TEST_F(ConfigFiles, ConstantsWithIncludesAndACycle) {
    // Attributes are taken in name order: tile is 32 before tile_half reads it and gets 32/2 = 16.
    // The second define stands after the include element but still takes effect before sizes.xml
    // is read: tile is 32*2 = 64 by then, which makes board 64*10 = 640.
    TempFolder::Write("properties/constants.xml",
                      "<constants>\n"
                      "  <define tile=\"32\" tile_half=\"tile/2\" title=\"Glimmora\"/>\n"
                      "  <include a=\"sizes.xml\" b=\"colors.xml\"/>\n"
                      "  <define tile=\"tile*2\"/>\n"
                      "</constants>\n");
    // sizes.xml includes a file already listed and the main file itself: each is read once.
    TempFolder::Write(
        "properties/sizes.xml",
        "<c><define board=\"tile*10\"/><include x=\"constants.xml\" y=\"colors.xml\" z=\"late.xml\"/></c>");
    TempFolder::Write("properties/colors.xml",
                      "<c><define tint=\"color(255, 0, 0)\" board=\"board+1\"/></c>");
    // Listed by sizes.xml, so it queues behind colors.xml, which the main file had already listed;
    // last therefore copies board after the +1.
    TempFolder::Write("properties/late.xml", "<c><define last=\"board\"/></c>");
    EXPECT_TRUE(Constants::Load(host_, &reporter_));
    EXPECT_TRUE(reporter_.messages.empty());
    EXPECT_EQ(Constants::Lookup("tile_half").ToInt(), 16);
    EXPECT_EQ(Constants::Lookup("tile").ToInt(), 64);   // redefined after the include element
    EXPECT_EQ(Constants::Lookup("board").ToInt(), 641); // sizes (640) then colors (+1)
    EXPECT_EQ(Constants::Lookup("last").ToInt(), 641);  // late.xml came after colors.xml
    EXPECT_EQ(Constants::Lookup("title").ToString(), "Glimmora");
    EXPECT_EQ(Constants::Lookup("tint").ToString(), "255,0,0,255");
    // Expressions elsewhere read the table through "constant".
    VariableMap variables;
    ExpressionContext context(variables, host_);
    // The variable map is empty, so the 16 in 16 + 1 comes from the constants table.
    EXPECT_EQ(context.Evaluate("constant(tile_half) + 1").ToInt(), 17);
}

TEST_F(ConfigFiles, MissingConstantsFileReadsNothing) {
    // No constants.xml was written, so Load answers false and the table stays as SetUp left it.
    EXPECT_FALSE(Constants::Load(host_, &reporter_));
    EXPECT_TRUE(Constants::Table().empty());
}

TEST_F(ConfigFiles, LocalizationFile) {
    // A pair makes two entries, tag_title and tag_text; an id makes one; another element uses its
    // own name as the key and its text, with runs of blanks and line breaks reduced to one space,
    // as the value.
    TempFolder::Write("properties/localization.xml",
                      "<localization>\n"
                      "  <pair tag=\"quit\" title=\"Quit?\" text=\"Really[br]quit?\"/>\n"
                      "  <id tag=\"ok\" value=\"OK\"/>\n"
                      "  <paused>  Game\n   Paused  </paused>\n"
                      "  <empty></empty>\n"
                      "</localization>\n");
    Localization table(&reporter_);
    EXPECT_TRUE(table.LoadPropertyXml("localization.xml"));
    EXPECT_EQ(Localization::Text("quit_title"), "Quit?");
    EXPECT_EQ(Localization::Text("quit_text"), "Really\nquit?");
    EXPECT_EQ(Localization::Text("ok"), "OK");
    EXPECT_EQ(Localization::Text("paused"), "Game Paused");
    // The map itself is asked, because Text also returns an empty string for a key that does not
    // exist.
    EXPECT_EQ(Localization::Texts().count("empty"), 0u);
}

TEST_F(ConfigFiles, ConfigFileWithExpressionAttributes) {
    TempFolder::Write("properties/config.xml", "<config version=\"2+1\">\n"
                                               "  <title name=\"Glimmora 7\"/>\n"
                                               "  <cursor name=\"IMAGE_HAND\" x=\"4*2\" y=\"0.5x/64\"/>\n"
                                               "</config>\n");
    // Gives the folder content, so the wipe triggered by version 2+1 = 3 against the stored 2 has
    // something to delete.
    TempFolder::Write("appdata/settings.xml", "<settings/>");
    ConfigTarget target;
    target.dataVersion = 2;
    target.applicationDataFolder = (folder_.Path() / "appdata").string() + "/";
    EXPECT_TRUE(ConfigStats::Load(target, &reporter_));
    EXPECT_EQ(target.dataVersion, 3);
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "appdata"));
    EXPECT_EQ(target.windowTitle, "Glimmora 7");
    // ASSERT ends the test here if the entry is absent; the lines below would otherwise
    // dereference an empty optional.
    ASSERT_TRUE(ConfigStats::HotSpot("IMAGE_HAND").has_value());
    EXPECT_EQ(ConfigStats::HotSpot("IMAGE_HAND")->x, 8);
    EXPECT_EQ(ConfigStats::HotSpot("IMAGE_HAND")->y, 8); // 0.5 x 1024 / 64
}

} // namespace
} // namespace zintra
