#include "MaskMaker.h"

#include "InkMap.h"
#include "MaskSearch.h"

#include <algorithm>

namespace puzzlegen {

namespace {

// The share of all tiles a chosen solution fills, in percent: enough that lines hold runs to
// reason about, few enough that light areas and gaps stay open.
constexpr int kFewestPercent = 36;
constexpr int kMostPercent = 62;
// The clue margins of game.xml hold 8 numbers at 15 x 15 and 20 x 20 (a 10 x 10 line has at most 5).
constexpr int kMostCluesPerLine = 8;
// Points per clue number, up to a goal per line, against the ink map's wishes (a strong wish is
// some 300 points): enough to settle the tiles the picture leaves open toward lines of several
// runs, not so much that the solution turns into a maze. Specks and checkerboard cost points.
constexpr int kRunWeight = 50;
constexpr int kCheckerCost = 80;
constexpr int kLonelyCost = 60;
constexpr int kStrongWish = 150;

std::string Describe(const LineSolveResult& result) {
    int unknown = 0;
    for (Cell cell : result.cells) {
        unknown += cell == Cell::Unknown ? 1 : 0;
    }
    if (result.outcome == LineSolveResult::Outcome::Contradiction) {
        return "its clues contradict each other";
    }
    return "line reasoning stops with " + std::to_string(unknown) + " tiles undecided";
}

MaskChoice Check(Mask mask, int size) {
    MaskChoice choice;
    choice.mask = std::move(mask);
    choice.solve = GridSolver::FromMask(size, size, choice.mask).SolveByLines();
    if (std::count(choice.mask.begin(), choice.mask.end(), true) == 0) {
        choice.reason = "no tile is filled";
    } else if (choice.solve.outcome != LineSolveResult::Outcome::Solved) {
        choice.reason = "not solvable line by line (" + Describe(choice.solve) + ")";
    } else {
        choice.ok = true;
    }
    return choice;
}

// A refused puzzle's reason also says whether its clues fit several solutions, one solution
// that only guessing finds, or whether the search gave up.
MaskChoice Explained(MaskChoice choice, int size) {
    const bool empty = std::count(choice.mask.begin(), choice.mask.end(), true) == 0;
    if (choice.ok || empty || choice.solve.outcome != LineSolveResult::Outcome::Stuck) {
        return choice;
    }
    const int solutions = GridSolver::FromMask(size, size, choice.mask).CountSolutions(2, 20000);
    if (solutions >= 2) {
        choice.reason = "not unique: its clues fit at least two pictures; " + choice.reason;
    } else if (solutions == 1) {
        choice.reason = "unique, but " + choice.reason;
    } else {
        choice.reason += ", and uniqueness is unknown";
    }
    return choice;
}

} // namespace

MaskChoice ChooseMask(const Picture& picture, const Palette& palette) {
    const int size = picture.size;
    const int tiles = size * size;
    if (picture.mask) {
        return Explained(Check(*picture.mask, size), size);
    }
    const InkMap ink = MakeInkMap(picture, palette);
    const int insideCount = static_cast<int>(std::count(ink.inside.begin(), ink.inside.end(), true));
    if (insideCount == 0) {
        MaskChoice choice;
        choice.reason = "the picture is empty";
        return choice;
    }
    MaskSearch::Limits limits;
    limits.fewest = std::min(insideCount, (tiles * kFewestPercent + 99) / 100);
    limits.most = std::max(limits.fewest, std::min(insideCount, tiles * kMostPercent / 100));
    limits.mostRuns = std::min((size + 1) / 2, kMostCluesPerLine);
    limits.runWeight = kRunWeight;
    limits.runGoal = size / 5 + 1;
    limits.checkerCost = kCheckerCost;
    limits.lonelyCost = kLonelyCost;
    limits.strongWish = kStrongWish;
    MaskSearch search(ink, limits);
    search.Climb(4 * tiles);

    // Repair by hill climbing: among the undecided tiles whose flip costs the score least, change
    // the first one that leaves fewer tiles undecided; when none does, the best of those tried, so
    // the search can leave a plateau. A tile changed before costs more, so the same tiles do not
    // flip back and forth. Flips that break the fill or clue limits come last.
    std::vector<int> changes(tiles, 0);
    int repairs = 0;
    const int maxRepairs = 2 * tiles;
    constexpr int kTriesPerRepair = 24;
    constexpr long kCostPerChange = 400;
    MaskChoice current = Check(search.Current(), size);
    auto undecided = [](const MaskChoice& choice) {
        return static_cast<int>(
            std::count(choice.solve.cells.begin(), choice.solve.cells.end(), Cell::Unknown));
    };
    while (!current.ok && repairs < maxRepairs &&
           current.solve.outcome != LineSolveResult::Outcome::Contradiction) {
        std::vector<std::pair<long, int>> candidates;
        for (int i = 0; i < tiles; ++i) {
            if (current.solve.cells[i] != Cell::Unknown || !ink.inside[i]) {
                continue; // tiles outside the picture stay empty
            }
            candidates.push_back({-search.Gain(i) + kCostPerChange * changes[i], i});
        }
        if (candidates.empty()) {
            break;
        }
        std::sort(candidates.begin(), candidates.end());
        const int before = undecided(current);
        int bestTile = -1, bestUndecided = 0;
        MaskChoice best;
        for (int k = 0; k < std::min<int>(kTriesPerRepair, candidates.size()); ++k) {
            const int tile = candidates[k].second;
            search.Flip(tile);
            MaskChoice trial = Check(search.Current(), size);
            search.Flip(tile);
            const int after = undecided(trial);
            if (bestTile < 0 || after < bestUndecided) {
                bestTile = tile;
                bestUndecided = after;
                best = std::move(trial);
            }
            if (after < before) {
                break;
            }
        }
        search.Flip(bestTile);
        changes[bestTile] += 1;
        ++repairs;
        current = std::move(best);
    }
    current.repairs = repairs;
    if (!current.ok && repairs > 0) {
        current.reason += " after " + std::to_string(repairs) + " repairs";
    }
    return Explained(std::move(current), size);
}

} // namespace puzzlegen
