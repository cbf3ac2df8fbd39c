/*
 * Solves grids whose rows and columns are described by run lengths. SolveLine extracts everything
 * one line's clue implies, and Propagate repeats that over the changed rows and columns until
 * nothing moves. SolveByLines runs this from an empty grid and reports how far it got.
 * CountSolutions continues from that state, with Search guessing one tile at a time and
 * propagating after each guess. Known tiles are never taken back within a branch; a conflict ends
 * it instead.
 */
#include "game/rules/LineSolver.h"

#include <utility>

namespace glimmora {

Clue ClueOfLine(const std::vector<bool>& line) {
    Clue clue;
    int run = 0;
    for (bool filled : line) {
        if (filled) {
            ++run;
        } else if (run > 0) {
            clue.push_back(run);
            run = 0;
        }
    }
    // A run that touches the end of the line has no empty tile after it to close it, so 0110111
    // gives its final 3 here.
    if (run > 0) {
        clue.push_back(run);
    }
    return clue;
}

// Combines what can stand left of a tile with what can stand right of it, so placements need not
// be listed one by one. For clue {3} on five unknown tiles the run can start at 0, 1 or 2; tile 2
// is covered each time and becomes Filled, while the others stay Unknown.
bool SolveLine(const Clue& clue, std::vector<Cell>& line) {
    const int n = static_cast<int>(line.size());
    const int k = static_cast<int>(clue.size());
    // Runs must be at least one tile long: the backward pass reads entries at i + length and
    // relies on their being finished already.
    for (int length : clue) {
        if (length <= 0) {
            return false;
        }
    }
    // blocked[i]: tiles [0, i) that are known empty, so a run over [a, b) fits iff
    // blocked[b] == blocked[a].
    // Scratch tables kept between calls: the generator solves lines many thousand times.
    static thread_local std::vector<int> blocked, fillCover;
    static thread_local std::vector<char> before, endsRun, after, startsRun, mayBeEmpty;
    static thread_local std::vector<Cell> result;
    blocked.assign(n + 1, 0);
    for (int i = 0; i < n; ++i) {
        blocked[i + 1] = blocked[i] + (line[i] == Cell::Empty ? 1 : 0);
    }
    // The bound is tested first, so blocked is not read past its end.
    auto canFill = [&](int a, int b) { return b <= n && blocked[b] == blocked[a]; };
    auto canEmpty = [&](int i) { return line[i] != Cell::Filled; };

    // Forward: before[j][i] = tiles [0, i) hold runs 0..j-1 and end with an empty tile (or i = 0);
    // endsRun[j][i] = they hold runs 0..j-1 with run j-1 ending exactly at i.
    // Backward: after[j][i] = tiles [i, n) hold runs j..k-1 and start with an empty tile (or i = n);
    // startsRun[j][i] = they hold runs j..k-1 with run j starting exactly at i.
    const int stride = n + 2;
    before.assign((k + 1) * stride, 0);
    endsRun.assign((k + 1) * stride, 0);
    after.assign((k + 2) * stride, 0);
    startsRun.assign((k + 2) * stride, 0);
    auto at = [stride](std::vector<char>& table, int j, int i) -> char& { return table[j * stride + i]; };

    at(before, 0, 0) = 1;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= k; ++j) {
            bool here = at(before, j, i) || at(endsRun, j, i);
            if (i < n && here && canEmpty(i)) {
                at(before, j, i + 1) = 1;
            }
            // A run may start only from a before state, never directly from endsRun. This keeps at
            // least one empty tile between neighbouring runs.
            if (j < k && at(before, j, i) && canFill(i, i + clue[j])) {
                at(endsRun, j + 1, i + clue[j]) = 1;
            }
        }
    }
    at(after, k, n) = 1;
    // Mirror of the forward pass, going right to left because each entry depends on entries
    // further right.
    for (int i = n; i >= 0; --i) {
        for (int j = k; j >= 0; --j) {
            if (i < n && canEmpty(i) && (at(after, j, i + 1) || at(startsRun, j, i + 1))) {
                at(after, j, i) = 1;
            }
            if (j < k && canFill(i, i + clue[j]) && at(after, j + 1, i + clue[j])) {
                at(startsRun, j, i) = 1;
            }
        }
    }
    // No arrangement of all the runs covers the line from tile 0 to the end.
    if (!at(after, 0, 0) && !at(startsRun, 0, 0)) {
        return false;
    }

    mayBeEmpty.assign(n, 0);
    fillCover.assign(n + 1, 0); // difference array of tiles some placement fills
    for (int i = 0; i < n; ++i) {
        if (!canEmpty(i)) {
            continue;
        }
        // Tile i can be empty if, for some split, the first j runs fit to its left and the
        // remaining runs fit to its right.
        for (int j = 0; j <= k && !mayBeEmpty[i]; ++j) {
            if ((at(before, j, i) || at(endsRun, j, i)) && (at(after, j, i + 1) || at(startsRun, j, i + 1))) {
                mayBeEmpty[i] = 1;
            }
        }
    }
    for (int j = 0; j < k; ++j) {
        for (int s = 0; s + clue[j] <= n; ++s) {
            if (at(before, j, s) && canFill(s, s + clue[j]) && at(after, j + 1, s + clue[j])) {
                // Adds 1 to each tile of this placement once the running sum is taken. In the {3}
                // example above, the sums over the five tiles are 1, 2, 3, 2, 1.
                fillCover[s] += 1;
                fillCover[s + clue[j]] -= 1;
            }
        }
    }
    result = line;
    int cover = 0;
    for (int i = 0; i < n; ++i) {
        cover += fillCover[i];
        bool mayBeFilled = cover > 0;
        if (!mayBeFilled && !mayBeEmpty[i]) {
            return false;
        }
        // A tile that could be either keeps its state; only a tile with a single possibility is
        // fixed.
        if (!mayBeFilled) {
            result[i] = Cell::Empty;
        } else if (!mayBeEmpty[i]) {
            result[i] = Cell::Filled;
        }
    }
    line = result;
    return true;
}

GridSolver::GridSolver(int width, int height, std::vector<Clue> rowClues, std::vector<Clue> columnClues)
    : width_(width), height_(height), rowClues_(std::move(rowClues)), columnClues_(std::move(columnClues)) {
    // Lines without a given clue get an empty one, which means no filled tiles; surplus clues are
    // dropped.
    rowClues_.resize(height_);
    columnClues_.resize(width_);
}

GridSolver GridSolver::FromMask(int width, int height, const Mask& mask) {
    std::vector<Clue> rows, columns;
    for (int y = 0; y < height; ++y) {
        std::vector<bool> line(width);
        for (int x = 0; x < width; ++x) {
            line[x] = mask[y * width + x];
        }
        rows.push_back(ClueOfLine(line));
    }
    for (int x = 0; x < width; ++x) {
        std::vector<bool> line(height);
        for (int y = 0; y < height; ++y) {
            line[y] = mask[y * width + x];
        }
        columns.push_back(ClueOfLine(line));
    }
    return GridSolver(width, height, std::move(rows), std::move(columns));
}

// Works on the cells in place, so after a false return they may be partly narrowed and should not
// be used as a result. The dirty flags are private copies and select which lines are looked at
// first.
bool GridSolver::Propagate(std::vector<Cell>& cells, std::vector<bool> rowDirty,
                           std::vector<bool> columnDirty, LineSolveResult* stats) const {
    std::vector<Cell> line;
    bool any = true;
    while (any) {
        any = false;
        if (stats) {
            stats->rounds += 1;
        }
        // Rows first, then columns: each pass sees what the other found.
        for (int pass = 0; pass < 2; ++pass) {
            const bool rows = pass == 0;
            std::vector<bool>& dirty = rows ? rowDirty : columnDirty;
            std::vector<bool>& crossDirty = rows ? columnDirty : rowDirty;
            const int count = rows ? height_ : width_;
            const int length = rows ? width_ : height_;
            for (int index = 0; index < count; ++index) {
                if (!dirty[index]) {
                    continue;
                }
                // One solve takes all that the line can give, so it needs another look only after
                // a crossing line changes one of its tiles.
                dirty[index] = false;
                line.resize(length);
                int unknown = 0;
                for (int i = 0; i < length; ++i) {
                    line[i] = rows ? cells[index * width_ + i] : cells[i * width_ + index];
                    unknown += line[i] == Cell::Unknown ? 1 : 0;
                }
                // Crossing lines may have filled in the last tiles of this one without regard to
                // its clue.
                if (unknown == 0) {
                    // A complete line still has to match its clue.
                    std::vector<bool> filled(length);
                    for (int i = 0; i < length; ++i) {
                        filled[i] = line[i] == Cell::Filled;
                    }
                    if (ClueOfLine(filled) != (rows ? rowClues_[index] : columnClues_[index])) {
                        return false;
                    }
                    continue;
                }
                if (!SolveLine(rows ? rowClues_[index] : columnClues_[index], line)) {
                    return false;
                }
                int fixed = 0;
                for (int i = 0; i < length; ++i) {
                    Cell& target = rows ? cells[index * width_ + i] : cells[i * width_ + index];
                    if (target != line[i]) {
                        target = line[i];
                        // Tile i of a row lies in column i, and the other way round, so that
                        // crossing line must be solved again.
                        crossDirty[i] = true;
                        ++fixed;
                    }
                }
                if (fixed > 0) {
                    any = true;
                    if (stats) {
                        stats->steps += 1;
                        // Integer division rounded up: fixing 4 of 10 unknown tiles adds (10 + 4 -
                        // 1) / 4 = 3.
                        stats->difficulty += (unknown + fixed - 1) / fixed;
                    }
                }
            }
        }
    }
    return true;
}

LineSolveResult GridSolver::SolveByLines() const {
    LineSolveResult result;
    result.cells.assign(width_ * height_, Cell::Unknown);
    if (!Propagate(result.cells, std::vector<bool>(height_, true), std::vector<bool>(width_, true),
                   &result)) {
        result.outcome = LineSolveResult::Outcome::Contradiction;
        return result;
    }
    result.outcome = LineSolveResult::Outcome::Solved;
    // Being stuck does not mean the puzzle has several solutions, only that single lines reveal no
    // more.
    for (Cell cell : result.cells) {
        if (cell == Cell::Unknown) {
            result.outcome = LineSolveResult::Outcome::Stuck;
            break;
        }
    }
    return result;
}

// Expects cells that Propagate has already settled, so a grid without unknown tiles is a valid
// solution and counts as 1. The node counter is shared by the whole recursion; when it runs out,
// -1 travels up and the solutions found so far are discarded.
int GridSolver::Search(std::vector<Cell> cells, int limit, int& nodesLeft) const {
    int first = -1;
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        if (cells[i] == Cell::Unknown) {
            first = i;
            break;
        }
    }
    if (first < 0) {
        return 1;
    }
    int found = 0;
    // The two guesses exclude each other, so no solution is counted twice.
    for (Cell guess : {Cell::Filled, Cell::Empty}) {
        if (--nodesLeft < 0) {
            return -1;
        }
        std::vector<Cell> branch = cells;
        branch[first] = guess;
        std::vector<bool> rowDirty(height_, false), columnDirty(width_, false);
        // Only the two lines through the guessed tile have news. In a grid 5 wide, tile 17 marks
        // row 3 and column 2.
        rowDirty[first / width_] = true;
        columnDirty[first % width_] = true;
        if (!Propagate(branch, std::move(rowDirty), std::move(columnDirty), nullptr)) {
            continue;
        }
        // The branch needs to find only what is still missing: with a limit of 2 and one solution
        // found, it may stop at 1.
        int below = Search(std::move(branch), limit - found, nodesLeft);
        if (below < 0) {
            return -1;
        }
        found += below;
        if (found >= limit) {
            return found;
        }
    }
    return found;
}

// Line reasoning removes no solutions, so searching from its result gives the full count. A grid
// it solves completely returns 1 without spending any of the budget.
int GridSolver::CountSolutions(int limit, int nodeBudget) const {
    LineSolveResult start = SolveByLines();
    if (start.outcome == LineSolveResult::Outcome::Contradiction) {
        return 0;
    }
    return Search(std::move(start.cells), limit, nodeBudget);
}

} // namespace glimmora
