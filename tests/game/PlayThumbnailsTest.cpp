// The puzzle selection's pictures: active widgets, thumbnails and puzzle icons.
#include "game/play/ActiveWidget.h"
#include "game/play/PuzzleIcon.h"
#include "game/play/SmallGrid.h"
#include "game/rules/GameKey.h"
#include "support/AnimationTestSupport.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace glimmora {
namespace {

// The caller keeps the image. The script hosts store only a raw pointer to it, so it has to live
// as long as the widgets that may look it up.
std::unique_ptr<zintra::ImageSurface> Picture(int width, int height, uint32_t argb) {
    auto image = std::make_unique<zintra::ImageSurface>();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, argb);
    image->SetPixels(true, pixels.data(), width, height);
    return image;
}

// Picture codes without the palette image: code 0 is drawn as the plain colour (40, 90, 140).
ArtGrid TwoByTwo() {
    ArtGrid art;
    AppendArtText("AAAA AAAA", art);
    return art;
}

class Thumbnails : public zintra::test::ScriptFixture {};

TEST_F(Thumbnails, ActiveWidgetAnchorsByItsAlignmentAndKeepsItsHome) {
    auto picture = Picture(40, 20, 0xffffffff);
    scriptHost.images["pic"] = picture.get();
    struct Case {
        int alignment;
        float x;
    };
    // The anchor (100.7, 30.9) is first cut to (100, 30). With a picture 40 wide, -1 puts the left
    // edge there (100), 0 the middle (100 - 20 = 80) and 1 the right edge (100 - 40 = 60).
    for (const Case& c : {Case{-1, 100}, Case{0, 80}, Case{1, 60}}) {
        SCOPED_TRACE(c.alignment);
        ActiveWidget widget(environment, 100.7f, 30.9f, "pic", c.alignment);
        EXPECT_FLOAT_EQ(widget.X(), c.x) << "the anchor, kept whole";
        EXPECT_FLOAT_EQ(widget.Y(), 30);
        EXPECT_EQ(widget.Width(), 40);
        EXPECT_TRUE(widget.Label().empty());
        // Moving the widget must not change its home, or RestorePosition() would have nothing to
        // go back to.
        widget.Move(5, 5);
        widget.RestorePosition();
        EXPECT_FLOAT_EQ(widget.X(), c.x);
        EXPECT_FLOAT_EQ(widget.Y(), 30);
    }
}

TEST_F(Thumbnails, ActiveWidgetRaisedOnPressComesToTheFront) {
    auto picture = Picture(40, 20, 0xffffffff);
    scriptHost.images["pic"] = picture.get();
    auto* raised = new ActiveWidget(environment, 0, 0, "pic", -1);
    auto* plain = new ActiveWidget(environment, 0, 0, "pic", -1);
    raised->SetRaiseOnPress(true);
    // Attached first, this one starts behind the other. Pressing the plain widget leaves that
    // order alone, so the last check can pass only through the raise.
    root->AttachChild(raised);
    root->AttachChild(plain);
    plain->OnPress(1, 1, 1);
    EXPECT_EQ(root->Children().back(), plain);
    raised->OnPress(1, 1, 1);
    EXPECT_EQ(root->Children().back(), raised);
}

TEST_F(Thumbnails, SmallGridTilesShareTheBoardInsideItsFrame) {
    auto board = Picture(126, 126, 0xffffffff);
    scriptHost.images["SmallGrid10_glimmora7"] = board.get();
    SmallGrid grid(environment, 10, kGameKey);
    // The 3-pixel frame on both sides leaves 126 - 6 = 120 pixels for tiles: 120 / 10 = 12 here
    // and 120 / 15 = 8 below. The second grid has no board image and must still come out 126 wide.
    EXPECT_DOUBLE_EQ(grid.SmallTileSize(), 12.0);
    EXPECT_EQ(grid.Width(), 126);
    SmallGrid fifteen(environment, 15, kGameKey); // no board image
    EXPECT_DOUBLE_EQ(fifteen.SmallTileSize(), 8.0);
    EXPECT_EQ(fifteen.Width(), 126);

    SmallArtGrid open(environment, TwoByTwo(), {}, 30, 40, false, kGameKey);
    EXPECT_TRUE(open.ShowsBoard());
    EXPECT_FLOAT_EQ(open.X(), 30);
    EXPECT_FLOAT_EQ(open.HomeY(), 40);
}

TEST_F(Thumbnails, PuzzleIconCentresOnItsPointAndSparklesWhenNew) {
    // The script prints the size it was given, so the output shows both that it ran and with which
    // values. The number before the colon is the tick; 0 means it started without waiting for an
    // update.
    Define(
        R"(<animation name="new_puzzle_sparkles"><print message="width + literal(x) + height"/></animation>)");
    PuzzleEntry puzzle;
    puzzle.art = TwoByTwo();
    auto* fresh = new PuzzleIcon(environment, 100, 200, puzzle, true, {});
    auto* seen = new PuzzleIcon(environment, 300, 200, puzzle, false, {});
    root->AttachChild(fresh);
    root->AttachChild(seen);
    // Half of the 46 pixels is taken from the centre: 100 - 23 = 77 and 200 - 23 = 177.
    EXPECT_FLOAT_EQ(fresh->X(), 77);
    EXPECT_FLOAT_EQ(fresh->Y(), 177);
    EXPECT_EQ(fresh->Width(), 46);
    EXPECT_EQ(fresh->Height(), 46);
    // One line for two icons: the one that is not new has started no sparkles.
    EXPECT_EQ(Printed(), (zintra::test::Lines{"0:46x46"}));
    EXPECT_EQ(seen->ChildCount(), 0);
}

// Drawing needs the device; the environment hands it to the icons for their own pictures.
class DeviceEnvironment : public zintra::test::RecordingEnvironment {
public:
    using RecordingEnvironment::RecordingEnvironment;
    zintra::RenderDevice* Device() override { return device; }
    // Borrowed from the fixture, and null until ThumbnailDraw::SetUp() fills it in once the base
    // class has made the device.
    zintra::RenderDevice* device = nullptr;
};

class ThumbnailDraw : public zintra::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        environment.device = device.get();
        FillBackground(zintra::Color(0, 0, 0, 255));
    }

    zintra::AnimationTable table;
    zintra::test::ScriptHost host{table};
    DeviceEnvironment environment{host, table};
};

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kPictureColour = 0xff285a8c; // code 0 without the palette image

TEST_F(ThumbnailDraw, OpenPuzzleShowsItsBoardAndCompletedOneItsPicture) {
    auto board = Picture(18, 18, kGreen);
    host.images["SmallGrid2_glimmora7"] = board.get();
    struct Case {
        bool completed;
        uint32_t frame;   // a pixel of the 3-pixel frame
        uint32_t picture; // a pixel of the tile area
    };
    // The board is 18 pixels: two tiles of 6 and a frame of 3 on each side. With the grid at 10,
    // the tiles cover 10 to 21 and the frame reaches from 7 to 24, so 8 and 23 are frame pixels
    // and 20 lies in the last tile. A black frame means that no board was drawn.
    for (const Case& c : {Case{false, kGreen, kGreen}, Case{true, kBlack, kPictureColour}}) {
        SCOPED_TRACE(c.completed);
        // Both cases draw in the same place, so the green board of the first has to be wiped
        // before the second.
        FillBackground(zintra::Color(0, 0, 0, 255));
        SmallArtGrid grid(environment, TwoByTwo(), {}, 10, 10, c.completed, kGameKey);
        EXPECT_DOUBLE_EQ(grid.SmallTileSize(), 6.0);
        {
            zintra::Graphics g;
            // Paint() draws in the widget's own coordinates; without a tree the test has to move
            // the origin itself.
            g.Translate(grid.X(), grid.Y());
            grid.Paint(g);
        }
        device->Finish();
        EXPECT_TRUE(zintra::NearArgb(Pixel(8, 8), c.frame));
        EXPECT_TRUE(zintra::NearArgb(Pixel(20, 20), c.picture));
        EXPECT_TRUE(zintra::NearArgb(Pixel(23, 23), c.completed ? kBlack : kGreen)) << "past the picture";
    }
}

TEST_F(ThumbnailDraw, PuzzleIconDrawsItsPictureOnceIntoItsOwnImage) {
    PuzzleEntry puzzle;
    puzzle.art = TwoByTwo();
    // Centred on (23, 23), the 46-pixel icon starts at (0, 0), so the screen pixels below are also
    // pixels of its image. The picture covers 3 to 42, with a margin of 3 around it.
    PuzzleIcon icon(environment, 23, 23, puzzle, false, {});
    ASSERT_NE(icon.GetImage(), nullptr);
    EXPECT_TRUE(icon.OwnsImage());
    {
        zintra::Graphics g;
        g.Translate(icon.X(), icon.Y());
        icon.Paint(g);
    }
    device->Finish();
    EXPECT_TRUE(zintra::NearArgb(Pixel(1, 1), kBlack)) << "the margin";
    EXPECT_TRUE(zintra::NearArgb(Pixel(3, 3), kPictureColour));
    EXPECT_TRUE(zintra::NearArgb(Pixel(42, 42), kPictureColour)) << "40 pixels of picture";
    EXPECT_TRUE(zintra::NearArgb(Pixel(44, 44), kBlack));
}

} // namespace
} // namespace glimmora
