/*
 * Checks two pure calculations against tables of numbers: where a window goes in the work area,
 * and how much faster the mouse gets when the picture is enlarged. Neither needs an app or a
 * window.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using zintra::ScreenRect;

TEST(WindowPlacement, PlacesTheWindowInTheWorkArea) {
    struct Case {
        const char* name;
        // Left, top, width and height. With {0, 32, 1280, 992} the free height is 992 - 768 = 224,
        // and 38.2 % of it, cut to 85, is added to the top of 32.
        ScreenRect workArea;
        int preferredX;
        int preferredY;
        int x;
        int y;
    };
    // A 1024 x 768 window.
    const Case cases[] = {
        {"centred, 38.2 % of the free height above", {0, 0, 1920, 1040}, -1, -1, 448, 103},
        {"centred in a work area below a top panel", {0, 32, 1280, 992}, -1, -1, 128, 32 + 85},
        {"one coordinate -1 still means centred", {0, 0, 1920, 1040}, 300, -1, 448, 103},
        {"a position well inside is kept", {0, 0, 1920, 1080}, 200, 150, 200, 150},
        {"pulled back from the top left edges", {0, 0, 1920, 1080}, -50, 2, 4, 4},
        {"pulled back from the right and bottom",
         {0, 0, 1920, 1080},
         1500,
         600,
         1920 - 4 - 1024,
         1080 - 4 - 768},
        {"right at the 4 pixel gap it stays", {0, 0, 1920, 1080}, 892, 308, 892, 308},
        {"one pixel into the gap is pulled back", {0, 0, 1920, 1080}, 893, 309, 892, 308},
        {"work area not at the origin", {100, 50, 1600, 1000}, 90, 40, 104, 54},
    };
    for (const Case& c : cases) {
        zintra::ScreenPoint point = zintra::PlaceWindow(c.workArea, 1024, 768, c.preferredX, c.preferredY);
        EXPECT_EQ(point.x, c.x) << c.name;
        EXPECT_EQ(point.y, c.y) << c.name;
    }
}

TEST(WindowPlacement, QuickensTheMouseForABigPicture) {
    EXPECT_EQ(zintra::AutomaticMouseSpeed(10, 1024, 1024), 10);
    EXPECT_EQ(zintra::AutomaticMouseSpeed(10, 1280, 1024), 10) << "1.25 times: (0.05 x 5) truncates to 0";
    // The gain is the scale above 1.2, times 5, cut to a whole number: 1440 / 1024 is about 1.406,
    // which gives 1.03 and so 1.
    EXPECT_EQ(zintra::AutomaticMouseSpeed(10, 1440, 1024), 11);
    EXPECT_EQ(zintra::AutomaticMouseSpeed(10, 2560, 1024), 16);
    EXPECT_EQ(zintra::AutomaticMouseSpeed(18, 7680, 1024), 20) << "never above 20";
}

} // namespace
