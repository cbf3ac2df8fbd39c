// What the drawn board art must get right: sizes, where lines and tiles fall, and digits that
// stay inside their cells.
#include "GridArt.h"

#include <gtest/gtest.h>

using namespace artgen;

namespace {

// Averages the three colour channels and leaves alpha out, so the result lies on the same 0 to 1
// scale as the colours.
float Brightness(Rgba c) {
    return (c.r + c.g + c.b) / 3;
}

} // namespace

TEST(Canvas, BlendsOverWithCoverage) {
    Canvas canvas(2, 1);
    canvas.Blend(0, 0, Hex(0xFF0000), 0.5f);
    // Red at half coverage on an empty pixel gives alpha 0.5 but keeps red at 1.0: the canvas
    // holds straight colour, and a premultiplied one would read 0.5 for both.
    EXPECT_NEAR(canvas.At(0, 0).a, 0.5f, 1e-6);
    EXPECT_NEAR(canvas.At(0, 0).r, 1.0f, 1e-6);
    canvas.Blend(0, 0, Hex(0x0000FF), 1.0f);
    EXPECT_NEAR(canvas.At(0, 0).a, 1.0f, 1e-6);
    EXPECT_NEAR(canvas.At(0, 0).b, 1.0f, 1e-6);
    // Drawing past the edges is clipped, not written out of bounds.
    canvas.FillRect(-10, -10, 30, 30, Hex(0x00FF00));
    canvas.Blend(5, 0, Hex(0x00FF00), 1);
    EXPECT_NEAR(canvas.At(1, 0).g, 1.0f, 1e-6);
}

TEST(Canvas, ArgbPacksStraightAlpha) {
    Canvas canvas(1, 1);
    canvas.Blend(0, 0, Hex(0x336699, 0.5f), 1);
    // Alpha 0.5 becomes 0.5 * 255 = 127.5, rounded up to 0x80, while the colour bytes stay 336699
    // instead of being halved.
    EXPECT_EQ(canvas.Argb()[0], 0x80336699u);
}

TEST(GridArt, BoardsHaveTheirGeometrysSizeAndHeavierFifthLines) {
    for (const BoardGeometry& board : Boards()) {
        SCOPED_TRACE(board.size);
        Canvas canvas = DrawBoard(board);
        ASSERT_EQ(canvas.Width(), board.Width());
        ASSERT_EQ(canvas.Height(), board.Height());
        // The three probes share one pixel row, halfway down tile row 2, so that no horizontal
        // line darkens them. A vertical line is read at the left edge of its tile.
        int middle = board.TileTop(2) + board.tile / 2;
        Rgba tileCentre = canvas.At(board.TileLeft(1) + board.tile / 2, middle);
        Rgba thinLine = canvas.At(board.TileLeft(1), middle);
        Rgba majorLine = canvas.At(board.TileLeft(5), middle);
        EXPECT_FLOAT_EQ(tileCentre.a, 1.0f);
        EXPECT_LT(Brightness(thinLine), Brightness(tileCentre));
        EXPECT_LT(Brightness(majorLine), Brightness(thinLine));
    }
}

TEST(GridArt, TileStatesAreTileSizedCellsThatDiffer) {
    const BoardGeometry& board = *FindBoard(10);
    Canvas tiles = DrawTileStates(board);
    ASSERT_EQ(tiles.Width(), board.tile * kTileStates);
    ASSERT_EQ(tiles.Height(), board.tile);
    // The states lie side by side in one strip, so the centre of state n is at x = n * tile + c.
    int c = board.tile / 2;
    Rgba untouched = tiles.At(c, c);
    Rgba dug = tiles.At(board.tile + c, c);
    Rgba marked = tiles.At(2 * board.tile + c, c);
    Rgba miss = tiles.At(3 * board.tile + c, c);
    // Dug tiles must be darker by a clear margin, 0.3 of the full range, not by a rounding step.
    EXPECT_LT(Brightness(dug), Brightness(untouched) - 0.3f);
    // The mark's cross passes through the centre: teal for a mark, red for a wrong one.
    EXPECT_GT(marked.g, marked.r);
    EXPECT_GT(miss.r, miss.g);
}

TEST(GridArt, HighlightsAreOneTile) {
    for (const BoardGeometry& board : Boards()) {
        for (Highlight kind : {Highlight::Tile, Highlight::Mark, Highlight::Cursor}) {
            Canvas canvas = DrawHighlight(board, kind);
            EXPECT_EQ(canvas.Width(), board.tile);
            EXPECT_EQ(canvas.Height(), board.tile);
        }
    }
}

TEST(GridArt, EveryDigitCellHasInkThatStaysInside) {
    Canvas digits = DrawGridNumbers();
    ASSERT_EQ(digits.Width(), kDigitCell * kDigitColumns);
    ASSERT_EQ(digits.Height(), kDigitCell * kDigitRows);
    for (int row = 0; row < kDigitRows; ++row) {
        for (int col = 0; col < kDigitColumns; ++col) {
            int left = col * kDigitCell;
            int top = row * kDigitCell;
            float ink = 0;
            float edge = 0;
            for (int y = 0; y < kDigitCell; ++y) {
                for (int x = 0; x < kDigitCell; ++x) {
                    float a = digits.At(left + x, top + y).a;
                    ink += a;
                    // The one-pixel border is summed apart from the total; a corner meets two of
                    // the conditions but is added once.
                    if (x == 0 || y == 0 || x == kDigitCell - 1 || y == kDigitCell - 1) {
                        edge += a;
                    }
                }
            }
            // The ink must add up to more than 10 solid pixels, while the whole border together
            // may hold less than 0.05, room for a trace of antialiasing.
            EXPECT_GT(ink, 10) << "number " << col + 1 << " in row " << row << " is missing";
            EXPECT_LT(edge, 0.05f) << "number " << col + 1 << " in row " << row << " touches its cell edge";
        }
    }
}
