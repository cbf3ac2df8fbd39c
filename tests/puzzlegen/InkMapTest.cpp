#include "InkMap.h"

#include <gtest/gtest.h>

using namespace puzzlegen;

namespace {

Palette TestPalette() {
    std::string error;
    std::optional<Palette> palette =
        Palette::Parse("shades 4\nblack 000000\nwhite ffffff\nred d02020\nblue 2040c0\n", error);
    EXPECT_TRUE(palette) << error;
    return *palette;
}

Picture Parse(const std::string& text, const Palette& palette) {
    std::string error;
    std::optional<Picture> picture = ParsePicture(text, palette, error);
    EXPECT_TRUE(picture) << error;
    return picture ? *picture : Picture{};
}

} // namespace

TEST(InkMap, OutlineEdgesAndFeaturesAskToBeFilledLightAreasToStayOpen) {
    const Palette palette = TestPalette();
    // A red block with a white window holding a black dot, a blue band below it, a red tile one
    // shade darker in the red, and a large red patch on the right.
    const Picture picture = Parse("legend\nr red 0\ns red 1\nw white 0\nk black 0\nb blue 0\npicture\n"
                                  "............\n"
                                  ".rrrrrrrrrr.\n"
                                  ".rwwwrrrrrr.\n"
                                  ".rwkwrrrrrr.\n"
                                  ".rwwwrrrrrr.\n"
                                  ".rrrrrrrrrr.\n"
                                  ".rrsrrrrrrr.\n"
                                  ".rrrrrrrrrr.\n"
                                  ".bbbbbbbbbb.\n"
                                  ".bbbbbbbbbb.\n"
                                  ".rrrrrrrrrr.\n"
                                  "............\n",
                                  palette);
    const InkMap ink = MakeInkMap(picture, palette);
    ASSERT_EQ(ink.size, 12);
    auto want = [&](int x, int y) { return ink.want[y * 12 + x]; };
    EXPECT_FALSE(ink.inside[0]);
    EXPECT_TRUE(ink.inside[1 * 12 + 1]);

    struct Case {
        int x, y;
        int sign; // +1 asks to be filled, -1 to stay open
        const char* what;
    };
    const Case cases[] = {
        {1, 1, +1, "outline corner"},
        {6, 1, +1, "outline edge"},
        {3, 3, +1, "a dark dot in a light window"},
        {3, 2, -1, "the window's light side of its edge with the red frame"},
        {2, 3, -1, "the window's side of its edge, next to the dark dot"},
        {5, 3, +1, "the red frame's darker side of the window's edge"},
        {4, 8, +1, "the blue band's darker side of its edge with the red above"},
        {4, 7, -1, "the red's lighter side of its edge with the blue band"},
        {4, 10, +1, "the outline, also on the lighter side of an edge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(want(c.x, c.y) > 0 ? +1 : -1, c.sign) << c.what << ": want " << want(c.x, c.y);
    }
    // The core of the large red patch asks less than tiles nearer its edges.
    EXPECT_LT(want(8, 4), want(8, 2));
    EXPECT_LT(want(8, 4), 0) << "the core of a large patch stays open";
    // One shade of shading is no feature: the darker red tile asks about as much as its neighbour.
    EXPECT_LT(std::abs(want(3, 6) - want(4, 6)), 60) << want(3, 6) << " " << want(4, 6);
    EXPECT_GT(want(3, 3), want(5, 3)) << "a dark feature asks more than an edge";
}

TEST(InkMap, EmptyPictureHasNoWishes) {
    const Palette palette = TestPalette();
    Picture picture;
    picture.size = 3;
    picture.codes.assign(9, -1);
    const InkMap ink = MakeInkMap(picture, palette);
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(ink.inside[i]);
        EXPECT_EQ(ink.want[i], 0);
    }
}
