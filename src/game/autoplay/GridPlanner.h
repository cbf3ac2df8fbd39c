#pragma once

#include "game/rules/LineSolver.h"
#include "game/rules/TileRules.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace glimmora {

// One straight press, drag and release on the grid: the tool reaches every untouched tile from
// `from` to `to`.
struct GridStroke {
    bool mark = false; // the right button: marks the tiles as empty; otherwise the left button digs
    TilePos from;
    TilePos to;

    bool operator==(const GridStroke&) const = default;
};

// How the autoplay works a puzzle out, the way a person does with the clues and a memory of what
// they have worked out: it goes over the rows, then the columns, solves each line with the line
// solver from what it knows, and stops at the first line that has tiles left to dig. What it knows
// comes from the clues and the tiles the grid shows resolved, never from the solution behind an
// untouched tile. The autoplay's puzzle player owns one per puzzle.
class GridPlanner {
public:
    // The clue runs of the rows (top to bottom) and of the columns (left to right) of a square grid.
    GridPlanner(std::vector<Clue> rows, std::vector<Clue> columns);

    int Size() const { return size_; }
    // What the grid shows now, row-major ([y * size + x]): Filled or Empty for a resolved tile,
    // Unknown for an untouched one. A resolved tile that contradicts what was worked out before
    // (which line reasoning never does) makes the planner give up: see Confused.
    void See(const std::vector<Cell>& shown);

    // The strokes for the next line that has something to dig: one left-button stroke per run of
    // tiles worked out as filled that holds untouched tiles and, with `withMarks`, one right-button
    // stroke per run of worked-out empty tiles still untouched. Empty when no line gives more: the
    // puzzle is solved, or line reasoning is stuck until the grid shows more (a hint).
    std::vector<GridStroke> NextLine(bool withMarks);

    // An untouched tile worked out as empty, the `pick`-th of them (modulo their count): where a
    // deliberate mistake digs. None while no such tile is known.
    std::optional<TilePos> KnownEmptyTile(uint32_t pick) const;
    // Untouched tiles worked out as filled.
    int PendingDigs() const;
    bool Confused() const { return confused_; }

private:
    int LineCount() const { return 2 * size_; }
    TilePos TileOfLine(int line, int i) const;
    std::vector<Cell> LineCells(int line) const;
    // Stores what the line solver found; true when it knew more than before.
    bool StoreLine(int line, const std::vector<Cell>& cells);
    void AddStrokes(int line, Cell kind, std::vector<GridStroke>& strokes) const;

    int size_ = 0;
    std::vector<Clue> rows_;
    std::vector<Clue> columns_;
    std::vector<Cell> known_;     // row-major
    std::vector<bool> untouched_; // row-major, as the grid last showed it
    int nextLine_ = 0;            // rows 0..size-1, then columns size..2*size-1
    bool confused_ = false;
};

} // namespace glimmora
