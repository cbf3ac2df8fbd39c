/*
 * Drives the render device and its drawing contexts against a real GL context and checks the
 * pixels that come back. A test typically paints a known background, draws through a Graphics
 * object, then compares single pixels with values worked out by hand. A default Graphics draws
 * into the device's draw buffer, while one given a surface draws into that surface. The later
 * fixtures start with a window larger than the draw buffer, so Present has to scale, and they
 * compare the back buffer after ReadBack. Further tests cover device loss and repeated Init,
 * handing the context between threads, the layer pool and the reported limits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <utility>

#include "support/DeviceFixture.h"
#include "gfx/ShaderProgram.h"
#include "gfx/SurfacePool.h"

namespace zintra {
namespace {

TEST_F(DeviceTest, InitReportsSizesAndLimits) {
    EXPECT_TRUE(device->IsReady());
    EXPECT_NE(log.find("Application requests   64 x   48 [ 4: 3]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Window is              64 x   48 [ 4: 3]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Draw buffer is         64 x   48 [ 4: 3]\n"), std::string::npos) << log;
    EXPECT_GE(device->Limits().maxWidth, 2046);
    EXPECT_EQ(device->Limits().minSize, 2);
    EXPECT_EQ(device->DrawBuffer()->Width(), 64);
    EXPECT_EQ(Graphics::ScreenImage(), device->DrawBuffer());
}

// A default config carries no window, so Init must return an error code, leave the device not
// ready and log the reason.
TEST_F(DeviceTest, InitWithoutAWindowFails) {
    RenderDevice other;
    std::string otherLog;
    other.SetLogSink([&](const std::string& line) { otherLog += line; });
    EXPECT_EQ(other.Init(DeviceConfig{}), kResultDirectXCreateFail);
    EXPECT_FALSE(other.IsReady());
    // rfind with position 0 matches at the start of the string alone, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(otherLog.rfind("Failed to initialize OpenGL: ", 0), 0u);
}

// The expected values are computed over grey 100. Normal adds the premultiplied source to the
// background times (1 - alpha): red 128 + 100 * 127/255 = 178 (b2), green and blue 50 (32).
// StraightAlpha multiplies by alpha once more: 128 * 128/255 + 50 = 114 (72). Subtractive takes
// the source from the background in alpha as well, so 255 - 255 leaves alpha 0. Replace stores the
// source as it arrives.
TEST_F(DeviceTest, FillsBlendInEveryMode) {
    const Color background(100, 100, 100, 255);
    struct Case {
        DrawMode mode;
        Color color;
        uint32_t expected;
    } cases[] = {
        // Red 255 at alpha 128 reaches the device as red 128 at alpha 128.
        {DrawMode::Normal, Color(255, 0, 0, 128), 0xffb23232},
        {DrawMode::StraightAlpha, Color(255, 0, 0, 128), 0xff723232},
        {DrawMode::Additive, Color(50, 60, 70, 255), 0xff96a0aa},
        {DrawMode::Subtractive, Color(50, 40, 30, 255), 0x00323c46},
        {DrawMode::Replace, Color(255, 0, 0, 128), 0x80800000},
        {DrawMode::Normal, Color::FromFloats(1, 0, 0, 0.5f), 0xffff3232},
    };
    for (const Case& c : cases) {
        // Repainted for each case, because the modes read what is already in the target and one
        // result would otherwise feed the next.
        FillBackground(background);
        {
            Graphics g;
            g.SetDrawMode(c.mode);
            g.SetColor(c.color);
            g.FillRect(10, 10, 20, 20);
        }
        EXPECT_TRUE(NearArgb(Pixel(15, 15), c.expected)) << static_cast<int>(c.mode);
        // A pixel outside the 20 x 20 fill must still be the plain background, alpha included.
        EXPECT_TRUE(NearArgb(Pixel(5, 5), 0xff646464)) << static_cast<int>(c.mode);
    }
}

// Half-transparent red over opaque black must give red 128 by either route: premultiplied colour
// is added as it is, straight colour is multiplied by alpha while blending (255 * 128/255 = 128).
TEST_F(DeviceTest, ImagesDrawPremultipliedOrStraight) {
    auto premultiplied = SolidImage(8, 8, 0x80ff0000, true);
    auto straight = SolidImage(8, 8, 0x80ff0000, false);
    EXPECT_FALSE(straight->IsPremultiplied());
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(premultiplied.get(), 0, 0);
        // Drawn in Normal, a straight image blends as straight alpha: the same result.
        g.DrawImage(straight.get(), 20, 0);
        // Shader blends without their shader draw as Normal.
        g.SetDrawMode(DrawMode::Multiply);
        g.DrawImage(premultiplied.get(), 40, 0);
    }
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xff800000));
    EXPECT_TRUE(NearArgb(Pixel(24, 4), 0xff800000));
    EXPECT_TRUE(NearArgb(Pixel(44, 4), 0xff800000));
}

// The three stencil draws leave the quadrants as top-left 0, top-right FF, bottom-left set and
// bottom-right 0. Two full-target fills with opposite tests then make that pattern visible as
// green and blue.
TEST_F(DeviceTest, StencilModesWriteOnlyTheStencil) {
    FillBackground(Color(0, 0, 0, 255));
    Graphics g;
    g.ClearStencil();
    g.SetColor(Color(255, 255, 255));
    g.SetDrawMode(DrawMode::StencilSet);
    g.FillRect(0, 0, 32, 48); // left half
    g.SetDrawMode(DrawMode::StencilInvert);
    g.FillRect(32, 0, 32, 24); // top-right: 0 becomes FF
    g.SetDrawMode(DrawMode::StencilClear);
    g.FillRect(0, 0, 32, 24); // top-left: back to 0
    EXPECT_TRUE(NearArgb(Pixel(10, 10), 0xff000000)) << "stencil modes draw no colour";
    EXPECT_TRUE(NearArgb(Pixel(40, 40), 0xff000000));
    g.SetDrawMode(DrawMode::Normal);
    // Test 1 lets the draw through where the stencil is not zero (top-right and bottom-left); test
    // 2 below lets it through where it is zero. Together the two fills cover the target once.
    g.SetStencilTest(1);
    g.SetColor(Color(0, 255, 0));
    g.FillRect(0, 0, 64, 48);
    g.SetStencilTest(2);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 64, 48);
    EXPECT_TRUE(NearArgb(Pixel(10, 10), 0xff0000ff));
    EXPECT_TRUE(NearArgb(Pixel(50, 10), 0xff00ff00));
    EXPECT_TRUE(NearArgb(Pixel(10, 40), 0xff00ff00));
    EXPECT_TRUE(NearArgb(Pixel(40, 40), 0xff0000ff));
}

TEST_F(DeviceTest, RenderTargetsGetAStencilWhenADrawFirstNeedsIt) {
    ImageSurface target(device.get(), 16, 16);
    {
        Graphics g(&target);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 16, 16);
        // Clearing a stencil that does not exist yet must not create one; the check after this
        // block relies on that.
        g.ClearStencil();
    }
    EXPECT_EQ(target.DeviceData().depthStencil, 0u) << "no draw needed one yet";
    {
        Graphics g(&target);
        g.SetColor(Color(255, 255, 255));
        // This is the first draw that needs a stencil, so the buffer has to be attached here, in
        // the middle of the target's life, without losing the red already drawn.
        g.SetDrawMode(DrawMode::StencilSet);
        g.FillRect(0, 0, 8, 16);
        g.SetDrawMode(DrawMode::Normal);
        g.SetStencilTest(1);
        g.SetColor(Color(0, 255, 0));
        g.FillRect(0, 0, 16, 16);
    }
    EXPECT_NE(target.DeviceData().depthStencil, 0u);
    // The new stencil started clear: only the half the stencil draw set lets the green through.
    EXPECT_TRUE(NearArgb(PixelOf(&target, 4, 8), 0xff00ff00));
    // The right half keeps the red of the first block, which shows both that the stencil there is
    // zero and that attaching it preserved the colour.
    EXPECT_TRUE(NearArgb(PixelOf(&target, 12, 8), 0xffff0000));
}

// ReleaseUnused frees surfaces that are back in the pool and have not been taken since the
// previous ReleaseUnused call. The call itself begins a new period, so the same surface can
// survive one call and go at the next.
TEST_F(DeviceTest, LayerSurfacesNothingTookSinceTheLastReleaseGo) {
    SurfacePool& pool = device->LayerPool();
    // Two nested layers need two surfaces; afterwards only the first is taken again.
    ImageSurface* first = pool.Take(32, 32);
    ImageSurface* second = pool.Take(32, 32);
    ASSERT_NE(first, second);
    pool.Return(second);
    pool.Return(first);
    // Counted while the pool still holds both surfaces, so the drop by one below can be put down
    // to the released surface.
    const int imagesWithBoth = device->Memory().images;
    EXPECT_EQ(pool.ReleaseUnused(), 0) << "both were taken since the pool began";

    EXPECT_EQ(pool.Take(32, 32), first);
    pool.Return(first);
    EXPECT_EQ(pool.ReleaseUnused(), 1) << "the second went unused";
    EXPECT_EQ(device->Memory().images, imagesWithBoth - 1) << "its device objects went with it";

    // A surface in use stays, however long it is held.
    EXPECT_EQ(pool.Take(32, 32), first);
    EXPECT_EQ(pool.ReleaseUnused(), 0);
    EXPECT_EQ(pool.ReleaseUnused(), 0);
    pool.Return(first);
    // The surface was last taken before the two calls above, and holding it did not count as a new
    // take, so once returned it goes at the first opportunity.
    EXPECT_EQ(pool.ReleaseUnused(), 1);
    // The pool is empty by now, so it has to make a new surface, here with another size than
    // before.
    ImageSurface* fresh = pool.Take(16, 16);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Width(), 16);
    pool.Return(fresh);
}

// The clip covers pixels 10 to 29 both ways, so 10 and 29 are checked as the last pixels inside, 9
// and 30 as the first outside.
TEST_F(DeviceTest, ClipCutsImagesAndTheScissorCutsTransformedDraws) {
    auto red = SolidImage(40, 40, 0xffff0000);
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.ClipRect(10, 10, 20, 20);
        g.DrawImage(red.get(), 0, 0);
        // A turned image through the scissor.
        g.Translate(30, 0);
        // The translation puts the image's centre at (40, 20), so the turned square covers (30,
        // 20). That pixel stays black below because the clip keeps its place in the target and
        // cuts the draw.
        g.DrawImageTransformed(red.get(), Matrix4::RotationZ(0.3f), 10, 20, FRect{0, 0, 40, 40});
    }
    EXPECT_TRUE(NearArgb(Pixel(10, 10), 0xffff0000));
    EXPECT_TRUE(NearArgb(Pixel(29, 29), 0xffff0000));
    EXPECT_TRUE(NearArgb(Pixel(9, 20), 0xff000000));
    EXPECT_TRUE(NearArgb(Pixel(30, 20), 0xff000000));
    EXPECT_TRUE(NearArgb(Pixel(20, 9), 0xff000000));
    {
        // A clip equal to the whole target switches the scissor off: the draw covers everything.
        Graphics g;
        // Doubled to 80 x 80 and centred on (32, 24), the image reaches past every edge of the 64
        // x 48 target. A scissor left over from the previous block would leave the corners black.
        g.DrawImageTransformed(red.get(), Matrix4::Scaling(2, 2), 32, 24, FRect{0, 0, 40, 40});
    }
    EXPECT_TRUE(NearArgb(Pixel(0, 0), 0xffff0000));
    EXPECT_TRUE(NearArgb(Pixel(63, 47), 0xffff0000));
}

// With batching on, draws are queued by layer and by image instead of in call order. Overlapping
// images within one layer are therefore ordered by the image map, and a caller who needs a certain
// order has to use batch layers.
TEST_F(DeviceTest, BatchingGroupsDrawsPerImageAndKeepsLayersInOrder) {
    auto a = SolidImage(8, 8, 0xffff0000);
    auto b = SolidImage(8, 8, 0xff00ff00);
    ImageSurface* later = std::max(a.get(), b.get()); // the image map is ordered by address
    FillBackground(Color(0, 0, 0, 255));
    // Read after the background fill, so that fill is not counted among the batched calls.
    int callsBefore = device->DrawCalls();
    {
        Graphics g;
        g.SetBatching(true);
        for (int i = 0; i < 4; ++i) {
            g.DrawImage(i % 2 == 0 ? a.get() : b.get(), 0, 0);
            g.DrawImage(i % 2 == 0 ? a.get() : b.get(), 20, 0);
        }
        // Queued in a higher batch layer first, drawn above the rest anyway.
        g.OffsetBatchLayer(1);
        g.DrawImage(a.get(), 40, 0);
        g.OffsetBatchLayer(-1);
        g.DrawImage(b.get(), 40, 0);
    }
    // Ten DrawImage calls become three: one for each of the two images in the base layer and one
    // for the image in the raised layer. The count is read after the scope closes, when the queue
    // has been drawn.
    EXPECT_EQ(device->DrawCalls() - callsBefore, 3);
    uint32_t laterColor = later == a.get() ? 0xffff0000 : 0xff00ff00;
    EXPECT_TRUE(NearArgb(Pixel(4, 4), laterColor));
    EXPECT_TRUE(NearArgb(Pixel(24, 4), laterColor));
    EXPECT_TRUE(NearArgb(Pixel(44, 4), 0xffff0000));
    {
        // Unbatched, the last call wins.
        Graphics g;
        g.DrawImage(a.get(), 0, 20);
        g.DrawImage(b.get(), 0, 20);
    }
    EXPECT_TRUE(NearArgb(Pixel(4, 24), 0xff00ff00));
}

// In layer mode draws add up in a separate surface, which is blended onto the target when the mode
// ends. Overlapping parts therefore add to each other before the background comes in: 128 + 128
// saturates to opaque red at x 10 to 19, while a single image gives 128 + 50 = 178 (b2) over grey
// 100.
TEST_F(DeviceTest, LayerModeAddsIntoALayerThenBlendsItOnTheTarget) {
    auto halfRed = SolidImage(20, 20, 0x80ff0000);
    FillBackground(Color(100, 100, 100, 255));
    {
        Graphics g;
        g.SetLayerMode(true);
        EXPECT_TRUE(g.IsLayered());
        g.SetDrawMode(DrawMode::Replace);
        // While the layer is active a requested mode is overridden by Additive. Replace would
        // otherwise wipe out what the layer already holds where the images overlap.
        EXPECT_EQ(g.GetDrawMode(), DrawMode::Additive);
        g.DrawImage(halfRed.get(), 0, 0);
        g.DrawImage(halfRed.get(), 10, 0);
        {
            Graphics child(g);
            child.SetLayerMode(false); // a copy draws into its owner's layer
            child.DrawImage(halfRed.get(), 40, 20);
        }
        g.SetLayerMode(false);
        // Ending the layer brings the mode back to Normal, not to the Replace asked for meanwhile.
        EXPECT_EQ(g.GetDrawMode(), DrawMode::Normal);
    }
    EXPECT_TRUE(NearArgb(Pixel(5, 5), 0xffb23232));
    EXPECT_TRUE(NearArgb(Pixel(15, 5), 0xffff0000)); // two halves added: opaque red
    EXPECT_TRUE(NearArgb(Pixel(45, 25), 0xffb23232));
    EXPECT_TRUE(NearArgb(Pixel(35, 35), 0xff646464));
    // The layer surface goes back to the pool and is reused cleared.
    {
        Graphics g;
        g.SetLayerMode(true);
        // An empty layer must leave the target as it was. Had the reused surface kept the red from
        // before, it would be blended a second time and change the pixel checked below.
        g.SetLayerMode(false);
    }
    EXPECT_TRUE(NearArgb(Pixel(5, 5), 0xffb23232));
}

// The position passed to DrawImageTransformed is the image's centre. A quarter turn makes the 20 x
// 6 bar cover about x 29 to 35 and y 14 to 34; unturned it would cover x 22 to 42, so the two
// black pixels tell the cases apart.
TEST_F(DeviceTest, RotatedImageTurnsAboutItsCentre) {
    auto bar = SolidImage(20, 6, 0xffffffff);
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImageTransformed(bar.get(), Matrix4::RotationZ(static_cast<float>(M_PI / 2)), 32, 24,
                               FRect{0, 0, 20, 6});
    }
    EXPECT_TRUE(NearArgb(Pixel(32, 16), 0xffffffff));
    EXPECT_TRUE(NearArgb(Pixel(32, 32), 0xffffffff));
    EXPECT_TRUE(NearArgb(Pixel(24, 24), 0xff000000));
    EXPECT_TRUE(NearArgb(Pixel(40, 24), 0xff000000));
}

// A line includes its end point, so 2 to 10 lights nine pixels. A rectangle's outline stays within
// its size: 10 x 5 at (20, 20) ends at (29, 24), and its inside is left empty.
TEST_F(DeviceTest, LinesLightBothEnds) {
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.SetColor(Color(255, 255, 0));
        g.DrawLine(2, 2, 10, 2);
        g.DrawRect(20, 20, 10, 5);
    }
    EXPECT_TRUE(NearArgb(Pixel(2, 2), 0xffffff00));
    EXPECT_TRUE(NearArgb(Pixel(10, 2), 0xffffff00));
    EXPECT_TRUE(NearArgb(Pixel(11, 2), 0xff000000));
    EXPECT_TRUE(NearArgb(Pixel(20, 20), 0xffffff00));
    EXPECT_TRUE(NearArgb(Pixel(29, 24), 0xffffff00));
    EXPECT_TRUE(NearArgb(Pixel(25, 22), 0xff000000));
}

TEST_F(DeviceTest, ClearRectMakesTransparentBlack) {
    FillBackground(Color(10, 20, 30, 255));
    {
        Graphics g;
        g.ClearRect(4, 4, 8, 8);
    }
    // Compared exactly and with alpha, since the cleared area must be fully transparent and not
    // just black.
    EXPECT_EQ(Pixel(5, 5), 0u);
    EXPECT_TRUE(NearArgb(Pixel(20, 20), 0xff0a141e, 0));
}

TEST_F(DeviceTest, CopyDrawBufferAndScreenshot) {
    FillBackground(Color(10, 20, 30, 255));
    {
        Graphics g;
        g.SetColor(Color(200, 0, 0));
        g.FillRect(0, 0, 4, 4);
    }
    std::unique_ptr<ImageSurface> copy = device->CopyDrawBuffer();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(NearArgb(PixelOf(copy.get(), 1, 1), 0xffc80000, 0));
    EXPECT_TRUE(NearArgb(PixelOf(copy.get(), 30, 30), 0xff0a141e, 0));

    std::string path = std::string(GLIMMORA_BINARY_DIR) + "/screenshot_test.png";
    ASSERT_TRUE(device->SaveScreenshot(path));
    std::ifstream file(path, std::ios::binary);
    // The whole file is read so that its header can be checked without a PNG decoder.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    // In a PNG, the 8-byte signature and the 8 bytes of chunk length and type put the width at
    // bytes 16 to 19 and the height at 20 to 23, high byte first. Both sizes are below 256, so the
    // last byte of each holds the value.
    EXPECT_EQ(bytes[19], 64); // IHDR width
    EXPECT_EQ(bytes[23], 48); // IHDR height
    std::remove(path.c_str());
    // A path that cannot be written must be reported through the return value.
    EXPECT_FALSE(device->SaveScreenshot("/nonexistent-folder/x.png"));
}

// A failed GL call is reported to the failure sink as its label followed by the GL error name, and
// the device must remain usable afterwards.
TEST_F(DeviceTest, FailedCallsAreRecordedWithTheirLabel) {
    std::vector<std::string> failures;
    device->SetFailureSink([&](const std::string& text) { failures.push_back(text); });
    // Plain images are cut into textures the device can make; a render target is one texture.
    auto huge = std::make_unique<ImageSurface>(device.get(), device->Limits().maxWidth + 1000, 1);
    {
        Graphics g;
        // Using the oversized surface as a source forces its texture to be made, which is where
        // the failure arises.
        g.DrawImage(huge.get(), 0, 0);
    }
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures[0], "CreateTexture: GL_INVALID_VALUE");
    // The first failure may be followed by others from the same draw, so LastFailure is compared
    // with the latest entry and not with the first.
    EXPECT_EQ(device->LastFailure(), failures.back());
    EXPECT_NE(log.find("create image texture failed!\n"), std::string::npos);
    // Drawing goes on.
    FillBackground(Color(1, 2, 3, 255));
    EXPECT_TRUE(NearArgb(Pixel(0, 0), 0xff010203, 0));
}

TEST_F(DeviceTest, DrawingSuspendedSkipsTheDrawBuffer) {
    FillBackground(Color(0, 0, 0, 255));
    device->SetDrawingSuspended(true);
    // This white fill must be dropped and not queued for later: the pixel is still black after
    // drawing has resumed.
    FillBackground(Color(255, 255, 255, 255));
    device->SetDrawingSuspended(false);
    EXPECT_TRUE(NearArgb(Pixel(0, 0), 0xff000000, 0));
}

// Surfaces outlive the device's resources. Releasing detaches them but keeps their pixels,
// including those that were drawn on the device, and after a new Init they can be drawn again
// without being reloaded.
TEST_F(DeviceTest, ImagesSurviveReleasingTheDevice) {
    auto red = SolidImage(8, 8, 0xffff0000);
    ImageSurface target(device.get(), 16, 16);
    {
        Graphics g(&target);
        g.DrawImage(red.get(), 0, 0);
    }
    device->ReleaseDeviceResources();
    EXPECT_FALSE(device->IsReady());
    EXPECT_EQ(red->Device(), nullptr);
    // The render target kept what was drawn into it.
    EXPECT_TRUE(NearArgb(PixelOf(&target, 2, 2), 0xffff0000, 0));
    {
        Graphics g(&target); // before the device is ready nothing happens
        g.DrawImage(red.get(), 8, 8);
    }
    DeviceConfig config = OffscreenConfig(*context, kWidth, kHeight);
    ASSERT_EQ(device->Init(config), kResultOk);
    {
        Graphics g;
        // Replace copies the target's transparent parts too; in Normal they would leave the draw
        // buffer showing through and the zero check below would say nothing.
        g.SetDrawMode(DrawMode::Replace);
        g.DrawImage(&target, 0, 0);
        g.DrawImage(red.get(), 30, 30);
    }
    EXPECT_TRUE(NearArgb(Pixel(2, 2), 0xffff0000, 0));
    // This pixel lies in the area the ignored draw at (8, 8) would have painted red, so zero
    // proves that draw had no effect.
    EXPECT_EQ(Pixel(12, 12), 0u);
    EXPECT_TRUE(NearArgb(Pixel(33, 33), 0xffff0000, 0));
}

TEST_F(DeviceTest, LoadingThreadTakesTheContextWithTheLock) {
    auto blue = SolidImage(4, 4, 0xff0000ff);
    ImageSurface target(device.get(), 8, 8);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // The lock is held over drawing and reading back, so the main thread's frames cannot take
        // the context in between.
        DeviceLock lock(*device);
        Graphics g(&target);
        g.DrawImage(blue.get(), 0, 0);
        target.GetPixels();
        // Set as the last step under the lock. The main thread has to keep drawing until then,
        // because its frames are what give the loader its turn.
        done = true;
    });
    // The main thread keeps drawing frames; it gives the context up while a loader waits.
    while (!done) {
        FillBackground(Color(0, 0, 0, 255));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    EXPECT_TRUE(NearArgb(PixelOf(&target, 1, 1), 0xff0000ff, 0));
    FillBackground(Color(9, 9, 9, 255));
    EXPECT_TRUE(NearArgb(Pixel(1, 1), 0xff090909, 0));

    // A main thread that blocks on the loader gives the context up first.
    auto green = SolidImage(4, 4, 0xff00ff00);
    std::thread second([&] {
        // No DeviceLock is taken here, so constructing and using the Graphics has to obtain the
        // context by itself.
        Graphics g(&target);
        g.DrawImage(green.get(), 4, 4);
    });
    // Has to come before join: the main thread draws no frames while it waits, so it would not
    // give the context up and the loader could not go on.
    device->ReleaseContext();
    second.join();
    EXPECT_TRUE(NearArgb(PixelOf(&target, 5, 5), 0xff00ff00, 0));
}

class PresentTest : public DeviceTest {
protected:
    // The window is 1920 x 1080 and the draw buffer 1024 x 768, so their aspect ratios differ and
    // bars are needed at the sides.
    void SetUp() override { Start(1920, 1080, 1024, 768); }
};

TEST_F(PresentTest, DrawBufferIsScaledAndCentredWithBars) {
    const PresentationGeometry& g = device->Presentation();
    // The scale is the smaller of 1920/1024 and 1080/768, which is 1.40625. The picture becomes
    // 1440 x 1080 and the remaining 480 pixels are split into two bars of 240.
    EXPECT_EQ(g.present, (IRect{240, 0, 1440, 1080}));
    {
        Graphics graphics;
        graphics.SetDrawMode(DrawMode::Replace);
        graphics.SetColor(Color(0, 200, 0));
        graphics.FillRect(0, 0, 1024, 768);
        graphics.SetColor(Color(200, 0, 0));
        graphics.FillRect(0, 0, 10, 768);
    }
    device->Present();
    ImageSurface* back = device->BackBuffer();
    ASSERT_TRUE(device->ReadBack(*back));
    // The picture spans x 240 to 1679, so 238 and 1681 test the bars close to its edges and 1678
    // its right side. The red strip of 10 logical pixels is about 14 wide here and contains x 242.
    EXPECT_TRUE(NearArgb(PixelOf(back, 100, 540), 0xff000000, 0));
    EXPECT_TRUE(NearArgb(PixelOf(back, 238, 540), 0xff000000, 0));
    EXPECT_TRUE(NearArgb(PixelOf(back, 242, 5), 0xffc80000));
    EXPECT_TRUE(NearArgb(PixelOf(back, 960, 540), 0xff00c800));
    EXPECT_TRUE(NearArgb(PixelOf(back, 1678, 1079), 0xff00c800));
    EXPECT_TRUE(NearArgb(PixelOf(back, 1681, 540), 0xff000000, 0));
    // The way back from window to draw buffer: (960 - 240) / 1.40625 = 512 and 540 / 1.40625 =
    // 384.
    FPoint p = device->WindowToLogical(960, 540);
    EXPECT_NEAR(p.x, 512, 0.01);
    EXPECT_NEAR(p.y, 384, 0.01);
}

// A HiDPI desktop at 200 %: the drawable has twice the game's pixels each way.
class DoubledPresentTest : public DeviceTest {
protected:
    void SetUp() override { Start(2048, 1536, 1024, 768); }
};

TEST_F(DoubledPresentTest, EachPixelBecomesASharpBlock) {
    EXPECT_EQ(device->Presentation().present, (IRect{0, 0, 2048, 1536}));
    {
        Graphics graphics;
        graphics.SetDrawMode(DrawMode::Replace);
        graphics.SetColor(Color(0, 200, 0));
        graphics.FillRect(0, 0, 1024, 768);
        graphics.SetColor(Color(200, 0, 0));
        // A column one pixel wide is the hardest case for scaling. At factor 2, column 100 must
        // become exactly window columns 200 and 201.
        graphics.FillRect(100, 0, 1, 768);
    }
    device->Present();
    ImageSurface* back = device->BackBuffer();
    ASSERT_TRUE(device->ReadBack(*back));
    // Filtering would blend the column into its neighbours.
    const std::pair<int, uint32_t> kColumns[] = {
        {199, 0xff00c800}, {200, 0xffc80000}, {201, 0xffc80000}, {202, 0xff00c800}};
    for (auto [x, colour] : kColumns) {
        EXPECT_TRUE(NearArgb(PixelOf(back, x, 700), colour, 0)) << x;
    }
}

// SetCursorImage returns true, and sets its flag, when the device draws the cursor itself during
// Present. It returns false when the hot spot lookup knows the image's name.
TEST_F(PresentTest, SoftwareCursorIsDrawnCentredOnThePointer) {
    auto cursor = SolidImage(16, 16, 0xffffffff);
    cursor->SetName("arrow");
    FillBackground(Color(0, 0, 0, 255));
    device->SetCursorPosition(512, 384);
    bool software = false;
    EXPECT_TRUE(device->SetCursorImage(cursor.get(), &software));
    EXPECT_TRUE(software);
    device->Present();
    ImageSurface* back = device->BackBuffer();
    ASSERT_TRUE(device->ReadBack(*back));
    // Logical (512, 384) is the window's centre; the 16-pixel cursor is 22.5 pixels wide there.
    EXPECT_TRUE(NearArgb(PixelOf(back, 960, 540), 0xffffffff));
    // The cursor reaches 11.25 pixels from its centre, so it spans about x 949 to 971 and y 529 to
    // 551: (950, 530) is just inside and (975, 555) just outside.
    EXPECT_TRUE(NearArgb(PixelOf(back, 950, 530), 0xffffffff));
    EXPECT_TRUE(NearArgb(PixelOf(back, 975, 555), 0xff000000));
    // The draw buffer itself never holds the cursor.
    EXPECT_TRUE(NearArgb(Pixel(512, 384), 0xff000000, 0));

    // A cursor with a configured hot spot is the system's: the device draws nothing.
    device->SetHotSpotLookup([](const std::string& name) -> std::optional<FPoint> {
        if (name == "hand") {
            return FPoint{1, 1};
        }
        // Names without an entry have no hot spot.
        return std::nullopt;
    });
    auto hand = SolidImage(16, 16, 0xffffffff);
    hand->SetName("hand");
    EXPECT_FALSE(device->SetCursorImage(hand.get(), &software));
    EXPECT_FALSE(software);
    device->Present();
    ASSERT_TRUE(device->ReadBack(*back));
    // The centre is black again, so the earlier arrow is gone as well and not merely left
    // unreplaced.
    EXPECT_TRUE(NearArgb(PixelOf(back, 960, 540), 0xff000000, 0));
}

} // namespace
} // namespace zintra

namespace zintra {
namespace {

TEST_F(DeviceTest, ShaderBlendDrawsThroughTheScratchImages) {
    // A program that multiplies the image (A) by the background copy (B) sees both scratch images.
    ShaderProgram multiply(*device, "vec4 PS(vec4 color, vec2 uv, vec2 uv2) {\n"
                                    "    return texture(Texture0, uv) * texture(Texture1, uv2);\n"
                                    "}\n");
    device->SetBlendShader(DrawMode::Multiply, &multiply);
    auto grey = SolidImage(16, 16, 0xff808080);
    FillBackground(Color(200, 100, 50, 255));
    {
        Graphics g;
        g.ClipRect(4, 4, 40, 40);
        g.SetDrawMode(DrawMode::Multiply);
        // The image covers 0 to 15 and the clip starts at 4, so (8, 8) is blended while (2, 2)
        // lies under the image but outside the clip.
        g.DrawImage(grey.get(), 0, 0);
    }
    EXPECT_TRUE(NearArgb(Pixel(8, 8), 0xff643219));    // 200 * 128 / 255 ...
    EXPECT_TRUE(NearArgb(Pixel(2, 2), 0xffc86432, 0)); // outside the clip: untouched
    // The shader is a local that ends with this test while the device lives on in the fixture, so
    // the device must let go of the pointer first.
    device->SetBlendShader(DrawMode::Multiply, nullptr);
}

} // namespace
} // namespace zintra

namespace zintra {
namespace {

// Configured capabilities can lower the limits but not raise them above what the driver offers.
// Calling Init again on a ready device is allowed and replaces the limits set before.
TEST_F(DeviceTest, CapabilitiesCanBeReportedSmallerThanTheDevice) {
    DeviceConfig config = OffscreenConfig(*context, kWidth, kHeight);
    config.capabilities = DeviceCapabilities{2048, 1024, true, false, 8};
    ASSERT_EQ(device->Init(config), kResultOk);
    EXPECT_EQ(device->Limits().maxWidth, 2048);
    EXPECT_EQ(device->Limits().maxHeight, 1024);
    EXPECT_TRUE(device->Limits().powersOfTwo);
    EXPECT_EQ(device->Limits().maxAspect, 8);
    // Far beyond what a driver offers, so the reported width must come out smaller than the
    // request.
    config.capabilities = DeviceCapabilities{1 << 30, 1 << 30, false, false, 0};
    ASSERT_EQ(device->Init(config), kResultOk);
    EXPECT_LT(device->Limits().maxWidth, 1 << 30);
}

TEST_F(DeviceTest, WindowResizeRefitsThePresentation) {
    // Twice as wide but no taller, so the scale stays at min(128/64, 48/48) = 1 and the added 64
    // columns become bars of 32. Window x 40 is then logical x 8.
    context->Resize(128, 48);
    device->WindowResized();
    int width = device->BackBuffer()->Width();
    if (width != 128) {
        GTEST_SKIP() << "the video driver keeps the drawable at " << width;
    }
    // (The offscreen driver reports the new size but keeps its surface, so no pixels are checked here.)
    EXPECT_EQ(device->Presentation().present, (IRect{32, 0, 64, 48}));
    EXPECT_TRUE(device->Presentation().rectDiffers);
    FPoint p = device->WindowToLogical(40, 10);
    EXPECT_NEAR(p.x, 8, 1e-4);
    EXPECT_NEAR(p.y, 10, 1e-4);
}

} // namespace
} // namespace zintra
