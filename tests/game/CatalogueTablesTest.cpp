/*
 * Loads the fixture folder through the real table classes and checks the resulting Catalogue, the
 * text table and the printed output of the datatool program. The fixture class switches the
 * working folder for the tests that read tables in this process, while the command test passes the
 * folder as an argument. Texts and constants live in shared static tables, so the tests that touch
 * them also clear them.
 */
#include "game/rules/CatalogueTables.h"
#include "support/ToolRun.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/Localization.h"
#include "data/TableExpressionHost.h"
#include "game/rules/GameKey.h"
#include "game/rules/MyLocalization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace glimmora {
namespace {

const std::string kDataDir = GLIMMORA_TEST_DIR "/catalogue";

// The tables resolve "properties/..." against the working folder, as the game does with loose data.
class CatalogueTables : public testing::Test {
protected:
    // The old folder must be saved before the switch, since TearDown needs it to get back.
    void SetUp() override {
        ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
        ASSERT_EQ(chdir(kDataDir.c_str()), 0);
    }
    // The working folder belongs to the whole process, so leaving it changed would affect the
    // tests that run afterwards.
    void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

    char saved_[4096] = {};
};

TEST_F(CatalogueTables, LoadTheFixtureAsTheGameDoes) {
    Catalogue catalogue;
    // Each table object below lives only inside its own braces. The later checks therefore rest on
    // what the catalogue itself kept.
    zintra::ErrorList reporter;
    { PuzzleStats puzzles(catalogue, &reporter); }
    { GameStats rules(catalogue, &reporter); }
    {
        // Stands in for the track lookup: one known name gives 17 and the rest -1, which yields
        // the ids {17, -1} for the meadow set.
        SetStats sets(catalogue, &reporter,
                      [](const std::string& name) { return name == "meadow_theme" ? 17 : -1; });
    }
    EXPECT_TRUE(reporter.messages.empty());

    ASSERT_EQ(catalogue.PuzzleSetCount(kGameKey, kStoryMode), 2);
    ASSERT_EQ(catalogue.PuzzleCount(kGameKey, kStoryMode, 0), 2);
    const PuzzleEntry& cup = catalogue.Puzzle(kGameKey, kStoryMode, 0, 0);
    EXPECT_EQ(cup.name, "p_cup");
    EXPECT_EQ(cup.difficulty, 2);
    EXPECT_EQ(cup.steps, 14);
    EXPECT_TRUE(cup.tested);
    // Rows over several lines and doubled spaces read as one row per group of digits.
    EXPECT_EQ(cup.solution, (SolutionGrid{{0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}}));
    // The solution above reads the same with rows and columns swapped, so this grid is the one
    // that shows the outer index is the column.
    EXPECT_EQ(cup.art, (ArtGrid{{-1, 26, 30, -1}, {0, 27, 31, 0}, {1, 28, -1, 1}, {-1, 29, 32, -1}}));
    EXPECT_EQ(catalogue.Puzzle(kGameKey, kStoryMode, 1, 0).Size(), 5);
    EXPECT_EQ(catalogue.Puzzle(kGameKey, kBonusMode, 0, 0).name, "p_bonus");

    ASSERT_EQ(catalogue.SetCount(kGameKey, kStoryMode), 2);
    const SetEntry& meadow = catalogue.Set(kGameKey, kStoryMode, 0);
    EXPECT_EQ(meadow.name, "meadow");
    EXPECT_EQ(meadow.wing, "west");
    EXPECT_EQ(meadow.x, 120);
    EXPECT_EQ(meadow.y, 340);
    EXPECT_EQ(meadow.musicIds, (std::vector<int32_t>{17, -1}));
    EXPECT_EQ(meadow.musicNames, (std::vector<std::string>{"meadow_theme", "meadow_night"}));
    const SetEntry& harbour = catalogue.Set(kGameKey, kStoryMode, 1);
    EXPECT_TRUE(harbour.separate);
    EXPECT_EQ(harbour.background, "harbour_bg");
    EXPECT_EQ(harbour.x, 0);
    EXPECT_EQ(catalogue.Set(kGameKey, kBonusMode, 0).unlock, 2);

    EXPECT_EQ(catalogue.GridRules(4), (GridSizeEntry{64, 48, 3, 1, 2})) << "the later element wins";
    EXPECT_EQ(catalogue.GridRules(5), (GridSizeEntry{80, 70, 4, 2, 4}));
    // A size without an element yields an entry of zeros.
    EXPECT_EQ(catalogue.GridRules(15), GridSizeEntry{});
}

TEST_F(CatalogueTables, LocalizationKeepsTheInfoTextsPerSet) {
    Catalogue catalogue;
    zintra::ErrorList reporter;
    // Start from an empty text table, so that texts left by another test cannot satisfy the
    // checks.
    zintra::Localization::ClearTexts();
    { MyLocalization texts(catalogue, &reporter); }
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(catalogue.PuzzleInfo("meadow", 0), "A cup of tea.");
    EXPECT_EQ(catalogue.PuzzleInfo("meadow", 1), "Two dots,\none line.");
    EXPECT_EQ(catalogue.PuzzleInfo("meadow", 2), "");
    EXPECT_EQ(catalogue.PuzzleInfo("harbour", 0), "Five by five.");
    // The ordinary texts still reach the text table, before and after the sets.
    EXPECT_EQ(zintra::Localization::Text("play_button"), "Play");
    EXPECT_EQ(zintra::Localization::Text("title"), "Glimmora\nSeven");
    EXPECT_EQ(zintra::Localization::Text("farewell"), "Goodbye");
    // The puzzle texts went to the catalogue alone and left no "puzzle" entry here.
    EXPECT_EQ(zintra::Localization::Text("puzzle"), "");
    zintra::Localization::ClearTexts();
}

TEST_F(CatalogueTables, PaletteTakesTheShadesConstant) {
    zintra::TableExpressionHost host;
    // The constants have to be loaded before the palette is read, because the shade count comes
    // from them.
    ASSERT_TRUE(zintra::Constants::Load(host));
    Catalogue catalogue;
    ReadPicturePalette(catalogue, nullptr);
    EXPECT_EQ(catalogue.Palette().shades, 4);
    zintra::Constants::Clear();
}

TEST(CatalogueCommand, PrintsSetsAndGridRules) {
    // Error output is merged in, so an unexpected message breaks the exact comparison below and
    // shows up in the failure.
    ToolRun run = RunShell(BuiltProgram("datatool") + " catalogue --data '" + kDataDir + "' 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Set lines hold mode, set index, name, puzzle count and puzzle sizes: meadow has 2 puzzles,
    // of sizes 4 and 2. The grid rules follow in rising order of size.
    EXPECT_EQ(run.output, "0\t0\tmeadow\t2\t4,2\n"
                          "0\t1\tharbour\t1\t5\n"
                          "1\t0\tlanterns\t1\t3\n"
                          "size=4 hints=3 reward=1 mistakes=2 offset=64,48\n"
                          "size=5 hints=4 reward=2 mistakes=4 offset=80,70\n");
}

} // namespace
} // namespace glimmora
