/*
 * Checks the timing of a tile reveal: when each tile starts, how its opacity grows and when the
 * whole reveal ends. Fixed random seeds drive the shuffled start ticks, so the tests compare
 * sorted starts or ask the reveal for a tile's start rather than assuming one.
 */
#include "game/play/ArtReveal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace glimmora {
namespace {

// Sorting removes the random order, leaving only the set of ticks handed out, duplicates included.
std::vector<int> SortedStarts(const ArtReveal& reveal) {
    std::vector<int> starts;
    for (int x = 0; x < reveal.Size(); ++x) {
        for (int y = 0; y < reveal.Size(); ++y) {
            starts.push_back(reveal.StartTick(x, y));
        }
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

TEST(ArtReveal, StartTicksSpreadOverTwentyUpdatesPerLineInRandomOrder) {
    std::mt19937 random(7);
    const int delay = 30;
    ArtReveal reveal(10, 25, delay, random);
    std::vector<int> expected;
    for (int k = 1; k <= 100; ++k) {
        // A grid of 10 steps by 20 / 10 = 2 ticks, so the starts run from 32 (k = 1) to 230 (k =
        // 100).
        expected.push_back(2 * k + delay);
    }
    EXPECT_EQ(SortedStarts(reveal), expected);
    // The last start, 230, plus a fade of 25 gives 255.
    EXPECT_EQ(reveal.RevealEnd(), 200 + delay + 25);

    // Shuffled: the first column is not the first ten values in order.
    std::vector<int> firstColumn;
    for (int y = 0; y < 10; ++y) {
        firstColumn.push_back(reveal.StartTick(0, y));
    }
    EXPECT_NE(firstColumn, std::vector<int>(expected.begin(), expected.begin() + 10));
}

TEST(ArtReveal, FifteenTileGridsUseIntegerSteps) {
    std::mt19937 random(1);
    ArtReveal reveal(15, 10, 0, random);
    auto starts = SortedStarts(reveal);
    EXPECT_EQ(starts.front(), 1);  // 20 / 15
    // Multiplying before dividing matters here: steps of the rounded 1 would end at 225, not 300.
    EXPECT_EQ(starts.back(), 300); // 20 * 225 / 15
    EXPECT_EQ(reveal.RevealEnd(), 310);
}

TEST(ArtReveal, TileFadesInAfterItsStartTick) {
    std::mt19937 random(3);
    const int speed = 4;
    ArtReveal reveal(10, speed, 0, random);
    int start = reveal.StartTick(3, 6);
    while (reveal.TickCount() < start) {
        EXPECT_FALSE(reveal.TileOpacity(3, 6).has_value());
        reveal.Tick();
    }
    EXPECT_FALSE(reveal.TileOpacity(3, 6).has_value()); // start tick reached: not drawn yet
    // With a speed of 4, opacity after n ticks is 255 * n / 4 rounded down, then stays at 255.
    const int expected[] = {63, 127, 191, 255, 255};
    for (int opacity : expected) {
        reveal.Tick();
        ASSERT_TRUE(reveal.TileOpacity(3, 6).has_value());
        EXPECT_EQ(*reveal.TileOpacity(3, 6), opacity);
    }
    // Columns run from 0 to 9, so 10 lies outside the grid and has no opacity.
    EXPECT_FALSE(reveal.TileOpacity(10, 0).has_value());
}

TEST(ArtReveal, FinishesOnceTheTickCountPassesTheEnd) {
    std::mt19937 random(5);
    ArtReveal reveal(10, 25, 30, random);
    while (reveal.TickCount() < 255) {
        EXPECT_FALSE(reveal.IsFinished());
        reveal.Tick();
    }
    EXPECT_FALSE(reveal.IsFinished()); // tick 255 = end
    reveal.Tick();
    EXPECT_TRUE(reveal.IsFinished());
}

} // namespace
} // namespace glimmora
