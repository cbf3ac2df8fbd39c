// The transform of a dynamic widget: the matrix, mapping points through it, hit tests and drawing.
#include "animation/DynamicWidget.h"
#include "data/Constants.h"
#include "support/DeviceFixture.h"
#include "gfx/ImageSurface.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zintra {
namespace {

constexpr float kQuarterTurn = 1.5707964f;

// Where a widget-local point lands in the parent under the widget's matrix about its centre.
FPoint3 Through(DynamicWidget& widget, float x, float y) {
    float cx = static_cast<float>(widget.Width()) * 0.5f;
    float cy = static_cast<float>(widget.Height()) * 0.5f;
    FPoint3 p = widget.TransformMatrix().Transform(x - cx, y - cy);
    return {p.x + cx, p.y + cy, p.z};
}

TEST(DynamicTransform, MatrixParts) {
    DynamicWidget widget(0.0f, 0.0f, nullptr, 1.0f);
    widget.Resize(40, 20);
    EXPECT_FALSE(widget.HasTransform());
    EXPECT_TRUE(widget.TransformMatrix().IsIdentity());

    struct Row {
        const char* what;
        std::function<void(DynamicWidget&)> set;
        float x, y;   // a local point
        float ex, ey; // where it lands
    };
    const Row rows[] = {
        {"scale about the centre", [](DynamicWidget& w) { w.SetProperty("scale_x", 2.0f); }, 30, 5, 40, 5},
        {"a quarter turn is clockwise on the screen",
         [](DynamicWidget& w) { w.SetProperty("angle", kQuarterTurn); }, 30, 10, 20, 20},
        {"shear follows y minus the y offset",
         [](DynamicWidget& w) {
             w.SetProperty("shear_x", 0.5f);
             w.SetProperty("shear_y_offset", -10.0f);
         },
         20, 10, 25, 10},
        {"flip mirrors about the centre", [](DynamicWidget& w) { w.Flip(false); }, 0, 0, 40, 0},
        {"rotation about a custom centre",
         [](DynamicWidget& w) {
             w.SetCenter(0.0f, 0.0f, 0.0f);
             w.SetProperty("angle", kQuarterTurn);
         },
         10, 0, 0, 10},
        {"scale about a custom centre",
         [](DynamicWidget& w) {
             w.SetCenter(40.0f, 20.0f, 0.0f);
             w.SetProperty("scale_y", 0.5f);
         },
         0, 0, 0, 10},
    };
    for (const Row& row : rows) {
        DynamicWidget w(0.0f, 0.0f, nullptr, 1.0f);
        w.Resize(40, 20);
        row.set(w);
        EXPECT_TRUE(w.IsTransformDirty()) << row.what;
        EXPECT_TRUE(w.HasTransform()) << row.what;
        FPoint3 p = Through(w, row.x, row.y);
        EXPECT_NEAR(p.x, row.ex, 1e-3f) << row.what;
        EXPECT_NEAR(p.y, row.ey, 1e-3f) << row.what;
        // The inverse takes it back.
        float cx = 20.0f;
        float cy = 10.0f;
        FPoint3 back = w.InverseTransformMatrix().Transform(p.x - cx, p.y - cy);
        EXPECT_NEAR(back.x + cx, row.x, 1e-3f) << row.what;
        EXPECT_NEAR(back.y + cy, row.y, 1e-3f) << row.what;
    }
}

TEST(DynamicTransform, RotationAxisTiltsOutOfThePlane) {
    DynamicWidget widget(0.0f, 0.0f, nullptr, 1.0f);
    widget.Resize(40, 20);
    widget.SetRotationAxis(0.0f, 2.0f, 0.0f); // normalised to the y axis
    EXPECT_FLOAT_EQ(widget.RotationAxis()[1], 1.0f);
    widget.SetProperty("angle", kQuarterTurn);
    // Turning a quarter about y folds x onto depth: the right edge comes to the centre line.
    FPoint3 p = Through(widget, 40.0f, 10.0f);
    EXPECT_NEAR(p.x, 20.0f, 1e-3f);
    widget.SetRotationAxis(0.0f, 0.0f, 0.0f); // no direction: kept
    EXPECT_FLOAT_EQ(widget.RotationAxis()[1], 1.0f);
}

TEST(DynamicTransform, HitsAndAbsolutePositionsGoThroughRecursiveTransforms) {
    test::FakeHost host;
    WidgetManager manager(host);
    // A 20 x 20 parent at (20, 12), turned a quarter and doubled, with a 10 x 10 child in its
    // top-left quarter. The child ends up at (30..50, 2..22).
    auto* parent = new DynamicWidget(20.0f, 12.0f, nullptr, 1.0f);
    parent->Resize(20, 20);
    auto* child = new DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    child->Resize(10, 10);
    child->SetMouseVisible(true);
    manager.AttachChild(parent);
    parent->AttachChild(child);
    parent->SetProperty("angle", kQuarterTurn);
    parent->SetProperty("scale_x", 2.0f);
    parent->SetProperty("scale_y", 2.0f);

    // Without recursion only the parent's own image is transformed: the child stays put.
    EXPECT_EQ(manager.FindWidgetAt(22.0f, 14.0f, kDefaultWidgetFlags).widget, child);
    EXPECT_FLOAT_EQ(child->GetProperty("abs_x").ToReal(), 20.0f);

    parent->SetTransformRecursion(true);
    EXPECT_EQ(manager.FindWidgetAt(22.0f, 14.0f, kDefaultWidgetFlags).widget, nullptr);
    WidgetHit hit = manager.FindWidgetAt(45.0f, 5.0f, kDefaultWidgetFlags);
    EXPECT_EQ(hit.widget, child);
    EXPECT_NEAR(hit.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.y, 2.5f, 1e-3f);
    // The child's origin (the parent's top-left corner) lands at the top-right of the turned box.
    EXPECT_NEAR(child->GetProperty("abs_x").ToReal(), 50.0f, 1e-3f);
    EXPECT_NEAR(child->GetProperty("abs_y").ToReal(), 2.0f, 1e-3f);
}

// A picture of one colour in memory, without a device.
std::unique_ptr<ImageSurface> PlainImage(int width, int height, uint32_t argb) {
    auto image = std::make_unique<ImageSurface>();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, argb);
    image->SetPixels(false, pixels.data(), width, height);
    return image;
}

TEST(DynamicTransform, PreciseHitCarriesThePointIntoTheImage) {
    std::unique_ptr<ImageSurface> picture = PlainImage(40, 20, 0xff000000u);
    ImageSurface& image = *picture;
    DynamicWidget widget(0.0f, 0.0f, &image, 1.0f);
    EXPECT_TRUE(widget.HitsPrecisely(39.0f, 19.0f));
    widget.SetProperty("angle", kQuarterTurn); // now 20 wide and 40 tall about (20, 10)
    EXPECT_FALSE(widget.HitsPrecisely(35.0f, 10.0f));
    EXPECT_TRUE(widget.HitsPrecisely(25.0f, 25.0f));
    EXPECT_TRUE(widget.HitsPrecisely(20.0f, -5.0f));
    widget.SetProperty("rel_clip_y1", 0.0f);
    EXPECT_FALSE(widget.HitsPrecisely(20.0f, -5.0f)) << "outside the clip rectangle";
    DynamicWidget plain(0.0f, 0.0f, nullptr, 1.0f);
    plain.Resize(10, 10);
    plain.SetProperty("angle", kQuarterTurn);
    EXPECT_TRUE(plain.HitsPrecisely(9.0f, 9.0f)) << "without an image the local box decides";
    EXPECT_FALSE(plain.HitsPrecisely(10.0f, 5.0f));
}

TEST(DynamicTransform, PreciseHitChecksTheAlphaOfThePixelAndTheMask) {
    Constants::Clear();
    Constants::Table()["opacity_threshold"] = Value::Int(100);
    // Two frames of 8 x 4: frame 0 opaque on its left half only, frame 1 opaque everywhere.
    std::vector<uint32_t> pixels(16 * 4, 0xff102030u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 4; x < 8; ++x) {
            pixels[static_cast<size_t>(y) * 16 + x] = 0x64102030u; // alpha 100: not above the threshold
        }
    }
    ImageSurface image;
    image.SetPixels(false, pixels.data(), 16, 4);
    image.SetCellGrid(2, 1);
    DynamicWidget widget(0.0f, 0.0f, &image, 1.0f);
    struct Case {
        const char* what;
        int frame;
        bool checkPixels;
        float x;
        bool hits;
    };
    const Case cases[] = {
        {"opaque pixel", 0, true, 1.0f, true},
        {"alpha at the threshold", 0, true, 5.0f, false},
        {"pixels not checked", 0, false, 5.0f, true},
        {"the current frame is read", 1, true, 5.0f, true},
    };
    for (const Case& c : cases) {
        widget.SetFrame(c.frame);
        widget.SetCheckPixels(c.checkPixels);
        EXPECT_EQ(widget.HitsPrecisely(c.x, 1.0f), c.hits) << c.what;
    }
    // A mask of half the size: its right half is clear, so the widget's right half misses.
    std::vector<uint32_t> maskPixels = {0xffffffffu, 0xffffffffu, 0, 0, 0xffffffffu, 0xffffffffu, 0, 0};
    ImageSurface mask;
    mask.SetPixels(false, maskPixels.data(), 4, 2);
    widget.SetCheckPixels(true);
    widget.SetFrame(1);
    widget.SetMaskImage(&mask);
    EXPECT_TRUE(widget.HitsPrecisely(2.0f, 1.0f));
    EXPECT_FALSE(widget.HitsPrecisely(6.0f, 1.0f)) << "the mask pixel at the scaled position is clear";
    Constants::Clear();
}

// A widget that fills its box with one colour.
class Swatch : public Widget {
public:
    explicit Swatch(Color color) : color_(color) {}
    void Paint(Graphics& g) override {
        g.SetColor(color_);
        g.FillRect(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
    }

private:
    Color color_;
};

using DynamicTransformPixels = DeviceTest;

TEST_F(DynamicTransformPixels, RotatedScaledSubtreeIsDrawnThroughTheMatrix) {
    FillBackground(Color(0, 0, 0, 255));
    DynamicWidget parent(20.0f, 12.0f, nullptr, 1.0f);
    parent.Resize(20, 20);
    parent.SetTransformRecursion(true);
    parent.SetProperty("angle", kQuarterTurn);
    parent.SetProperty("scale_x", 2.0f);
    parent.SetProperty("scale_y", 2.0f);
    auto* swatch = new Swatch(Color(255, 0, 0, 255));
    swatch->Resize(10, 10);
    parent.AttachChild(swatch);
    {
        Graphics g;
        g.Translate(parent.X(), parent.Y());
        FlagPair flags;
        parent.PaintTree(flags, g);
    }
    device->Finish();
    const uint32_t red = 0xffff0000;
    const uint32_t black = 0xff000000;
    EXPECT_TRUE(NearArgb(Pixel(45, 5), red));
    EXPECT_TRUE(NearArgb(Pixel(32, 20), red));
    EXPECT_TRUE(NearArgb(Pixel(22, 14), black)) << "the child's untransformed place stays empty";
    EXPECT_TRUE(NearArgb(Pixel(45, 30), black));
    EXPECT_TRUE(NearArgb(Pixel(55, 10), black));
}

} // namespace
} // namespace zintra

namespace zintra {
namespace {

TEST_F(DynamicTransformPixels, RecursiveClipAndColourReachTheSubtree) {
    FillBackground(Color(0, 0, 0, 255));
    DynamicWidget parent(10.0f, 10.0f, nullptr, 0.5f);
    parent.Resize(20, 20);
    parent.SetClippingRecursion(true);
    parent.SetProperty("rel_clip_x2", 10.0f); // the left half only
    parent.SetColorRecursion(DynamicWidget::ColorRecursion::Inherit);
    auto* swatch = new Swatch(Color(255, 0, 0, 255));
    swatch->Resize(20, 20);
    parent.AttachChild(swatch);
    {
        Graphics g;
        g.Translate(parent.X(), parent.Y());
        FlagPair flags;
        parent.PaintTree(flags, g);
    }
    device->Finish();
    EXPECT_TRUE(NearArgb(Pixel(12, 15), 0xff800000)) << "half opacity over black";
    EXPECT_TRUE(NearArgb(Pixel(25, 15), 0xff000000)) << "clipped away";

    // Opacity 0 with inherited colour draws nothing at all.
    FillBackground(Color(0, 0, 0, 255));
    parent.SetProperty("opacity", 0.0f);
    {
        Graphics g;
        g.Translate(parent.X(), parent.Y());
        FlagPair flags;
        parent.PaintTree(flags, g);
    }
    device->Finish();
    EXPECT_TRUE(NearArgb(Pixel(12, 15), 0xff000000));
}

} // namespace
} // namespace zintra

namespace zintra {
namespace {

TEST_F(DynamicTransformPixels, PostRenderColourTintsTheDrawnSubtree) {
    struct Row {
        float opacity;
        float green;
        uint32_t expected; // at a pixel covered by both swatches
    };
    // A red swatch with a half-transparent white swatch over it: tinted as one picture, the two
    // overlap before the tint, so the result differs from tinting each draw.
    const Row rows[] = {
        {1.0f, 1.0f, 0xffff8080},
        {0.5f, 1.0f, 0xff804040},
        {1.0f, 0.0f, 0xffff0080}, // green taken out of the pink
    };
    for (const Row& row : rows) {
        FillBackground(Color(0, 0, 0, 255));
        DynamicWidget parent(10.0f, 10.0f, nullptr, row.opacity);
        parent.Resize(20, 20);
        parent.SetColorRecursion(DynamicWidget::ColorRecursion::PostRender);
        parent.SetProperty("green", row.green);
        auto* red = new Swatch(Color(255, 0, 0, 255));
        red->Resize(20, 20);
        auto* white = new Swatch(Color(255, 255, 255, 128));
        white->Resize(20, 20);
        parent.AttachChild(red);
        parent.AttachChild(white);
        {
            Graphics g;
            g.Translate(parent.X(), parent.Y());
            FlagPair flags;
            parent.PaintTree(flags, g);
        }
        device->Finish();
        EXPECT_TRUE(NearArgb(Pixel(15, 15), row.expected, 3)) << row.opacity << " " << row.green;
        EXPECT_TRUE(NearArgb(Pixel(40, 40), 0xff000000));
    }
}

} // namespace
} // namespace zintra

namespace zintra {
namespace {

// A swatch whose colour can change behind the tree's back, to see what a cache still shows.
class QuietSwatch : public Widget {
public:
    void Paint(Graphics& g) override {
        g.SetColor(color);
        g.FillRect(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
    }
    Color color{255, 0, 0, 255};
};

class RenderCachePixels : public DeviceTest {
protected:
    void PaintAt(DynamicWidget& widget) {
        FillBackground(Color(0, 0, 0, 255));
        {
            Graphics g;
            g.Translate(widget.X(), widget.Y());
            FlagPair flags;
            widget.PaintTree(flags, g);
        }
        device->Finish();
    }
};

TEST_F(RenderCachePixels, CacheRedrawsThirtyFramesAfterAChange) {
    DynamicWidget cached(10.0f, 10.0f, nullptr, 1.0f);
    cached.Resize(10, 10);
    auto* swatch = new QuietSwatch;
    swatch->Resize(10, 10);
    cached.AttachChild(swatch);
    cached.SetCache(true, true);
    PaintAt(cached);
    EXPECT_TRUE(NearArgb(Pixel(15, 15), 0xffff0000));
    swatch->color = Color(0, 0, 255, 255);
    PaintAt(cached);
    EXPECT_TRUE(NearArgb(Pixel(15, 15), 0xffff0000)) << "the cached picture";

    swatch->Invalidate(); // reaches the cache through its parent
    EXPECT_EQ(cached.CacheCountdown(), 30);
    for (int frame = 1; frame < 30; ++frame) {
        PaintAt(cached);
    }
    EXPECT_TRUE(NearArgb(Pixel(15, 15), 0xffff0000)) << "still the old picture on the 29th frame";
    PaintAt(cached);
    EXPECT_TRUE(NearArgb(Pixel(15, 15), 0xff0000ff)) << "redrawn on the 30th";
}

TEST_F(RenderCachePixels, MovingACacheOnlyInvalidatesTheParentAndTheCacheMovesAlong) {
    test::FakeHost host;
    WidgetManager manager(host);
    auto* cached = new DynamicWidget(10.0f, 10.0f, nullptr, 1.0f);
    cached->Resize(10, 10);
    auto* swatch = new QuietSwatch;
    swatch->Resize(10, 10);
    cached->AttachChild(swatch);
    manager.AttachChild(cached);
    cached->SetCache(true, true);
    PaintAt(*cached);
    cached->SetProperty("x", 30.0f);
    EXPECT_EQ(cached->CacheCountdown(), 0) << "only the parent was invalidated";
    swatch->color = Color(0, 0, 255, 255);
    PaintAt(*cached);
    EXPECT_TRUE(NearArgb(Pixel(35, 15), 0xffff0000)) << "the old picture at the new place";
    EXPECT_TRUE(NearArgb(Pixel(15, 15), 0xff000000));
    EXPECT_EQ(cached->CacheCountdown(), 29) << "a new translation restarts the countdown";

    // Without following, moving invalidates the widget itself.
    cached->SetCache(true, true, false);
    PaintAt(*cached);
    cached->SetProperty("x", 20.0f);
    EXPECT_EQ(cached->CacheCountdown(), 30);
}

} // namespace
} // namespace zintra
