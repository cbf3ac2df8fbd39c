/*
 * Paints a 2 x 2 picture grid and samples the middle of its tiles before and after the reveal.
 * Ticks move the reveal forward, while the fade callback runs from the query that first reports
 * the finish, so the order of the checks matters.
 */
#include "game/play/PlayArtGrid.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimmora {
namespace {

class PlayArtGridDraw : public zintra::DeviceTest {};

TEST_F(PlayArtGridDraw, PaintsEachPictureTileOnceItsStartHasPassed) {
    // Two palette cells of 4 x 4: red and blue.
    zintra::ImageSurface palette;
    std::vector<uint32_t> pixels(8 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            pixels[y * 8 + x] = x < 4 ? 0xffff0000 : 0xff0000ff;
        }
    }
    palette.SetPixels(true, pixels.data(), 8, 4);
    palette.SetCellGrid(2, 1);
    ArtGrid art = {{0, 1}, {-1, 0}}; // [x][y]: column 1 row 0 has no picture
    std::mt19937 random(11);
    PlayArtGrid grid(art, PicturePalette{&palette, 1}, 10, 2, 0, random);
    int fades = 0;
    grid.SetFadeTiles([&] { ++fades; });
    EXPECT_EQ(grid.Width(), 20);

    auto draw = [&] {
        FillBackground(zintra::Color(0, 0, 0, 255));
        zintra::Graphics g;
        grid.Paint(g);
        device->Finish();
    };
    draw();
    EXPECT_TRUE(zintra::NearArgb(Pixel(5, 5), 0xff000000)) << "nothing before the first start";

    while (!grid.Reveal().IsFinished()) {
        EXPECT_FALSE(grid.IsRevealFinished());
        grid.Tick();
    }
    // Each query inside the loop returned false, so the callback has not run yet; the next query
    // returns true and runs it. Swapping these checks would fail the test.
    EXPECT_EQ(fades, 0);
    EXPECT_TRUE(grid.IsRevealFinished());
    EXPECT_EQ(fades, 1);
    draw();
    // Tiles are 10 pixels wide, so 5 and 15 are the middles of the first and second; Pixel(5, 15)
    // reads art[0][1].
    EXPECT_TRUE(zintra::NearArgb(Pixel(5, 5), 0xffff0000));   // (0, 0) code 0
    EXPECT_TRUE(zintra::NearArgb(Pixel(5, 15), 0xff0000ff));  // (0, 1) code 1
    EXPECT_TRUE(zintra::NearArgb(Pixel(15, 5), 0xff000000));  // (1, 0) no picture
    EXPECT_TRUE(zintra::NearArgb(Pixel(15, 15), 0xffff0000)); // (1, 1) code 0, scaled to the tile
}

} // namespace
} // namespace glimmora
