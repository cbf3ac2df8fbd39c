/*
 * Pins down the line and grid solver by known answers, from one line up to whole grids. Text
 * patterns are turned into cells or masks; a line is solved in place and compared as text, while a
 * grid gets its clues from a mask and is then solved from those clues alone. SolveByLines and
 * CountSolutions are checked against each other: a grid solved by lines must have exactly one
 * solution, while a stuck one may have one or several. The last test replaces hand-made answers
 * with a full count over small grids.
 */
#include "game/rules/LineSolver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace glimmora;

namespace {

// "#" filled, "." empty, "?" unknown.
std::vector<Cell> ParseLine(const std::string& text) {
    std::vector<Cell> line;
    for (char c : text) {
        // Whatever is neither '#' nor '.' becomes Unknown, so a mistyped pattern is not reported
        // here.
        line.push_back(c == '#' ? Cell::Filled : c == '.' ? Cell::Empty : Cell::Unknown);
    }
    return line;
}

std::string FormatLine(const std::vector<Cell>& line) {
    std::string text;
    for (Cell cell : line) {
        text += cell == Cell::Filled ? '#' : cell == Cell::Empty ? '.' : '?';
    }
    return text;
}

// Joins the rows into one row-major list, so tile (x, y) of a grid of width w lands at y * w + x.
// The width is not kept; callers pass it to FromMask and must write rows of equal length.
Mask ParseMask(const std::vector<std::string>& rows) {
    Mask mask;
    for (const std::string& row : rows) {
        for (char c : row) {
            mask.push_back(c == '#');
        }
    }
    return mask;
}

} // namespace

TEST(LineSolver, ClueOfLineCountsRuns) {
    EXPECT_EQ(ClueOfLine({}), Clue{});
    // A line without filled tiles has a clue with no numbers at all, not a single 0.
    EXPECT_EQ(ClueOfLine({false, false}), Clue{});
    EXPECT_EQ(ClueOfLine({true, true, false, true}), (Clue{2, 1}));
    EXPECT_EQ(ClueOfLine({false, true, true, true}), Clue{3});
}

TEST(LineSolver, SolvesLinesExactly) {
    struct Case {
        Clue clue;
        const char* before;
        const char* after; // nullptr: contradiction
    };
    const Case cases[] = {
        {{}, "?????", "....."},
        {{5}, "?????", "#####"},
        {{3}, "?????", "??#??"},
        {{2, 2}, "?????", "##.##"},
        {{4}, "??????", "??##??"},
        {{1, 1}, "?????", "?????"},
        {{1}, "??#??", "..#.."},
        {{2}, "?#???", "?#?.."},
        {{3, 1}, "???????", "??#????"},
        {{1, 3}, "?????#?", "????##?"},
        // A known empty tile splits the line: the run of 3 cannot start before it.
        {{3}, "?.????", "..?##?"},
        {{2, 1}, "#?.#?", "##.#."},
        {{3}, "#?.??", nullptr},
        {{1, 1}, "###", nullptr},
        {{2}, "#.#", nullptr},
        {{4}, "???", nullptr},
        {{}, "?#?", nullptr},
        {{1, 1, 1}, "?????", "#.#.#"},
    };
    for (const Case& c : cases) {
        // SolveLine writes its findings into the line it is given, so every case parses a new one.
        std::vector<Cell> line = ParseLine(c.before);
        bool ok = SolveLine(c.clue, line);
        if (c.after == nullptr) {
            EXPECT_FALSE(ok) << c.before;
            EXPECT_EQ(FormatLine(line), c.before) << "a failed solve leaves the line alone";
        } else {
            ASSERT_TRUE(ok) << c.before;
            EXPECT_EQ(FormatLine(line), c.after) << c.before;
        }
    }
}

TEST(GridSolver, SolvesUniqueLinePuzzle) {
    const Mask heart = ParseMask({
        ".#.#.",
        "#####",
        "#####",
        ".###.",
        "..#..",
    });
    GridSolver solver = GridSolver::FromMask(5, 5, heart);
    LineSolveResult result = solver.SolveByLines();
    ASSERT_EQ(result.outcome, LineSolveResult::Outcome::Solved);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(result.cells[i], heart[i] ? Cell::Filled : Cell::Empty) << i;
    }
    EXPECT_GT(result.steps, 0);
    EXPECT_GE(result.difficulty, result.steps);
    EXPECT_EQ(solver.CountSolutions(), 1);
}

TEST(GridSolver, AmbiguousPuzzleHasTwoSolutions) {
    // Two diagonals give the same clues: one in every line.
    GridSolver solver = GridSolver::FromMask(2, 2, ParseMask({"#.", ".#"}));
    EXPECT_EQ(solver.SolveByLines().outcome, LineSolveResult::Outcome::Stuck);
    EXPECT_EQ(solver.CountSolutions(), 2);
    // The argument caps the count: with a limit of 1 the search reports 1 although two solutions
    // exist.
    EXPECT_EQ(solver.CountSolutions(1), 1);

    // A checkerboard and its shifted twin share every clue.
    GridSolver board = GridSolver::FromMask(4, 4, ParseMask({"#.#.", ".#.#", "#.#.", ".#.#"}));
    EXPECT_EQ(board.SolveByLines().outcome, LineSolveResult::Outcome::Stuck);
    EXPECT_EQ(board.CountSolutions(), 2);
}

TEST(GridSolver, UniqueButNeedsGuessing) {
    // One solution, but line reasoning alone stops short of it.
    GridSolver solver = GridSolver::FromMask(5, 5,
                                             ParseMask({
                                                 "###..",
                                                 "..###",
                                                 "...##",
                                                 "...##",
                                                 "###..",
                                             }));
    EXPECT_EQ(solver.SolveByLines().outcome, LineSolveResult::Outcome::Stuck);
    EXPECT_EQ(solver.CountSolutions(), 1);
}

// The arguments are width, height, row clues and column clues. The single row's {2} fills both
// tiles while the two empty column clues clear them, so the conflict shows only when rows and
// columns are combined.
TEST(GridSolver, ImpossibleCluesHaveNoSolution) {
    // Rows want 2 filled tiles, columns want none.
    GridSolver solver(2, 1, {{2}}, {{}, {}});
    EXPECT_EQ(solver.SolveByLines().outcome, LineSolveResult::Outcome::Contradiction);
    EXPECT_EQ(solver.CountSolutions(), 0);
}

TEST(GridSolver, EmptyAndFullGridsAreLineSolvable) {
    for (bool filled : {false, true}) {
        GridSolver solver = GridSolver::FromMask(4, 3, Mask(12, filled));
        EXPECT_EQ(solver.SolveByLines().outcome, LineSolveResult::Outcome::Solved);
    }
}

TEST(GridSolver, CountMatchesBruteForceOnSmallGrids) {
    // Every answer of the solver checked against trying all 2^12 grids of 4 x 3 tiles.
    const int width = 4, height = 3, tiles = width * height;
    // Lists the clues of the rows first, then those of the columns. The fixed order lets two grids
    // be compared with a plain ==.
    auto cluesOf = [&](const Mask& mask) {
        std::vector<Clue> clues;
        for (int y = 0; y < height; ++y) {
            std::vector<bool> line(width);
            for (int x = 0; x < width; ++x) {
                line[x] = mask[y * width + x];
            }
            clues.push_back(ClueOfLine(line));
        }
        for (int x = 0; x < width; ++x) {
            std::vector<bool> line(height);
            for (int y = 0; y < height; ++y) {
                line[y] = mask[y * width + x];
            }
            clues.push_back(ClueOfLine(line));
        }
        return clues;
    };
    std::vector<std::vector<Clue>> allClues;
    for (int bits = 0; bits < (1 << tiles); ++bits) {
        Mask other(tiles);
        for (int i = 0; i < tiles; ++i) {
            other[i] = (bits >> i) & 1;
        }
        allClues.push_back(cluesOf(other));
    }
    // The fixed seed gives the same 60 masks on every run, so a failing trial number can be
    // reproduced.
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        Mask mask(tiles);
        for (int i = 0; i < tiles; ++i) {
            mask[i] = (random() % 100) < 55;
        }
        const std::vector<Clue> clues = cluesOf(mask);
        int brute = 0;
        for (const std::vector<Clue>& other : allClues) {
            // The mask itself is among the 4096 grids, so the count is at least 1.
            brute += other == clues ? 1 : 0;
        }
        GridSolver solver = GridSolver::FromMask(width, height, mask);
        // The limit has to lie above the number of grids that share one set of clues; otherwise
        // the capped count would fall short of the full one.
        EXPECT_EQ(solver.CountSolutions(1000), brute) << "trial " << trial;
        if (solver.SolveByLines().outcome == LineSolveResult::Outcome::Solved) {
            EXPECT_EQ(brute, 1) << "line reasoning never guesses, so a solved grid is unique";
        }
    }
}
