/*
 * Checks that clip rectangles are intersected in target coordinates, each moved by the translation
 * in force when it is set.
 */
#include "gfx/Graphics.h"

#include <gtest/gtest.h>

TEST(Graphics, ClipIntersectsInTranslatedCoordinates) {
    zintra::Graphics g;
    g.Translate(10, 20);
    g.ClipRect(0, 0, 100, 50);
    g.Translate(5, 5);
    // This spans x 105 to 205 and y 25 to 125; the first clip ends at 110 and 70.
    g.ClipRect(90, 0, 100, 100);
    EXPECT_FLOAT_EQ(g.ClipX(), 105);
    EXPECT_FLOAT_EQ(g.ClipY(), 25);
    EXPECT_FLOAT_EQ(g.ClipWidth(), 5);
    EXPECT_FLOAT_EQ(g.ClipHeight(), 45);
}
