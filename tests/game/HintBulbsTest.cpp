/*
 * Checks the rules for four hint bulbs that fill up, light and are spent again. HintBulbs works on
 * the caller's hint counter by reference, so the tests read results from that variable and also
 * change it from outside. Fill goes to one current bulb at a time until it lights.
 */
#include "game/rules/HintBulbs.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

TEST(HintBulbs, StartsWithOneLitBulbWhateverTheProfileHeld) {
    int numHints = 3;
    HintBulbs bulbs(6, 3, numHints);
    EXPECT_EQ(numHints, 1);
    EXPECT_TRUE(bulbs.IsLit(0));
    EXPECT_FALSE(bulbs.IsLit(1));
    EXPECT_EQ(bulbs.CurrentBulb(), 1);
}

TEST(HintBulbs, FillingShowsFramesThenLightsTheBulb) {
    int numHints = 0;
    HintBulbs bulbs(6, 3, numHints);
    // With 6 fills to a bulb, one fill is worth 12 / 6 = 2 frames; the sixth lights the bulb
    // instead of showing frame 12.
    const int frames[] = {2, 4, 6, 8, 10};
    for (int frame : frames) {
        auto fill = bulbs.AddFill(1);
        ASSERT_TRUE(fill.has_value());
        EXPECT_EQ(fill->bulb, 1);
        EXPECT_EQ(fill->frame, frame);
        EXPECT_FALSE(fill->lit);
    }
    auto fill = bulbs.AddFill(1);
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(fill->bulb, 1);
    EXPECT_EQ(fill->frame, HintBulbs::kLitFrame);
    EXPECT_TRUE(fill->lit);
    EXPECT_EQ(numHints, 2);
    EXPECT_EQ(bulbs.CurrentBulb(), 2);
}

TEST(HintBulbs, FramesStopAtTenBeforeLighting) {
    int numHints = 0;
    HintBulbs bulbs(24, 3, numHints);
    auto fill = bulbs.AddFill(23); // 23 / 2.0 = 11.5
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(fill->frame, 10);
}

TEST(HintBulbs, FourLitBulbsTakeNoMoreFill) {
    int numHints = 0;
    HintBulbs bulbs(2, 3, numHints);
    // One bulb is lit from the start, and the other three need 2 fills each, which makes 6.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(bulbs.AddFill(1).has_value());
    }
    EXPECT_EQ(numHints, 4);
    EXPECT_FALSE(bulbs.AddFill(1).has_value());
    EXPECT_EQ(numHints, 4);
}

TEST(HintBulbs, UsedBulbEmptiesWhileAHalfFullOneKeepsFilling) {
    int numHints = 0;
    HintBulbs bulbs(6, 3, numHints);
    bulbs.AddFill(3); // bulb 1 half full
    EXPECT_TRUE(bulbs.UseHint(0));
    EXPECT_EQ(bulbs.HintsUsed(), 1);
    EXPECT_EQ(numHints, 0);
    EXPECT_EQ(bulbs.Fill(0), 0);
    // The half-full bulb stays current although bulb 0 is now empty, so its fill goes from 3 to 4.
    auto fill = bulbs.AddFill(1);
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(fill->bulb, 1);
    EXPECT_EQ(bulbs.Fill(1), 4);
    // Once bulb 1 lights, the emptied bulb 0 is the first empty one.
    bulbs.AddFill(2);
    EXPECT_EQ(bulbs.CurrentBulb(), 0);
}

TEST(HintBulbs, UnusableHintsAreIgnored) {
    int numHints = 0;
    HintBulbs bulbs(6, 3, numHints);
    EXPECT_FALSE(bulbs.UseHint(1)); // not lit
    EXPECT_FALSE(bulbs.UseHint(-1));
    EXPECT_FALSE(bulbs.UseHint(4));
    numHints = 0; // the profile ran out some other way
    // Bulb 0 is still lit here, but a counter of zero is enough to refuse the hint.
    EXPECT_FALSE(bulbs.UseHint(0));
    EXPECT_EQ(bulbs.HintsUsed(), 0);
}

TEST(HintBulbs, BulbNamesCountFromOne) {
    EXPECT_EQ(HintBulbs::BulbName(0), "hint_bulb1");
    EXPECT_EQ(HintBulbs::BulbName(3), "hint_bulb4");
}

} // namespace
} // namespace glimmora
