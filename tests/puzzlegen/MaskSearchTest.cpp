/*
 * Drives the mask search on small generated ink maps and checks its bookkeeping, its limits and
 * its taste. An ink map says which tiles may be filled and how strongly each wants to be; the
 * search flips tiles and keeps the score, fill and run counts up to date. The first test flips
 * tiles by hand and compares those running values with a fresh count. The others let Climb run to
 * its end and look at the mask it leaves.
 */
#include "MaskSearch.h"

#include <gtest/gtest.h>

using namespace puzzlegen;

namespace {

// A small deterministic generator, so the cases are the same on every run.
struct Lcg {
    // The seed goes in here; each call to Next replaces it, so the order of calls decides the
    // sequence.
    unsigned state;
    int Next(int bound) {
        // Unsigned arithmetic wraps around on overflow, which the generator relies on.
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the upper 16 are used.
        // The result lies in 0 to bound - 1, and bound must be positive.
        return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
    }
};

InkMap RandomInk(int size, unsigned seed) {
    Lcg random{seed};
    InkMap ink;
    ink.size = size;
    for (int i = 0; i < size * size; ++i) {
        // About one tile in six falls outside. An inside tile then draws a wish from -400 to 400;
        // an outside tile draws nothing more and wishes for 0.
        ink.inside.push_back(random.Next(6) != 0);
        ink.want.push_back(ink.inside.back() ? random.Next(801) - 400 : 0);
    }
    return ink;
}

// The weights ChooseMask uses, with the given limits.
MaskSearch::Limits TestLimits(int fewest, int most, int mostRuns, int runGoal) {
    MaskSearch::Limits limits;
    limits.fewest = fewest;
    limits.most = most;
    limits.mostRuns = mostRuns;
    limits.runWeight = 40;
    limits.runGoal = runGoal;
    limits.checkerCost = 80;
    limits.lonelyCost = 60;
    limits.strongWish = 150;
    return limits;
}

// Counts the runs of one line from the mask alone, independent of the counters the search
// maintains. An empty line gives 0.
int LineRuns(const Mask& mask, int size, int index, bool row) {
    std::vector<bool> line(size);
    for (int k = 0; k < size; ++k) {
        line[k] = row ? mask[index * size + k] : mask[k * size + index];
    }
    return static_cast<int>(ClueOfLine(line).size());
}

} // namespace

TEST(MaskSearch, RunCountsAndGainsAgreeWithAFreshCount) {
    MaskSearch::Limits limits = TestLimits(30, 60, 3, 2);
    limits.strongWish = 250;
    for (unsigned seed : {1u, 2u, 3u}) {
        const int size = 11;
        const InkMap ink = RandomInk(size, seed);
        MaskSearch search(ink, limits);
        // A second generator with its own seed, so the choice of flips does not repeat the numbers
        // that built the ink map.
        Lcg random{seed * 7919u};
        for (int step = 0; step < 60; ++step) {
            // Every tile's gain is exactly what its flip does to the whole score.
            const long before = search.Score();
            for (int tile = 0; tile < size * size; ++tile) {
                if (!ink.inside[tile]) {
                    continue;
                }
                // The gain has to be read before the flip, since it describes the change from the
                // current state.
                const long gain = search.Gain(tile);
                search.Flip(tile);
                ASSERT_EQ(search.Score() - before, gain)
                    << "seed " << seed << " step " << step << " tile " << tile;
                // Flipping back restores the state, which keeps 'before' valid for the next tile.
                search.Flip(tile);
            }
            int tile = random.Next(size * size);
            // Draws again until the tile lies inside, so the walk flips no outside tile.
            while (!ink.inside[tile]) {
                tile = random.Next(size * size);
            }
            search.Flip(tile);
            int filled = 0;
            for (int k = 0; k < size; ++k) {
                ASSERT_EQ(search.RowRuns(k), LineRuns(search.Current(), size, k, true)) << "row " << k;
                ASSERT_EQ(search.ColumnRuns(k), LineRuns(search.Current(), size, k, false)) << "column " << k;
            }
            for (bool f : search.Current()) {
                filled += f ? 1 : 0;
            }
            ASSERT_EQ(search.Filled(), filled);
        }
    }
}

TEST(MaskSearch, ClimbKeepsTheFillAndClueLimitsAndTheOutsideEmpty) {
    const int size = 12;
    struct Case {
        int want;
        const char* what;
    };
    for (const Case& c :
         {Case{500, "every tile asks to be filled"}, Case{-500, "every tile asks to stay open"}}) {
        InkMap ink;
        ink.size = size;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const bool inside = x > 0 && y > 0;
                ink.inside.push_back(inside);
                ink.want.push_back(inside ? c.want : 0);
            }
        }
        // The inside has 11 x 11 = 121 tiles. Filling them all would pass the upper limit of 80,
        // and leaving them all open would miss the lower limit of 50, so the two cases push
        // against both ends.
        const MaskSearch::Limits limits = TestLimits(50, 80, 3, 3);
        MaskSearch search(ink, limits);
        search.Climb(4 * size * size);
        EXPECT_GE(search.Filled(), limits.fewest) << c.what;
        EXPECT_LE(search.Filled(), limits.most) << c.what;
        for (int k = 0; k < size; ++k) {
            EXPECT_LE(search.RowRuns(k), limits.mostRuns) << c.what << ": row " << k;
            EXPECT_LE(search.ColumnRuns(k), limits.mostRuns) << c.what << ": column " << k;
            // Index k runs along the top row, and k * size runs down the left column; both were
            // marked as outside above.
            EXPECT_FALSE(search.Current()[k]) << c.what << ": the top row lies outside";
            EXPECT_FALSE(search.Current()[k * size]) << c.what << ": the left column lies outside";
        }
        // A local optimum: no single flip raises the score.
        for (int tile = 0; tile < size * size; ++tile) {
            // Outside tiles are asked as well, so their gain must not be positive either.
            EXPECT_LE(search.Gain(tile), 0) << c.what << ": tile " << tile;
        }
    }
}

TEST(MaskSearch, RunsBreakAnUndecidedPatchWithoutSpecks) {
    // A square whose outline asks to be filled and whose inside does not care: the clue numbers
    // pay for inner strokes, specks and checkerboard cost more than they bring.
    const int size = 10;
    InkMap ink;
    ink.size = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            ink.inside.push_back(true);
            const bool outline = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            ink.want.push_back(outline ? 300 : 0);
        }
    }
    const MaskSearch::Limits limits = TestLimits(36, 62, 5, 3);
    MaskSearch search(ink, limits);
    // The bare outline has 2 runs in each of the 8 middle rows and 1 in the top and bottom rows: 2
    // * 8 + 2 = 18. The columns add the same, which makes 36.
    const int outlineRuns = 2 * (2 * (size - 2) + 2);
    search.Climb(4 * size * size);
    int runs = 0;
    for (int k = 0; k < size; ++k) {
        runs += search.RowRuns(k) + search.ColumnRuns(k);
    }
    EXPECT_GT(runs, outlineRuns) << "inner strokes add clue numbers";
    EXPECT_GE(search.Filled(), limits.fewest);
    // The border is left out so that each tested tile has four neighbours. A tile is alone when it
    // differs from all four, whether it is filled or open.
    for (int y = 1; y + 1 < size; ++y) {
        for (int x = 1; x + 1 < size; ++x) {
            const Mask& m = search.Current();
            const bool filled = m[y * size + x];
            const bool alone = m[y * size + x - 1] != filled && m[y * size + x + 1] != filled &&
                               m[(y - 1) * size + x] != filled && m[(y + 1) * size + x] != filled;
            EXPECT_FALSE(alone) << "a speck or pinhole at " << x << "," << y;
        }
    }
}
