/*
 * Local search for the solution mask that best balances the ink map's wishes against clue
 * structure. It starts from the tiles with a positive wish and flips one tile at a time while that
 * raises the score. Gain works out the score change of one flip from the tile's surroundings and
 * the running totals, without rescoring the grid. Those totals, the runs per row and column and
 * the number of filled tiles, must match the mask at all times, so the mask changes through Flip
 * once it is constructed. ChooseMask climbs first and then uses the same gains and flips for its
 * repairs.
 */
#include "MaskSearch.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace puzzlegen {

MaskSearch::MaskSearch(const InkMap& ink, Limits limits)
    : ink_(ink), limits_(limits), size_(ink.size), mask_(ink.size * ink.size, false), rowRuns_(ink.size, 0),
      columnRuns_(ink.size, 0) {
    for (int i = 0; i < size_ * size_; ++i) {
        mask_[i] = ink_.inside[i] && ink_.want[i] > 0;
        filled_ += mask_[i] ? 1 : 0;
    }
    // Counts the runs once in full; later flips only adjust these counts. A run is counted at its
    // first tile, so filled, filled, empty, filled gives 2.
    for (int k = 0; k < size_; ++k) {
        for (int j = 0; j < size_; ++j) {
            if (mask_[k * size_ + j] && (j == 0 || !mask_[k * size_ + j - 1])) {
                ++rowRuns_[k];
            }
            if (mask_[j * size_ + k] && (j == 0 || !mask_[(j - 1) * size_ + k])) {
                ++columnRuns_[k];
            }
        }
    }
}

// Reads a tile as if `flipped` had already been changed; -1 matches no tile and gives the mask as
// it stands. Outside the grid counts as empty.
bool MaskSearch::FilledAt(int x, int y, int flipped) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) {
        return false;
    }
    const int tile = y * size_ + x;
    return mask_[tile] != (tile == flipped);
}

// Whether the picture settles this tile: a strong wish either way, or background. There is no
// bounds check, so callers must pass a position on the grid.
bool MaskSearch::Strong(int x, int y) const {
    const int tile = y * size_ + x;
    return !ink_.inside[tile] || std::abs(ink_.want[tile]) >= limits_.strongWish;
}

// Runs earn points up to the goal, then nothing more, and cost a penalty each above the clue
// limit. With ChooseMask's limits at size 20 (weight 50, goal 5, at most 8), 2 runs give 100, 5 to
// 8 give 250, and 9 give 250 minus one penalty.
long MaskSearch::RunScore(int runs) const {
    return static_cast<long>(limits_.runWeight) * std::min(runs, limits_.runGoal) -
           kPenalty * std::max(0, runs - limits_.mostRuns);
}

// Zero within the limits, otherwise one penalty per missing or surplus tile, so each flip toward
// the allowed range gains. With a minimum of 36, 30 filled tiles cost six penalties.
long MaskSearch::FillScore(int filled) const {
    return -kPenalty * (std::max(0, limits_.fewest - filled) + std::max(0, filled - limits_.most));
}

// Counts the checkerboard blocks among the 2 x 2 blocks that hold this tile: four in the open, one
// in a corner of the grid. A block is exempt only if all four of its tiles are strong.
int MaskSearch::Checkers(int tile, int flipped) const {
    const int x = tile % size_, y = tile / size_;
    int count = 0;
    for (int top = std::max(0, y - 1); top <= std::min(size_ - 2, y); ++top) {
        for (int left = std::max(0, x - 1); left <= std::min(size_ - 2, x); ++left) {
            const bool a = FilledAt(left, top, flipped), b = FilledAt(left + 1, top, flipped),
                       c = FilledAt(left, top + 1, flipped), d = FilledAt(left + 1, top + 1, flipped);
            const bool asked = Strong(left, top) && Strong(left + 1, top) && Strong(left, top + 1) &&
                               Strong(left + 1, top + 1);
            count += (a == d && b == c && a != b && !asked) ? 1 : 0;
        }
    }
    return count;
}

// Counts lonely tiles, those with no side neighbour in the same state, among the tile and its four
// neighbours. A flip can change no others. As outside the grid reads as empty, an empty tile on
// the border is not lonely.
int MaskSearch::LonelyAround(int tile, int flipped) const {
    const int x = tile % size_, y = tile / size_;
    auto lonely = [&](int tx, int ty) {
        if (tx < 0 || ty < 0 || tx >= size_ || ty >= size_) {
            return false;
        }
        const bool filled = FilledAt(tx, ty, flipped);
        if (Strong(tx, ty)) {
            return false; // asked for by the picture, or background
        }
        for (auto [nx, ny] : {std::pair{tx + 1, ty}, {tx - 1, ty}, {tx, ty + 1}, {tx, ty - 1}}) {
            if (FilledAt(nx, ny, flipped) == filled) {
                return false;
            }
        }
        return true;
    };
    int count = lonely(x, y) ? 1 : 0;
    for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
        count += lonely(nx, ny) ? 1 : 0;
    }
    return count;
}

// The full score of the current mask. Its terms must stay the same as those in Gain, or the climb
// would follow a different goal than the one measured here.
long MaskSearch::Score() const {
    long score = FillScore(filled_);
    for (int k = 0; k < size_; ++k) {
        score += RunScore(rowRuns_[k]) + RunScore(columnRuns_[k]);
    }
    for (int i = 0; i < size_ * size_; ++i) {
        score += mask_[i] ? ink_.want[i] : 0;
    }
    // Each block is counted once, from its top left tile; each lonely tile once, by itself.
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            if (x + 1 < size_ && y + 1 < size_) {
                const bool a = FilledAt(x, y, -1), b = FilledAt(x + 1, y, -1), c = FilledAt(x, y + 1, -1),
                           d = FilledAt(x + 1, y + 1, -1);
                const bool asked =
                    Strong(x, y) && Strong(x + 1, y) && Strong(x, y + 1) && Strong(x + 1, y + 1);
                score -= (a == d && b == c && a != b && !asked) ? limits_.checkerCost : 0;
            }
            bool lonely = !Strong(x, y);
            for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                lonely = lonely && FilledAt(nx, ny, -1) != FilledAt(x, y, -1);
            }
            score -= lonely ? limits_.lonelyCost : 0;
        }
    }
    return score;
}

// How the line's run count changes if the tile flips. It reads the tile's present state, so it
// must be called before the mask is changed.
int MaskSearch::RunChange(int tile, bool row) const {
    const int x = tile % size_, y = tile / size_;
    const int sides = row ? FilledAt(x - 1, y, -1) + FilledAt(x + 1, y, -1)
                          : FilledAt(x, y - 1, -1) + FilledAt(x, y + 1, -1);
    // Filling a tile between two empty ones starts a run, between two filled ones joins two;
    // emptying it does the opposite.
    const int change = sides == 0 ? 1 : sides == 2 ? -1 : 0;
    return mask_[tile] ? -change : change;
}

long MaskSearch::Gain(int tile) const {
    if (!ink_.inside[tile]) {
        // Keeps background tiles empty, as Climb takes only gains above 0. Half the minimum leaves
        // room for a caller to negate the value or add to it without overflow.
        return std::numeric_limits<long>::min() / 2;
    }
    const int x = tile % size_, y = tile / size_;
    const int filledAfter = filled_ + (mask_[tile] ? -1 : 1);
    // Emptying a tile gives its wish back: one with a wish of -110 gains 110 when it is emptied.
    long gain =
        (mask_[tile] ? -ink_.want[tile] : ink_.want[tile]) + FillScore(filledAfter) - FillScore(filled_);
    gain += RunScore(rowRuns_[y] + RunChange(tile, true)) - RunScore(rowRuns_[y]);
    gain += RunScore(columnRuns_[x] + RunChange(tile, false)) - RunScore(columnRuns_[x]);
    // Passing the tile as `flipped` counts the state after the flip, and -1 the state before, so
    // the mask itself stays untouched.
    gain -= static_cast<long>(limits_.checkerCost) * (Checkers(tile, tile) - Checkers(tile, -1));
    gain -= static_cast<long>(limits_.lonelyCost) * (LonelyAround(tile, tile) - LonelyAround(tile, -1));
    return gain;
}

// The mask changes last because RunChange and the fill count need the old state. Flipping the same
// tile twice restores everything, which ChooseMask relies on to try a flip and take it back.
void MaskSearch::Flip(int tile) {
    const int x = tile % size_, y = tile / size_;
    rowRuns_[y] += RunChange(tile, true);
    columnRuns_[x] += RunChange(tile, false);
    filled_ += mask_[tile] ? -1 : 1;
    mask_[tile] = !mask_[tile];
}

int MaskSearch::Climb(int flips) {
    int done = 0;
    while (done < flips) {
        int best = -1;
        long bestGain = 0;
        // All tiles are measured again after each flip, since one flip alters the gains along its
        // row and column and, through the fill limits, possibly everywhere.
        for (int i = 0; i < size_ * size_; ++i) {
            const long gain = Gain(i);
            // The strict comparison keeps the lowest index on a tie, so results repeat, and
            // refuses flips that gain nothing, so the climb cannot go round in circles.
            if (gain > bestGain) {
                best = i;
                bestGain = gain;
            }
        }
        if (best < 0) {
            break;
        }
        Flip(best);
        ++done;
    }
    return done;
}

} // namespace puzzlegen
