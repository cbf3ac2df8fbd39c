// A dynamic widget's own image on the real device: frames, crossfade, colour passes, mask, tiling,
// tessellation, the transform and private copies.
#include "animation/DynamicWidget.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zintra {
namespace {

// Pi / 2: the "angle" property is given in radians.
constexpr float kQuarterTurn = 1.5707964f;
// The same opaque black that Draw clears to, so a pixel matching it was not visibly painted by the
// widget.
constexpr uint32_t kBlack = 0xff000000u;

// An image of cells laid side by side, each filled with its own colour (straight ARGB).
std::unique_ptr<ImageSurface> StripImage(int cellWidth, int cellHeight, const std::vector<uint32_t>& colors) {
    int cols = static_cast<int>(colors.size());
    std::vector<uint32_t> pixels(static_cast<size_t>(cellWidth) * cols * cellHeight);
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth * cols; ++x) {
            // Rows span the whole strip, so the colour depends on x alone: with 8-pixel cells, x =
            // 7 takes colour 0 and x = 8 takes colour 1.
            pixels[static_cast<size_t>(y) * cellWidth * cols + x] =
                colors[static_cast<size_t>(x / cellWidth)];
        }
    }
    auto image = std::make_unique<ImageSurface>();
    image->SetPixels(true, pixels.data(), cellWidth * cols, cellHeight);
    // One row of cells, so frame n of a widget showing this image is colors[n].
    image->SetCellGrid(cols, 1);
    return image;
}

// Gives the tests one way to render a lone widget, without a manager or parent. Each test draws,
// reads back single pixels, changes the widget and draws again.
class DynamicImagePixels : public DeviceTest {
protected:
    void Draw(DynamicWidget& widget) {
        // Clearing on every call keeps a previous Draw in the same test from showing through where
        // the widget now paints nothing.
        FillBackground(Color(0, 0, 0, 255));
        {
            Graphics g;
            // The widget paints relative to its own corner, so the context is moved there first.
            // For a widget at (10, 10), screen pixel (12, 12) is its local pixel (2, 2).
            g.Translate(widget.X(), widget.Y());
            FlagPair flags;
            widget.PaintTree(flags, g);
        }
        // The context's scope has ended by now, so its drawing is over before the device finishes
        // and the test reads pixels.
        device->Finish();
    }
};

TEST_F(DynamicImagePixels, TheCurrentFrameIsDrawnAtTheWidget) {
    // The widget gets a raw pointer. Declaring the image first makes it outlive the widget, as
    // locals are destroyed in reverse order.
    auto image = StripImage(8, 8, {0xffff0000u, 0xff00ff00u});
    DynamicWidget widget(10.0f, 10.0f, image.get(), 1.0f);
    Draw(widget);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xffff0000u));
    widget.SetFrame(1);
    Draw(widget);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xff00ff00u));
    // The widget covers x = 10 to 17. If the whole strip were drawn, x = 19 would fall in its
    // second cell and be green.
    EXPECT_TRUE(NearArgb(Pixel(19, 12), kBlack)) << "one cell wide";
    EXPECT_TRUE(NearArgb(Pixel(9, 12), kBlack));

    widget.SetProperty("opacity", 0.0f);
    Draw(widget);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), kBlack)) << "opacity 0 draws nothing";
}

TEST_F(DynamicImagePixels, CrossfadeMixesTheTwoFrames) {
    auto image = StripImage(8, 8, {0xffff0000u, 0xff00ff00u});
    DynamicWidget widget(10.0f, 10.0f, image.get(), 1.0f);
    widget.CrossfadeToFrame(1, 100.0f, nullptr);
    Draw(widget);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xffff0000u)) << "weight 1 shows the frame faded from";
    widget.Update(50.0f); // halfway along the straight line
    ASSERT_NEAR(widget.CrossfadeWeight(), 0.5f, 1e-4f);
    Draw(widget);
    // Red at half alpha, then green at half alpha over it, on black.
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xff408000u, 3));
    // This completes the 100 units of the fade, so only the target frame may remain, with no red
    // left over.
    widget.Update(50.0f);
    Draw(widget);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xff00ff00u));
}

TEST_F(DynamicImagePixels, ColoursAboveOneAddPasses) {
    struct Case {
        float red;
        float green;
        uint32_t expected;
    };
    // The picture is (100, 50, 50): each pass adds what is left of the colour, at most one picture.
    const Case cases[] = {
        {1.0f, 1.0f, 0xff643232u}, {0.5f, 1.0f, 0xff323232u}, // below 1: tinted, one pass
        {1.5f, 1.0f, 0xff963232u},                            // 100 + 50
        {2.5f, 1.0f, 0xfffa3232u},                            // 100 + 100 + 50
        {2.5f, 0.0f, 0xfffa0032u},                            // blue stays at 1: one picture's worth
    };
    auto image = StripImage(8, 8, {0xff643232u});
    for (const Case& c : cases) {
        // A fresh widget per case, so no colour factor carries over from the one before.
        DynamicWidget widget(10.0f, 10.0f, image.get(), 1.0f);
        widget.SetProperty("red", c.red);
        widget.SetProperty("green", c.green);
        Draw(widget);
        EXPECT_TRUE(NearArgb(Pixel(12, 12), c.expected, 3)) << c.red << " " << c.green;
        EXPECT_EQ(widget.DrawMode(), 0) << "the widget's own mode is untouched";
    }
}

TEST_F(DynamicImagePixels, TheMaskCutsTheImage) {
    auto image = StripImage(8, 8, {0xffffffffu});
    // Two mask frames: the first opaque on its left half, the second on its right half.
    std::vector<uint32_t> pixels(8 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        // Columns 0 and 1 are the left half of the first 4 x 4 cell; columns 6 and 7 are the right
        // half of the second. The rest stays at alpha 0.
        pixels[static_cast<size_t>(y) * 8 + 0] = pixels[static_cast<size_t>(y) * 8 + 1] = 0xffffffffu;
        pixels[static_cast<size_t>(y) * 8 + 6] = pixels[static_cast<size_t>(y) * 8 + 7] = 0xffffffffu;
    }
    ImageSurface mask;
    mask.SetPixels(true, pixels.data(), 8, 4);
    mask.SetCellGrid(2, 1);
    DynamicWidget widget(10.0f, 10.0f, image.get(), 1.0f);
    widget.SetMaskImage(&mask);
    Draw(widget);
    // Each mask column covers two pixels, so the opaque half spans x = 10 to 13. The samples at 11
    // and 16 keep clear of the edge at 14, where filtering could blend.
    EXPECT_TRUE(NearArgb(Pixel(11, 14), 0xffffffffu)) << "the 4-pixel mask is stretched over 8 pixels";
    EXPECT_TRUE(NearArgb(Pixel(16, 14), kBlack));
    // The picture has a single cell, so the mask's frame is chosen independently of the picture's.
    widget.SetMaskFrame(1);
    Draw(widget);
    EXPECT_TRUE(NearArgb(Pixel(11, 14), kBlack));
    EXPECT_TRUE(NearArgb(Pixel(16, 14), 0xffffffffu));
}

TEST_F(DynamicImagePixels, TileTextureRepeatsTheFrameOverTheScaledArea) {
    // A 4 x 4 tile: red with a white first column.
    std::vector<uint32_t> pixels(16, 0xffff0000u);
    for (int y = 0; y < 4; ++y) {
        pixels[static_cast<size_t>(y) * 4] = 0xffffffffu;
    }
    ImageSurface tile;
    tile.SetPixels(true, pixels.data(), 4, 4);
    DynamicWidget widget(10.0f, 10.0f, &tile, 1.0f);
    // Ten pixels hold two and a half tiles: white columns fall at x = 10, 14 and 18, and the third
    // tile is cut after x = 19. An uncut tile would show red at x = 20.
    widget.Resize(10, 4);
    widget.SetTileTexture(true);
    Draw(widget);
    for (int x : {10, 14, 18}) {
        EXPECT_TRUE(NearArgb(Pixel(x, 12), 0xffffffffu)) << x;
        EXPECT_TRUE(NearArgb(Pixel(x + 1, 12), 0xffff0000u)) << x + 1;
    }
    EXPECT_TRUE(NearArgb(Pixel(20, 12), kBlack)) << "cut at the widget's width";
}

TEST_F(DynamicImagePixels, RotatedScaledImageAndItsTessellationLandAlike) {
    // 20 x 10, turned a quarter and doubled about its centre (20, 15): 40 wide... 20 x 40 upright.
    auto image = StripImage(20, 10, {0xff00ff00u});
    // Both ways of drawing must meet the same expectations. The turned picture spans x = 10 to 30
    // and y = -5 to 35, so its top is off screen and only the bottom edge is sampled.
    for (bool tessellated : {false, true}) {
        DynamicWidget widget(10.0f, 10.0f, image.get(), 1.0f);
        widget.SetProperty("angle", kQuarterTurn);
        widget.SetProperty("scale_x", 2.0f);
        widget.SetProperty("scale_y", 2.0f);
        if (tessellated) {
            widget.SetTesselation(4, 2);
        }
        Draw(widget);
        const char* what = tessellated ? "tessellated" : "one quad";
        EXPECT_TRUE(NearArgb(Pixel(20, 15), 0xff00ff00u)) << what;
        EXPECT_TRUE(NearArgb(Pixel(11, 15), 0xff00ff00u)) << what << ": 20 wide after the turn";
        EXPECT_TRUE(NearArgb(Pixel(20, 34), 0xff00ff00u)) << what << ": 40 tall after the turn";
        // Scaling without the turn would span x = 0 to 40 and colour both this pixel and the one
        // at x = 31.
        EXPECT_TRUE(NearArgb(Pixel(9, 15), kBlack)) << what;
        EXPECT_TRUE(NearArgb(Pixel(31, 15), kBlack)) << what;
        EXPECT_TRUE(NearArgb(Pixel(20, 36), kBlack)) << what;
        // The hit test agrees with the picture.
        EXPECT_TRUE(widget.HitsPrecisely(1.0f, -4.0f)) << what;
        // Screen (8, 15), just left of the turned picture, though a scaled but unturned one would
        // cover it.
        EXPECT_FALSE(widget.HitsPrecisely(-2.0f, 5.0f)) << what;
    }
}

TEST_F(DynamicImagePixels, AnOwnedImageChangesForThisWidgetAlone) {
    auto image = StripImage(8, 8, {0xffff0000u, 0xff0000ffu});
    DynamicWidget mine(10.0f, 10.0f, image.get(), 1.0f);
    DynamicWidget other(30.0f, 10.0f, image.get(), 1.0f);
    // Asserted because the painting below must go to a private copy; on the shared image it would
    // change the other widget too.
    ASSERT_TRUE(mine.OwnImage());
    EXPECT_TRUE(mine.OwnsImage());
    EXPECT_NE(mine.GetImage(), image.get());
    EXPECT_EQ(mine.FrameCount(), 2);
    // Paint into the copy's first cell.
    {
        auto* copy = mine.GetImage()->GetSurface();
        Graphics g(copy);
        g.SetColor(Color(255, 255, 0, 255));
        g.SetDrawMode(DrawMode::Replace);
        // Covers exactly the first cell; the second, from x = 8 on, keeps its blue for the last
        // check.
        g.FillRect(0, 0, 8, 8);
    }
    Draw(mine);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xffffff00u));
    Draw(other);
    EXPECT_TRUE(NearArgb(Pixel(32, 12), 0xffff0000u)) << "the shared image is untouched";
    mine.SetFrame(1);
    Draw(mine);
    EXPECT_TRUE(NearArgb(Pixel(12, 12), 0xff0000ffu)) << "the copy keeps the other cells";
}

} // namespace
} // namespace zintra
