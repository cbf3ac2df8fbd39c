/*
 * Drives the table readers by hand, one tag or text at a time, and then checks what they left in a
 * Catalogue. The readers carry state from call to call: a set or puzzle tag opens an entry inside
 * the one opened before it, and text goes to whatever is open at that moment. The order of the
 * calls therefore stands for the nesting of the document, and no end tags are sent. Attributes
 * come from MapAttributes, whose small track table supplies the music ids expected here.
 */
#include "game/rules/CatalogueReaders.h"
#include "game/MapAttributes.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

// Mode tags carry no name: the first one in a game fills kStoryMode and the second kBonusMode. Two
// set tags in a row leave an empty set behind, which is why the bonus mode ends with two sets and
// "owl" sits in set 1.
TEST(PuzzleTableReader, FillsModesSetsAndPuzzlesInDocumentOrder) {
    Catalogue catalogue;
    PuzzleTableReader reader(catalogue);
    MapAttributes none;
    reader.OnStartTag("game", MapAttributes(AttrValues{{"name", "glimmora7"}}));
    reader.OnStartTag("mode", none);
    reader.OnStartTag("set", none);
    reader.OnStartTag(
        "puzzle",
        MapAttributes(AttrValues{{"name", "cat"}, {"tested", "true"}, {"steps", "12"}, {"difficulty", "3"}}));
    reader.OnStartTag("grid", none);
    reader.OnText("01 10");
    reader.OnStartTag("grid", none);
    reader.OnText("11"); // a second grid text adds rows
    reader.OnStartTag("art", none);
    reader.OnText("0AAAZZ BABB0x");
    reader.OnStartTag("puzzle", MapAttributes(AttrValues{{"name", "dog"}}));
    reader.OnText("AA"); // picture text straight inside the puzzle
    reader.OnStartTag("mode", none);
    reader.OnStartTag("set", none);
    reader.OnStartTag("set", none);
    reader.OnStartTag("puzzle", MapAttributes(AttrValues{{"name", "owl"}}));

    ASSERT_EQ(catalogue.PuzzleSetCount("glimmora7", kStoryMode), 1);
    ASSERT_EQ(catalogue.PuzzleCount("glimmora7", kStoryMode, 0), 2);
    const PuzzleEntry& cat = catalogue.Puzzle("glimmora7", kStoryMode, 0, 0);
    EXPECT_EQ(cat.name, "cat");
    EXPECT_TRUE(cat.tested);
    EXPECT_EQ(cat.steps, 12);
    EXPECT_EQ(cat.difficulty, 3);
    // Grids are stored by column. The rows 01, 10 and 11 are read downwards, so column 0 is 0,1,1
    // and column 1 is 1,0,1.
    EXPECT_EQ(cat.solution, (SolutionGrid{{0, 1, 1}, {1, 0, 1}}));
    // A letter pair is a base-26 number with A as 0: BA is 1 * 26 + 0 = 26 and ZZ is 25 * 26 + 25
    // = 675. Codes starting with 0, here 0A and 0x, give -1.
    EXPECT_EQ(cat.art, (ArtGrid{{-1, 26}, {0, 27}, {675, -1}}));
    EXPECT_EQ(catalogue.Puzzle("glimmora7", kStoryMode, 0, 1).art, (ArtGrid{{0}}));
    EXPECT_FALSE(catalogue.Puzzle("glimmora7", kStoryMode, 0, 1).tested);
    ASSERT_EQ(catalogue.PuzzleSetCount("glimmora7", kBonusMode), 2);
    EXPECT_EQ(catalogue.PuzzleCount("glimmora7", kBonusMode, 0), 0);
    EXPECT_EQ(catalogue.Puzzle("glimmora7", kBonusMode, 1, 0).name, "owl");
}

TEST(PuzzleTableReader, StrayItemsAreDroppedWithoutHarm) {
    Catalogue catalogue;
    PuzzleTableReader reader(catalogue);
    MapAttributes none;
    // Capture has to start before the first stray text, because the reader reports to standard
    // output.
    testing::internal::CaptureStdout();
    reader.OnText("0110");          // before any puzzle
    reader.OnStartTag("set", none); // before any game or mode
    reader.OnStartTag("puzzle", none);
    reader.OnStartTag("game", MapAttributes(AttrValues{{"name", "g"}}));
    for (int i = 0; i < 3; ++i) {
        reader.OnStartTag("mode", none); // a third mode is outside the game
    }
    // After the third mode this set and puzzle have no place to go, so the text that follows is
    // stray again.
    reader.OnStartTag("set", none);
    reader.OnStartTag("puzzle", none);
    reader.OnText("1");
    std::string out = testing::internal::GetCapturedStdout();
    // Stray text is reported but the dropped tags print nothing. The two messages run together
    // because neither ends in a line break.
    EXPECT_EQ(out, "TextBlock cannot resume, mPuzzle == NULL \n Text: 0110"
                   "TextBlock cannot resume, mPuzzle == NULL \n Text: 1");
    EXPECT_EQ(catalogue.PuzzleSetCount("g", kStoryMode), 0);
    EXPECT_EQ(catalogue.PuzzleSetCount("g", kBonusMode), 0);
}

TEST(SetTableReader, SetsWithDefaultsAndMusic) {
    Catalogue catalogue;
    SetTableReader reader(catalogue);
    MapAttributes none;
    reader.OnStartTag("game", MapAttributes(AttrValues{{"name", "glimmora7"}}));
    reader.OnStartTag("mode", none);
    reader.OnStartTag("set", MapAttributes(AttrValues{{"name", "egypt"},
                                                      {"wing", "east"},
                                                      {"background", "sand"},
                                                      {"x", "120"},
                                                      {"y", "340"},
                                                      {"separate", "true"}}));
    reader.OnStartTag("music", MapAttributes(AttrValues{{"name", "desert"}}));
    // An unknown track still takes a place in both lists, with id -1, so that an id and its name
    // keep the same index.
    reader.OnStartTag("music", MapAttributes(AttrValues{{"name", "nowhere"}}));
    reader.OnStartTag("mode", none);
    reader.OnStartTag("set", MapAttributes(AttrValues{{"name", "extra"}, {"unlock", "3"}}));
    reader.OnStartTag("music", MapAttributes(AttrValues{{"name", "jungle"}}));

    ASSERT_EQ(catalogue.SetCount("glimmora7", kStoryMode), 1);
    const SetEntry& egypt = catalogue.Set("glimmora7", kStoryMode, 0);
    EXPECT_EQ(egypt.name, "egypt");
    EXPECT_EQ(egypt.wing, "east");
    EXPECT_EQ(egypt.background, "sand");
    EXPECT_EQ(egypt.x, 120);
    EXPECT_EQ(egypt.y, 340);
    EXPECT_TRUE(egypt.separate);
    EXPECT_EQ(egypt.musicIds, (std::vector<int32_t>{4, -1}));
    EXPECT_EQ(egypt.musicNames, (std::vector<std::string>{"desert", "nowhere"}));
    const SetEntry& extra = catalogue.Set("glimmora7", kBonusMode, 0);
    EXPECT_EQ(extra.unlock, 3);
    // Attributes missing from the tag come back as zero, false or an empty string.
    EXPECT_EQ(extra.x, 0);
    EXPECT_EQ(extra.y, 0);
    EXPECT_FALSE(extra.separate);
    EXPECT_EQ(extra.background, "");
    EXPECT_EQ(extra.musicIds, (std::vector<int32_t>{9}));
}

TEST(ReadGridRule, LaterElementForASizeWins) {
    Catalogue catalogue;
    ReadGridRule(catalogue, "grid",
                 MapAttributes(AttrValues{{"size", "10"},
                                          {"offset-x", "100"},
                                          {"offset-y", "90"},
                                          {"hints", "6"},
                                          {"hint-reward", "3"},
                                          {"mistakes", "5"}}));
    EXPECT_EQ(catalogue.GridRules(10), (GridSizeEntry{100, 90, 6, 3, 5}));
    ReadGridRule(catalogue, "grid", MapAttributes(AttrValues{{"size", "10"}, {"mistakes", "4"}}));
    // The later element replaces the whole entry and is not merged into it: the offsets and hint
    // values it leaves out drop to 0.
    EXPECT_EQ(catalogue.GridRules(10), (GridSizeEntry{0, 0, 0, 0, 4}));
    ReadGridRule(catalogue, "rules", MapAttributes(AttrValues{{"size", "5"}, {"mistakes", "4"}}));
    // The entries are counted here because looking up size 5 with GridRules would itself add one.
    // A count of 1 shows that the "rules" tag was ignored.
    EXPECT_EQ(catalogue.AllGridRules().size(), 1u);
}

// The returned bool tells the caller who owns the item: true means the reader took it for the
// catalogue, false leaves it to the ordinary text table. The function passed in converts a text
// before it is stored, which the angle brackets make visible.
TEST(PuzzleInfoReader, PuzzleTextsGoToTheirSetAndTheRestToTheTextTable) {
    Catalogue catalogue;
    PuzzleInfoReader reader(catalogue, [](const std::string& text) { return "<" + text + ">"; });
    MapAttributes none;
    EXPECT_FALSE(reader.OnStartTag("title", none));
    EXPECT_FALSE(reader.OnText("Glimmora"));
    EXPECT_TRUE(reader.OnStartTag("set", MapAttributes(AttrValues{{"name", "egypt"}})));
    EXPECT_TRUE(reader.OnStartTag("puzzle", none));
    EXPECT_TRUE(reader.OnText("A cat."));
    EXPECT_TRUE(reader.OnStartTag("puzzle", none));
    EXPECT_TRUE(reader.OnText("A dog."));
    EXPECT_TRUE(reader.OnStartTag("set", MapAttributes(AttrValues{{"name", "peru"}})));
    // A tag other than set or puzzle is refused even after a set was opened, and so is its text;
    // "peru" stays empty.
    EXPECT_FALSE(reader.OnStartTag("greeting", none));
    EXPECT_FALSE(reader.OnText("Hello"));
    EXPECT_EQ(catalogue.PuzzleInfo("egypt", 0), "<A cat.>");
    EXPECT_EQ(catalogue.PuzzleInfo("egypt", 1), "<A dog.>");
    EXPECT_EQ(catalogue.PuzzleInfo("egypt", 2), "");
    EXPECT_EQ(catalogue.PuzzleInfoTexts("peru").size(), 0u);
}

} // namespace
} // namespace glimmora
