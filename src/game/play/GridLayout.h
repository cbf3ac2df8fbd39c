#pragma once

#include "game/rules/TileRules.h"

#include <string>
#include <vector>

namespace glimmora {

// A rectangle in grid pixels (origin at the first tile).
struct GridRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const GridRect&) const = default;
};

struct GridPoint {
    int x = 0;
    int y = 0;

    bool operator==(const GridPoint&) const = default;
};

// Which highlight image a tile of the drag line shows.
enum class LineHighlight { Tile, Mark, Cursor };

// One tile of the drag line: its highlight and its number from 1 at the press tile (0 when no
// number is shown).
struct LineTile {
    TilePos tile;
    LineHighlight look = LineHighlight::Cursor;
    int number = 0;

    bool operator==(const LineTile&) const = default;
};

// The geometry of a puzzle grid on the screen: where the board goes, where each clue digit and
// highlight lies. Pure arithmetic so that the grid widgets and their tests share it.
class GridLayout {
public:
    // `offsetX` and `offsetY` are the clue margins of the grid rules for `size`.
    GridLayout(int size, int tileSize, int offsetX, int offsetY)
        : size_(size), tileSize_(tileSize > 0 ? tileSize : 1), offsetX_(offsetX), offsetY_(offsetY) {}

    int Size() const { return size_; }
    int TileSize() const { return tileSize_; }
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    // The widget covers exactly the tile area.
    int Side() const { return size_ * tileSize_; }

    // The board centred vertically with the same margin used on both axes; the play screen later
    // replaces x.
    GridPoint Placement(int screenHeight) const;

    // Top-left of clue `clue` of `count` clues in column `line` (row clues with RowClueDigit);
    // the last clue sits next to the tiles.
    GridPoint ColumnClueDigit(int line, int clue, int count, int cellHeight, int digitWidth,
                              int digitHeight) const;
    GridPoint RowClueDigit(int line, int clue, int count, int cellWidth, int digitWidth,
                           int digitHeight) const;

    // The tinted row and column through `current`, clue margins included, leaving the tile itself.
    std::vector<GridRect> HoverRects(TilePos current) const;

    // The tiles from `press` to `current`, one step at a time (along the column when they share x).
    // `pressed` with its `mode` picks the highlight; the current tile always shows the cursor.
    static std::vector<LineTile> DragLine(TilePos press, TilePos current, bool pressed, ActionMode mode,
                                          bool showNumbers);

    // Top-left of a digit of the given size centred on a tile.
    GridPoint CentredOnTile(TilePos tile, int digitWidth, int digitHeight) const;

private:
    int size_;
    int tileSize_;
    int offsetX_;
    int offsetY_;
};

// How a resolved tile looks, after the tile animation it got ("tile_solid", "init_hole", ...).
enum class TileLook { Untouched, Solid, Hole, InvalidSolid, InvalidHole };
TileLook TileLookOf(const std::string& animation);

// The digit sheet row of a clue number: 0 on the hovered line, 1 normally, 2 once done (a greyed
// number stays grey under the hover).
int ClueDigitRow(bool hovered, bool done);
// The cell of `number` (from 1) in digit sheet row `row`; larger grids use the second block of
// four rows.
int DigitCell(int number, int row, int size, int cellsPerRow);

// Whether the row and column highlights and the drag line show.
bool ShowsOverlay(bool hovering, bool enabled, bool pressed, ActionMode mode);

} // namespace glimmora
