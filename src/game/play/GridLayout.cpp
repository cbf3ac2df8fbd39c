/*
 * Computes the positions, highlights and digit cells of a puzzle grid without drawing anything.
 * Coordinates start at the first tile, so the clue margins lie at negative x and y; Placement
 * alone works in screen pixels. Divisions are on integers, so an odd leftover pixel is dropped
 * when something is centred.
 */
#include "game/play/GridLayout.h"

namespace glimmora {

GridPoint GridLayout::Placement(int screenHeight) const {
    // On a screen 768 high, with a clue margin of 150 and a side of 450, the margin is 84 and the
    // tiles start at y 234.
    int margin = (screenHeight - offsetY_ - Side()) / 2;
    return {offsetX_ + margin, offsetY_ + margin};
}

GridPoint GridLayout::ColumnClueDigit(int line, int clue, int count, int cellHeight, int digitWidth,
                                      int digitHeight) const {
    // Clues count from 0: with 3 clues in cells 20 high and digits 16 high, clue 2 lies at y -18
    // and clue 0 at -58.
    return {(tileSize_ - digitWidth) / 2 + tileSize_ * line,
            (cellHeight - digitHeight) / 2 - (count - clue) * cellHeight};
}

GridPoint GridLayout::RowClueDigit(int line, int clue, int count, int cellWidth, int digitWidth,
                                   int digitHeight) const {
    return {(cellWidth - digitWidth) / 2 - (count - clue) * cellWidth,
            (tileSize_ - digitHeight) / 2 + tileSize_ * line};
}

std::vector<GridRect> GridLayout::HoverRects(TilePos current) const {
    int s = tileSize_;
    int cx = current.x;
    int cy = current.y;
    // These two are added even for the first column or row, since the clue margin still has to be
    // tinted. With tiles of 40, a margin of 100 and the tile (2, 3), the row part runs from x -100
    // to 80, the tile's left edge.
    std::vector<GridRect> rects = {{-offsetX_, s * cy, offsetX_ + s * cx, s},
                                   {s * cx, -offsetY_, s, offsetY_ + s * cy}};
    if (cx + 1 < size_) {
        rects.push_back({s * (cx + 1), s * cy, s * (size_ - cx - 1), s});
    }
    if (cy + 1 < size_) {
        rects.push_back({s * cx, s * (cy + 1), s, s * (size_ - cy - 1)});
    }
    return rects;
}

std::vector<LineTile> GridLayout::DragLine(TilePos press, TilePos current, bool pressed, ActionMode mode,
                                           bool showNumbers) {
    LineHighlight look = LineHighlight::Cursor;
    if (pressed && mode == ActionMode::Reveal) {
        look = LineHighlight::Tile;
    } else if (pressed && mode == ActionMode::Mark) {
        look = LineHighlight::Mark;
    }
    // Along the column when the two share x, else along the row from the press tile.
    bool column = press.x == current.x;
    // The sign gives the direction: from (4, 3) to (1, 3) the step is -1 and four tiles follow,
    // numbered 1 to 4 from the press tile.
    int distance = column ? current.y - press.y : current.x - press.x;
    int step = distance < 0 ? -1 : 1;
    int steps = distance < 0 ? -distance : distance;
    bool numbered = pressed && showNumbers;
    std::vector<LineTile> line;
    for (int n = 0; n <= steps; ++n) {
        TilePos tile = column ? TilePos{press.x, press.y + n * step} : TilePos{press.x + n * step, press.y};
        line.push_back({tile, n == steps ? LineHighlight::Cursor : look, numbered ? n + 1 : 0});
    }
    return line;
}

GridPoint GridLayout::CentredOnTile(TilePos tile, int digitWidth, int digitHeight) const {
    return {tileSize_ * tile.x + (tileSize_ - digitWidth) / 2,
            tileSize_ * tile.y + (tileSize_ - digitHeight) / 2};
}

TileLook TileLookOf(const std::string& animation) {
    if (animation == "tile_solid") {
        return TileLook::Solid;
    }
    if (animation == "tile_hole" || animation == "init_hole") {
        return TileLook::Hole;
    }
    if (animation == "tile_invalid_solid") {
        return TileLook::InvalidSolid;
    }
    if (animation == "tile_invalid_hole") {
        return TileLook::InvalidHole;
    }
    // Any other name, the empty one included, counts as untouched.
    return TileLook::Untouched;
}

int ClueDigitRow(bool hovered, bool done) {
    if (done) {
        return 2;
    }
    return hovered ? 0 : 1;
}

int DigitCell(int number, int row, int size, int cellsPerRow) {
    // Number 3 in row 1 of a size 20 grid, at 10 cells per row, is cell 52. Numbers start at 1; a
    // 0 would land in the row before.
    return (row + (size > 15 ? 4 : 0)) * cellsPerRow + number - 1;
}

bool ShowsOverlay(bool hovering, bool enabled, bool pressed, ActionMode mode) {
    return hovering && enabled && (!pressed || mode != ActionMode::None);
}

} // namespace glimmora
