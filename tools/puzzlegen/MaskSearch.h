#pragma once

#include "InkMap.h"

#include <vector>

namespace puzzlegen {

// The search for a puzzle's solution behind ChooseMask. A mask's score is the sum of the ink
// map's wishes over its filled tiles, plus points for every clue number up to a goal per line
// (lines that break into several runs give more to reason about), less points for specks and
// checkerboard noise, less a penalty that dwarfs all of these for every tile filled outside
// [fewest, most] and every clue number beyond what the clue margins hold. The row and column run
// counts are kept up to date, so a flip's gain takes a few steps to find.
class MaskSearch {
public:
    struct Limits {
        int fewest = 0;    // filled tiles
        int most = 0;      // filled tiles
        int mostRuns = 0;  // clue numbers the margins hold for one line
        int runWeight = 0; // points per clue number, up to runGoal of them in a line
        int runGoal = 0;
        int checkerCost = 0; // points per 2 x 2 block filled on one diagonal only
        int lonelyCost = 0;  // points per tile unlike all of its four neighbours (a speck or pinhole)
        // Specks and diagonal blocks the picture itself asks for (every tile involved wishes at
        // least this much either way, or lies outside) cost nothing: an eye, a thin diagonal.
        int strongWish = 0;
    };
    static constexpr long kPenalty = 100000;

    // Starts from the tiles the map asks for (want > 0).
    MaskSearch(const InkMap& ink, Limits limits);

    const Mask& Current() const { return mask_; }
    int Filled() const { return filled_; }
    int RowRuns(int y) const { return rowRuns_[y]; }
    int ColumnRuns(int x) const { return columnRuns_[x]; }
    long Score() const;

    // How much the score changes when `tile` flips. Tiles outside the picture never flip: their
    // gain is far below any other.
    long Gain(int tile) const;
    void Flip(int tile);
    // Steepest ascent: flips the tile of the largest gain (the first of equals) while that raises
    // the score, at most `flips` times. Returns the number of flips.
    int Climb(int flips);

private:
    // Whether (x, y) is filled, as if `flipped` had flipped (-1: none); false off the grid.
    bool FilledAt(int x, int y, int flipped) const;
    bool Strong(int x, int y) const;
    int RunChange(int tile, bool row) const;
    int Checkers(int tile, int flipped) const;     // one-diagonal 2 x 2 blocks that hold `tile`
    int LonelyAround(int tile, int flipped) const; // lonely tiles among `tile` and its neighbours
    long RunScore(int runs) const;
    long FillScore(int filled) const;

    const InkMap& ink_;
    Limits limits_;
    int size_;
    Mask mask_;
    int filled_ = 0;
    std::vector<int> rowRuns_, columnRuns_;
};

} // namespace puzzlegen
