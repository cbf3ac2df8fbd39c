#pragma once

#include <span>

namespace artgen {

// Where the parts of a play board lie, in pixels of its image: the clue margins left of and above
// the tiles, then W x W square tiles. The margins must equal the offsets in game.xml, since the
// grid places its first tile there.
struct BoardGeometry {
    int size = 0;     // tiles per row and column (W)
    int tile = 0;     // tile edge
    int offsetX = 0;  // width of the row clue margin
    int offsetY = 0;  // height of the column clue margin
    int clueCell = 0; // spacing of the clue numbers inside the margins

    int TileArea() const { return size * tile; }
    int Width() const { return offsetX + TileArea(); }
    int Height() const { return offsetY + TileArea(); }
    int TileLeft(int column) const { return offsetX + column * tile; }
    int TileTop(int row) const { return offsetY + row * tile; }
    // How many clue numbers fit side by side in the row margin.
    int RowClueCapacity() const { return clueCell > 0 ? offsetX / clueCell : 0; }
    int ColumnClueCapacity() const { return clueCell > 0 ? offsetY / clueCell : 0; }
    // Grid lines every five tiles are drawn heavier, as on squared paper.
    static bool IsMajorLine(int index) { return index % 5 == 0; }
};

// The boards of every grid size the catalogue uses, smallest first.
std::span<const BoardGeometry> Boards();
// The board of a grid size, or nullptr when the game has no such size.
const BoardGeometry* FindBoard(int size);

// The thumbnails of the puzzle selection: a tile area of this many pixels inside a frame of
// kSmallGridFrame pixels on every side, so that (width - 6) / W is a whole tile size for each W.
inline constexpr int kSmallTileArea = 120;
inline constexpr int kSmallGridFrame = 3;
int SmallGridTile(int size);

// The clue digit table: cells of kDigitCell pixels, numbers 1..kDigitColumns in a row, and four
// looks (hovered line, normal, done, drag count) for boards up to 15 tiles then four for larger.
inline constexpr int kDigitCell = 24;
inline constexpr int kDigitColumns = 25;
inline constexpr int kDigitLooks = 4;
inline constexpr int kDigitRows = 2 * kDigitLooks;
// The cell of number n (1..kDigitColumns) in a look, as the grid looks it up.
int DigitCellIndex(int number, int look, int size);

} // namespace artgen
