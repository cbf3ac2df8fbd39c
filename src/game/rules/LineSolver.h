#pragma once

#include <cstdint>
#include <vector>

namespace glimmora {

// A tile's state while solving: not known yet, known empty, known filled.
enum class Cell : std::uint8_t { Unknown, Empty, Filled };

using Clue = std::vector<int>;  // run lengths of one line, in order; empty for a line without runs
using Mask = std::vector<bool>; // a solution, row-major: mask[y * width + x]

// The clue of one line of filled / empty tiles.
Clue ClueOfLine(const std::vector<bool>& line);

// Exact line solving: narrows `line` to what every placement of the clue's runs agrees on.
// Returns false when no placement fits what is already known (a contradiction). `line` is only
// changed on success.
bool SolveLine(const Clue& clue, std::vector<Cell>& line);

// How a puzzle went under line-by-line reasoning.
struct LineSolveResult {
    enum class Outcome { Solved, Stuck, Contradiction };
    Outcome outcome = Outcome::Stuck;
    std::vector<Cell> cells; // row-major, as far as line reasoning got
    int steps = 0;           // line solves that fixed at least one tile
    int rounds = 0;          // sweeps over the changed lines until nothing changed
    int difficulty = 0;      // see GridSolver::SolveByLines
};

// The puzzle solver of the generator, the autoplay and the tests: line reasoning to a fixed point, and a
// search on top of it that counts solutions (up to a limit) to prove a puzzle unique.
class GridSolver {
public:
    GridSolver(int width, int height, std::vector<Clue> rowClues, std::vector<Clue> columnClues);
    static GridSolver FromMask(int width, int height, const Mask& mask);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Line solving only, from an empty grid. Rounds go over every row, then every column, whose
    // tiles changed since that line was last solved. difficulty weighs each useful step by how
    // little it gave: a step that fixes k of the line's u unknown tiles adds ceil(u / k), so a
    // puzzle of many small, hard-won deductions scores higher than one of whole-line fills.
    LineSolveResult SolveByLines() const;

    // The number of solutions, counting at most `limit`; -1 when the search gave up after
    // `nodeBudget` guesses without an answer.
    int CountSolutions(int limit = 2, int nodeBudget = 100000) const;

private:
    bool Propagate(std::vector<Cell>& cells, std::vector<bool> rowDirty, std::vector<bool> columnDirty,
                   LineSolveResult* stats) const;
    int Search(std::vector<Cell> cells, int limit, int& nodesLeft) const;

    int width_;
    int height_;
    std::vector<Clue> rowClues_;
    std::vector<Clue> columnClues_;
};

} // namespace glimmora
