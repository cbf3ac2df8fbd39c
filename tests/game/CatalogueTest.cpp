#include "game/rules/Catalogue.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

TEST(GridText, SolutionRowsBecomeColumns) {
    struct Case {
        const char* text;
        ColumnGrid columns;
    };
    const Case cases[] = {
        {"0110 1001 1001 0110", {{0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}}},
        // Doubled, leading and trailing spaces make no empty rows.
        {"  10  01 ", {{1, 0}, {0, 1}}},
        {"", {}},
        // Any digit is read; the rules decide what it means.
        {"19 05", {{1, 0}, {9, 5}}},
    };
    for (const Case& c : cases) {
        SolutionGrid grid;
        AppendSolutionText(c.text, grid);
        EXPECT_EQ(grid, c.columns) << c.text;
    }
}

TEST(GridText, SecondTextAppendsRowsToTheSameColumns) {
    SolutionGrid grid;
    AppendSolutionText("01 10", grid);
    AppendSolutionText("11", grid);
    EXPECT_EQ(grid, (ColumnGrid{{0, 1, 1}, {1, 0, 1}}));
}

TEST(GridText, ArtCodesAreLetterPairsOrZeroForNone) {
    struct Case {
        const char* text;
        ColumnGrid columns;
    };
    const Case cases[] = {
        // The leading 0 and the A after it form one code.
        {"0AAAZZ", {{-1}, {0}, {675}}},
        {"AZBA 0x0y", {{25, -1}, {26, -1}}},
        {"00AB", {{-1}, {1}}},
        // Half a code at the end of a row is dropped; a lone 0 is still "no picture".
        {"AAB", {{0}}},
        {"AA0", {{0}, {-1}}},
    };
    for (const Case& c : cases) {
        ArtGrid grid;
        AppendArtText(c.text, grid);
        EXPECT_EQ(grid, c.columns) << c.text;
    }
}

TEST(PicturePalette, CodeGivesCellAndShade) {
    struct Case {
        int code;
        int shades;
        int cell;
        int grey;
    };
    const Case cases[] = {
        {0, 4, 0, 255}, {3, 4, 0, 159}, {5, 4, 1, 223},
        {-1, 4, -1, 0}, {7, 0, 7, 255}, // no "shades" constant: one shade, no division by zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArtCell(c.code, c.shades), c.cell) << c.code;
        EXPECT_EQ(ArtGrey(c.code, c.shades), c.grey) << c.code;
    }
}

TEST(Catalogue, UnknownGridSizeYieldsZeros) {
    Catalogue catalogue;
    catalogue.SetGridRules(10, {20, 30, 6, 3, 5});
    EXPECT_EQ(catalogue.GridRules(10), (GridSizeEntry{20, 30, 6, 3, 5}));
    EXPECT_EQ(catalogue.GridRules(12), GridSizeEntry{});
    EXPECT_EQ(catalogue.AllGridRules().size(), 2u) << "the looked-up size is added";
}

TEST(Catalogue, PuzzleInfoBeyondTheListIsEmpty) {
    Catalogue catalogue;
    catalogue.PuzzleInfoTexts("egypt") = {"first", "second"};
    EXPECT_EQ(catalogue.PuzzleInfo("egypt", 1), "second");
    EXPECT_EQ(catalogue.PuzzleInfo("egypt", 2), "");
    EXPECT_EQ(catalogue.PuzzleInfo("egypt", -1), "");
    EXPECT_EQ(catalogue.PuzzleInfo("peru", 0), "");
}

TEST(Catalogue, CountsAndLookups) {
    Catalogue catalogue;
    Catalogue::PuzzleModes& modes = catalogue.ResetPuzzles("glimmora7");
    modes[kStoryMode].resize(2);
    modes[kStoryMode][1].resize(3);
    modes[kStoryMode][1][2].name = "p3";
    EXPECT_EQ(catalogue.PuzzleSetCount("glimmora7", kStoryMode), 2);
    EXPECT_EQ(catalogue.PuzzleSetCount("glimmora7", kBonusMode), 0);
    EXPECT_EQ(catalogue.PuzzleCount("glimmora7", kStoryMode, 1), 3);
    EXPECT_EQ(catalogue.Puzzle(PuzzleRef{"glimmora7", kStoryMode, 1, 2}).name, "p3");
    EXPECT_EQ(catalogue.PuzzleSetCount("other", kStoryMode), 0);
    // A second table for the same key replaces the first.
    catalogue.ResetPuzzles("glimmora7");
    EXPECT_EQ(catalogue.PuzzleSetCount("glimmora7", kStoryMode), 0);
    EXPECT_EQ(catalogue.SetCount("glimmora7", kStoryMode), 0);
}

} // namespace
} // namespace glimmora
