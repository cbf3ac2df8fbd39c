/*
 * Checks the arithmetic that places a puzzle grid, its clues, its hover tint and its drag line on
 * the screen, along with the choice of digit cells and tile looks. Nothing is drawn: each call
 * takes plain numbers or flags and returns points, rectangles, tiles or indexes. Clue digits and
 * hover rectangles are measured from the top-left corner of the tiles, so whatever lies in the
 * margins has negative coordinates.
 */
#include "game/play/GridLayout.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

// The margin is half of what the height leaves after the top offset and the tiles. It is added to
// both coordinates, so x depends on the screen height too and no width is passed.
TEST(GridLayout, PlacementUsesOneMarginFromTheScreenHeight) {
    struct Case {
        int size, tileSize, offsetX, offsetY, screenHeight;
        GridPoint expected;
    };
    const Case cases[] = {
        {10, 40, 120, 110, 768, {120 + 129, 110 + 129}}, // (768 - 110 - 400) / 2 = 129
        {15, 30, 150, 140, 768, {150 + 89, 140 + 89}},   // (768 - 140 - 450) / 2 = 89
        {20, 25, 160, 150, 600, {160 - 25, 150 - 25}},   // a grid taller than the room: margin -25
    };
    for (const Case& c : cases) {
        GridLayout layout(c.size, c.tileSize, c.offsetX, c.offsetY);
        EXPECT_EQ(layout.Placement(c.screenHeight), c.expected) << "size " << c.size;
        EXPECT_EQ(layout.Side(), c.size * c.tileSize);
    }
}

TEST(GridLayout, CluesStackAwayFromTheTilesWithTheLastOneNearest) {
    // A digit is centred in its cell and then pushed out by the clues from it to the tiles. For
    // clue 0 of 3 in column 2, x is (40 - 16) / 2 + 2 * 40 = 92 and y is (20 - 18) / 2 - 3 * 20 =
    // -59.
    GridLayout layout(10, 40, 120, 110);
    // Three clues in column 2, cells 20 high, digits 16 x 18.
    EXPECT_EQ(layout.ColumnClueDigit(2, 0, 3, 20, 16, 18), (GridPoint{12 + 80, 1 - 60}));
    EXPECT_EQ(layout.ColumnClueDigit(2, 2, 3, 20, 16, 18), (GridPoint{12 + 80, 1 - 20}));
    // Two clues in row 4, cells 24 wide.
    EXPECT_EQ(layout.RowClueDigit(4, 0, 2, 24, 16, 18), (GridPoint{4 - 48, 11 + 160}));
    EXPECT_EQ(layout.RowClueDigit(4, 1, 2, 24, 16, 18), (GridPoint{4 - 24, 11 + 160}));
}

TEST(GridLayout, HoverTintsRowAndColumnWithMarginsButNotTheTile) {
    // Rectangles are x, y, width, height, in the order left, above, right, below. With 10 tiles of
    // 40 the side is 400, which leaves 360 beyond the first tile.
    GridLayout layout(10, 40, 120, 110);
    // Top-left tile: the row to its left is only the margin, the column above only the margin.
    EXPECT_EQ(
        layout.HoverRects({0, 0}),
        (std::vector<GridRect>{{-120, 0, 120, 40}, {0, -110, 40, 110}, {40, 0, 360, 40}, {0, 40, 40, 360}}));
    // Bottom-right tile: nothing beyond it.
    EXPECT_EQ(layout.HoverRects({9, 9}),
              (std::vector<GridRect>{{-120, 360, 120 + 360, 40}, {360, -110, 40, 110 + 360}}));
}

TEST(GridLayout, DragLineWalksFromPressToCurrentTile) {
    // Both ends belong to the line, and the order runs from the press even when the coordinate
    // falls. The last tile gets the cursor look, whatever the mode.
    auto line = GridLayout::DragLine({2, 5}, {2, 1}, true, ActionMode::Reveal, true);
    std::vector<LineTile> expected = {{{2, 5}, LineHighlight::Tile, 1},
                                      {{2, 4}, LineHighlight::Tile, 2},
                                      {{2, 3}, LineHighlight::Tile, 3},
                                      {{2, 2}, LineHighlight::Tile, 4},
                                      {{2, 1}, LineHighlight::Cursor, 5}};
    EXPECT_EQ(line, expected);

    // This line runs along the other axis with numbers switched off, which is stored as 0.
    line = GridLayout::DragLine({1, 3}, {3, 3}, true, ActionMode::Mark, false);
    expected = {{{1, 3}, LineHighlight::Mark, 0},
                {{2, 3}, LineHighlight::Mark, 0},
                {{3, 3}, LineHighlight::Cursor, 0}};
    EXPECT_EQ(line, expected);
}

TEST(GridLayout, DragLineLooks) {
    struct Case {
        bool pressed;
        ActionMode mode;
        bool showNumbers;
        LineHighlight look;
        int firstNumber;
    };
    const Case cases[] = {
        {true, ActionMode::Reveal, true, LineHighlight::Tile, 1},
        {true, ActionMode::Mark, true, LineHighlight::Mark, 1},
        {true, ActionMode::None, true, LineHighlight::Cursor, 1},
        {false, ActionMode::Reveal, true, LineHighlight::Cursor, 0}, // hovering: no numbers
        {true, ActionMode::Reveal, false, LineHighlight::Tile, 0},
    };
    // Two tiles are enough: the first shows the look chosen from press and mode, the second the
    // fixed cursor look.
    for (const Case& c : cases) {
        auto line = GridLayout::DragLine({0, 0}, {0, 1}, c.pressed, c.mode, c.showNumbers);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line[0].look, c.look);
        EXPECT_EQ(line[0].number, c.firstNumber);
        EXPECT_EQ(line[1].look, LineHighlight::Cursor);
    }
    // A single tile is the current tile.
    auto single = GridLayout::DragLine({4, 4}, {4, 4}, true, ActionMode::Reveal, true);
    EXPECT_EQ(single, (std::vector<LineTile>{{{4, 4}, LineHighlight::Cursor, 1}}));
}

// Both of the first two flags must be true. A press hides the overlay only when no action mode
// goes with it.
TEST(GridLayout, OverlayShowsWhileHoveringEnabledAndNotIdlyPressed) {
    EXPECT_TRUE(ShowsOverlay(true, true, false, ActionMode::None));
    EXPECT_TRUE(ShowsOverlay(true, true, true, ActionMode::Mark));
    EXPECT_FALSE(ShowsOverlay(true, true, true, ActionMode::None)); // a cancelled drag
    EXPECT_FALSE(ShowsOverlay(false, true, false, ActionMode::None));
    EXPECT_FALSE(ShowsOverlay(true, false, false, ActionMode::None));
}

// The cell is row * 25 + number - 1, and sizes above 15 add four rows. Number 4 in row 1 gives 25
// + 3 = 28 on a small grid and 100 + 28 = 128 at size 20.
TEST(GridLayout, DigitCellsPickTheRowByRoleAndGridSize) {
    struct Case {
        int number;
        bool hovered;
        bool done;
        int size;
        int cell;
    };
    const Case cases[] = {
        {1, false, false, 10, 25},  // normal: row 1
        {3, true, false, 10, 2},    // hovered line: row 0
        {3, true, true, 10, 52},    // done stays grey under the hover
        {12, false, true, 15, 61},  // 15 still uses the large digits
        {4, false, false, 20, 128}, // larger grids: rows 4-7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigitCell(c.number, ClueDigitRow(c.hovered, c.done), c.size, 25), c.cell) << c.number;
    }
    EXPECT_EQ(DigitCell(5, 3, 10, 25), 79); // drag count
    EXPECT_EQ(DigitCell(5, 3, 20, 25), 179);
    GridLayout layout(10, 40, 0, 0);
    // Half of the spare room on each axis: (40 - 16) / 2 = 12 and (40 - 18) / 2 = 11.
    EXPECT_EQ(layout.CentredOnTile({2, 1}, 16, 18), (GridPoint{80 + 12, 40 + 11}));
}

TEST(GridLayout, TileLooksFollowTheirAnimation) {
    EXPECT_EQ(TileLookOf("tile_solid"), TileLook::Solid);
    EXPECT_EQ(TileLookOf("tile_hole"), TileLook::Hole);
    // Two animations share the hole look, so a look cannot be turned back into one animation name.
    EXPECT_EQ(TileLookOf("init_hole"), TileLook::Hole);
    EXPECT_EQ(TileLookOf("tile_invalid_solid"), TileLook::InvalidSolid);
    EXPECT_EQ(TileLookOf("tile_invalid_hole"), TileLook::InvalidHole);
    EXPECT_EQ(TileLookOf("fade_tile"), TileLook::Untouched);
}

} // namespace
} // namespace glimmora
