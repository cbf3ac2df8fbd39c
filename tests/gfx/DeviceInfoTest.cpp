/*
 * Checks calculations around the device that need no real one: fitting the logical picture into
 * the screen, the text of size reports, result names, limits derived from capabilities, and the
 * projection matrix. The results depend on the arguments alone, so inputs and expected values
 * stand side by side.
 */
#include "gfx/DeviceInfo.h"
#include "core/Matrix4.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

TEST(Presentation, FitsTheLogicalSizeIntoTheScreen) {
    // The smaller ratio sets the size: 1280 / 1024 is 1.25 and 1024 / 768 is 1.33, so the picture
    // becomes 1280 x 960 with bars of 32 above and below. The two flags are separate: at 1366 x
    // 768 the picture keeps its size but moves by 171, so it differs without scaling.
    struct Case {
        int logicalW, logicalH, screenW, screenH;
        bool stretch;
        IRect expected;
        bool scaling, differs;
    } cases[] = {
        {800, 600, 1920, 1080, false, {240, 0, 1440, 1080}, true, true}, // bars of (1920 - 1440) / 2
        {1024, 768, 1920, 1080, false, {240, 0, 1440, 1080}, true, true},
        {1024, 768, 1366, 768, false, {171, 0, 1024, 768}, false, true},
        {1024, 768, 1024, 768, false, {0, 0, 1024, 768}, false, false},
        {1024, 768, 2048, 1536, false, {0, 0, 2048, 1536}, true, true},
        {1024, 768, 1280, 1024, false, {0, 32, 1280, 960}, true, true},
        {1024, 768, 1920, 1080, true, {0, 0, 1920, 1080}, true, true},
    };
    for (const Case& c : cases) {
        PresentationGeometry g = ComputePresentation(c.logicalW, c.logicalH, c.screenW, c.screenH, c.stretch);
        EXPECT_EQ(g.present, c.expected) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(g.source, (IRect{0, 0, c.logicalW, c.logicalH}));
        EXPECT_EQ(g.scalingNeeded, c.scaling);
        EXPECT_EQ(g.rectDiffers, c.differs);
    }
}

TEST(Presentation, SizeReportLines) {
    // Sizes are padded to four columns and the parts of the ratio to two. 1024 and 768 share the
    // factor 256, which leaves 4:3; a zero size must give 0:0 without a division by zero.
    EXPECT_EQ(SizeReportLine("Application requests ", 1024, 768),
              "Application requests 1024 x  768 [ 4: 3]\n");
    EXPECT_EQ(SizeReportLine("Desktop is           ", 1920, 1080),
              "Desktop is           1920 x 1080 [16: 9]\n");
    EXPECT_EQ(SizeReportLine("Window is            ", 0, 0), "Window is               0 x    0 [ 0: 0]\n");
}

TEST(RenderDevice, ResultNames) {
    EXPECT_STREQ(ResultName(kResultOk), "RESULT_OK");
    EXPECT_STREQ(ResultName(kResultDirectXCreateFail), "RESULT_DIRECTX_CREATE_FAIL");
    EXPECT_STREQ(ResultName(kResultInvalidColorDepth), "RESULT_INVALID_COLORDEPTH");
    EXPECT_STREQ(ResultName(7), "RESULT_UNKNOWN");
    EXPECT_STREQ(ResultName(-1), "RESULT_UNKNOWN");
}

TEST(RenderDevice, LimitsFromCapabilities) {
    // An aspect of 0 means no limit here and becomes 65536. A width of 2048 is lowered to 2046,
    // while the 16384 below is kept.
    DeviceLimits free = LimitsFromCapabilities({2048, 2048, false, false, 0});
    EXPECT_EQ(free.maxWidth, 2046);
    EXPECT_EQ(free.maxAspect, 65536);
    EXPECT_FALSE(free.powersOfTwo);
    DeviceLimits large = LimitsFromCapabilities({16384, 16384, false, false, 8});
    EXPECT_EQ(large.maxWidth, 16384);
    EXPECT_EQ(large.maxAspect, 8);
    EXPECT_TRUE(LimitsFromCapabilities({2048, 2048, true, false, 0}).powersOfTwo);
    // The second flag lifts the power-of-two rule that the first one sets.
    EXPECT_FALSE(LimitsFromCapabilities({2048, 2048, true, true, 0}).powersOfTwo);
    // Capabilities of zero must still give limits above zero.
    DeviceLimits none = LimitsFromCapabilities({});
    EXPECT_EQ(none.minSize, 64);
    EXPECT_EQ(none.maxWidth, 64);
    EXPECT_EQ(none.maxAspect, 1);
}

TEST(Matrix4, ProjectionMapsTheDrawingPlaneToPixels) {
    Matrix4 p = Matrix4::TargetProjection(200, 100, false);
    // Clip space after the divide: (0, 0) is one corner, (200, 100) the other.
    FPoint3 a = p.Transform(0, 0);
    FPoint3 b = p.Transform(200, 100);
    FPoint3 c = p.Transform(100, 50);
    EXPECT_NEAR(a.x, -1, 1e-5);
    EXPECT_NEAR(a.y, -1, 1e-5);
    EXPECT_NEAR(b.x, 1, 1e-5);
    EXPECT_NEAR(b.y, 1, 1e-5);
    EXPECT_NEAR(c.x, 0, 1e-5);
    // The flag turns y over, so (0, 0) moves to the other edge of clip space.
    EXPECT_NEAR(Matrix4::TargetProjection(200, 100, true).Transform(0, 0).y, 1, 1e-5);
    // Points nearer the eye grow away from the centre.
    EXPECT_GT(p.Transform(200, 50, -100).x, 1.0f);
}

} // namespace
} // namespace zintra
