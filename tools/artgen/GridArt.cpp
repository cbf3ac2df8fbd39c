/*
 * Paints the images of the puzzle grid: the board, its tile states, highlights and side strip, the
 * small selection grid and the sheet of clue numbers. Positions come from BoardGeometry and its
 * constants, so the art follows the same layout as the code that looks cells up. Each function
 * fills a transparent canvas from back to front and returns it; later shapes cover earlier ones,
 * so the order of the calls matters.
 */
#include "GridArt.h"

#include "DigitStrokes.h"

#include <algorithm>

namespace artgen {

namespace {

// Hex runs at program start, so these colours must not be used from a static initialiser in
// another source file, which could run earlier.
const Rgba kPaper = Hex(0xFFF6E6);
const Rgba kMargin = Hex(0xFBE6C6);
const Rgba kMarginAlt = Hex(0xF6D8AE);
const Rgba kTileArea = Hex(0xF4E3C8);
const Rgba kThinLine = Hex(0xD2B48C);
const Rgba kMajorLine = Hex(0x9C6B3F);
const Rgba kFrame = Hex(0x6B4226);
const Rgba kInk = Hex(0x5A3A22);
const Rgba kOrange = Hex(0xF29E4C);
const Rgba kTeal = Hex(0x2A9D8F);
const Rgba kCoral = Hex(0xD9483B);
const Rgba kGold = Hex(0xF6C445);

// Heavy lines grow with the tile but never go below 2 pixels: a tile of 80 gives 5, a tile of 28
// would give 1.75 and gets 2. The closing line counts as heavy for any board size.
float LineWidth(const BoardGeometry& board, int index) {
    return BoardGeometry::IsMajorLine(index) || index == board.size ? std::max(2.0f, board.tile / 16.0f)
                                                                    : 1.0f;
}

} // namespace

Canvas DrawBoard(const BoardGeometry& board) {
    Canvas canvas(board.Width(), board.Height());
    canvas.RoundRect(0, 0, board.Width(), board.Height(), 14, kPaper);
    // Clue margins, banded per group of five lines so long clue rows stay easy to follow.
    for (int i = 0; i < board.size; ++i) {
        // Integer division groups the lines: 0 to 4 get the first colour, 5 to 9 the second, 10 to
        // 14 the first again.
        Rgba band = (i / 5) % 2 == 0 ? kMargin : kMarginAlt;
        canvas.FillRect(board.TileLeft(i), 4, board.tile, board.offsetY - 4, band);
        canvas.FillRect(4, board.TileTop(i), board.offsetX - 4, board.tile, band);
    }
    // The corner where the margins meet carries a small sun.
    float corner = std::min(board.offsetX, board.offsetY) * 0.5f;
    // Sized by the smaller margin so that it fits in the corner: margins of 72 give a centre at 36
    // and radii of about 15 and 10.
    canvas.Circle(corner, corner, corner * 0.42f, Hex(0xF6C445, 0.55f));
    canvas.Circle(corner, corner, corner * 0.28f, Hex(0xF29E4C, 0.65f));

    canvas.FillRect(board.offsetX, board.offsetY, board.TileArea(), board.TileArea(), kTileArea);
    // One line more than there are tiles, to close the last row and column. Lines are centred on
    // the tile boundary, so the outer half of the closing line falls off the canvas and is
    // clipped.
    for (int i = 0; i <= board.size; ++i) {
        bool major = BoardGeometry::IsMajorLine(i) || i == board.size;
        float w = LineWidth(board, i);
        Rgba colour = major ? kMajorLine : kThinLine;
        float x = board.TileLeft(i);
        float y = board.TileTop(i);
        // Lines run through the margins too, faintly, so clues line up with their tiles.
        canvas.FillRect(x - w * 0.5f, 4, w, board.offsetY - 4, Hex(0xC9A478, major ? 0.8f : 0.45f));
        canvas.FillRect(4, y - w * 0.5f, board.offsetX - 4, w, Hex(0xC9A478, major ? 0.8f : 0.45f));
        // Drawn after the tile area, which would otherwise hide the lines.
        canvas.FillRect(x - w * 0.5f, board.offsetY, w, board.TileArea(), colour);
        canvas.FillRect(board.offsetX, y - w * 0.5f, board.TileArea(), w, colour);
    }
    // The frame comes last, so it covers the bands and line ends that reach the edge.
    canvas.RoundRect(0, 0, board.Width(), board.Height(), 14, kFrame, 3);
    return canvas;
}

Canvas DrawTileStates(const BoardGeometry& board) {
    int t = board.tile;
    // The states lie side by side, with the enum value as the column.
    Canvas canvas(t * kTileStates, t);
    // Leaves a gap around the tile so the board's lines stay visible: 1.5 pixels for a tile of 28,
    // about 3.3 for one of 80.
    float inset = std::max(1.5f, t / 24.0f);
    float radius = t / 8.0f;
    for (int state = 0; state < kTileStates; ++state) {
        float x = state * t + inset;
        float y = inset;
        float s = t - 2 * inset;
        switch (static_cast<TileState>(state)) {
            case TileState::Untouched:
                canvas.RoundRectGradient(x, y, s, s, radius, Hex(0xFFFBF2), Hex(0xF1DCB8));
                canvas.RoundRect(x, y, s, s, radius, Hex(0xC9A478), 1.2f);
                break;
            case TileState::Dug:
                canvas.RoundRectGradient(x, y, s, s, radius, Hex(0x8A5A34), Hex(0x5A3A22));
                // A pale glint near the top left edge.
                canvas.RoundRect(x + s * 0.12f, y + s * 0.1f, s * 0.5f, s * 0.12f, s * 0.06f,
                                 Hex(0xFFFFFF, 0.18f));
                break;
            case TileState::Marked:
            case TileState::Miss: {
                // Both states share the cross; a miss changes the pen colour and adds a ring, so
                // it differs by more than colour.
                bool miss = static_cast<TileState>(state) == TileState::Miss;
                canvas.RoundRect(x, y, s, s, radius, Hex(0xFFF6E6, 0.55f));
                // Half the span of the cross, which thus takes up 60% of the inner tile.
                float a = s * 0.3f;
                float cx = x + s * 0.5f;
                float cy = y + s * 0.5f;
                Rgba pen = miss ? kCoral : kTeal;
                float width = std::max(2.0f, t / 10.0f);
                canvas.Line(cx - a, cy - a, cx + a, cy + a, width, pen);
                canvas.Line(cx - a, cy + a, cx + a, cy - a, width, pen);
                if (miss) {
                    canvas.RoundRect(x, y, s, s, radius, kCoral, std::max(1.5f, t / 20.0f));
                }
                break;
            }
        }
    }
    return canvas;
}

Canvas DrawHighlight(const BoardGeometry& board, Highlight kind) {
    int t = board.tile;
    Canvas canvas(t, t);
    float ring = std::max(2.0f, t / 14.0f);
    switch (kind) {
        case Highlight::Tile:
            // The translucent fill goes first so that the ring on top keeps its full colour.
            canvas.RoundRect(1, 1, t - 2, t - 2, t / 8.0f, Hex(0xF29E4C, 0.45f));
            canvas.RoundRect(1, 1, t - 2, t - 2, t / 8.0f, kOrange, ring);
            break;
        case Highlight::Mark:
            canvas.RoundRect(1, 1, t - 2, t - 2, t / 8.0f, Hex(0x2A9D8F, 0.35f));
            canvas.RoundRect(1, 1, t - 2, t - 2, t / 8.0f, kTeal, ring);
            break;
        case Highlight::Cursor:
            canvas.RoundRect(0.5f, 0.5f, t - 1, t - 1, t / 7.0f, kGold, ring + 1);
            // The white ring starts close to the inner edge of the gold one: with a tile of 28,
            // gold runs from 0.5 to 3.5 and white begins at 3. Neither fills the middle, so the
            // tile under the cursor stays visible.
            canvas.RoundRect(ring + 1, ring + 1, t - 2 * ring - 2, t - 2 * ring - 2, t / 9.0f,
                             Hex(0xFFFFFF, 0.7f), 1);
            break;
    }
    return canvas;
}

Canvas DrawBoardSide(const BoardGeometry& board) {
    // As tall as the board, so the two line up when placed side by side; the coloured strip spans
    // just the tile rows.
    Canvas canvas(kBoardSideWidth, board.Height());
    float w = kBoardSideWidth;
    canvas.RoundRectGradient(4, board.offsetY, w - 8, board.TileArea(), 5, Hex(0xF29E4C), Hex(0xE5654B));
    for (int i = 0; i < board.size; i += 5) {
        // A dot halfway down each group of five rows, hence 2.5 tiles below the group's first row.
        canvas.Circle(w * 0.5f, board.TileTop(i) + 2.5f * board.tile, 3.5f, kPaper);
    }
    return canvas;
}

Canvas DrawSmallGrid(int size) {
    // Computed back from the whole tile size, so area can be below kSmallTileArea when size does
    // not divide it. Size 15 gives 8 * 15 = 120 and a canvas of 126; size 0 leaves the frame
    // alone.
    int area = SmallGridTile(size) * size;
    int full = area + 2 * kSmallGridFrame;
    Canvas canvas(full, full);
    canvas.RoundRect(0, 0, full, full, 4, kFrame);
    canvas.FillRect(kSmallGridFrame, kSmallGridFrame, area, area, kTileArea);
    int tile = SmallGridTile(size);
    // Inner lines only, as the frame already closes the outside.
    for (int i = 1; i < size; ++i) {
        Rgba colour = BoardGeometry::IsMajorLine(i) ? kMajorLine : kThinLine;
        // Centres the line on the boundary, so it covers two neighbouring pixels by half each.
        float at = kSmallGridFrame + i * tile - 0.5f;
        canvas.FillRect(at, kSmallGridFrame, 1, area, colour);
        canvas.FillRect(kSmallGridFrame, at, area, 1, colour);
    }
    return canvas;
}

Canvas DrawGridNumbers() {
    Canvas canvas(kDigitCell * kDigitColumns, kDigitCell * kDigitRows);
    // Looks in row order: the hovered line's clues, normal clues, clues already satisfied, and
    // the count along a drag (drawn over tiles, so it carries an outline).
    const NumberStyle looks[kDigitLooks] = {
        {16, 2.8f, 1.6f, Hex(0xFFFFFF), kOrange},
        {16, 2.6f, 0, kInk, {}},
        {16, 2.2f, 0, Hex(0xB89B7A), {}},
        {15, 2.6f, 1.8f, Hex(0xFFFFFF), kInk},
    };
    // The second pass fills rows 4 to 7, the half that DigitCellIndex picks for sizes above 15.
    for (int large = 0; large < 2; ++large) {
        for (int look = 0; look < kDigitLooks; ++look) {
            NumberStyle style = looks[look];
            if (large == 1) {
                // Boards above 15 tiles have 18-pixel clue cells.
                style.height = 12;
                // The pen shrinks a little less than the height (0.8 against 0.75), which keeps
                // small digits readable.
                style.stroke *= 0.8f;
                style.outline *= 0.8f;
            }
            int row = look + large * kDigitLooks;
            for (int n = 1; n <= kDigitColumns; ++n) {
                // Pen width and outline add to the number's extent; two-digit numbers shrink to
                // keep a pixel clear on every side of the cell.
                NumberStyle fitted = style;
                // The full pen width is counted once, as half of it sticks out on each side of the
                // measured path.
                float pen = fitted.stroke + 2 * fitted.outline;
                float room = kDigitCell - 2 - pen;
                float width = NumberWidth(n, fitted);
                if (width > room) {
                    // Width is proportional to height, so one scaling is enough, and the pen keeps
                    // its size, so room stays valid. For 12 in the first look, the pen is 6, room
                    // is 16 and the width 22.72, so the height drops from 16 to about 11.3.
                    fitted.height *= room / width;
                }
                // Number n sits in column n - 1, as DigitCellIndex expects.
                DrawNumber(canvas, n, (n - 1) * kDigitCell + kDigitCell * 0.5f,
                           row * kDigitCell + kDigitCell * 0.5f, fitted);
            }
        }
    }
    return canvas;
}

} // namespace artgen
