/*
 * Checks how Graphics turns drawing calls into operations on a target, using a target that notes
 * them and a test font that notes its strings. A draw is moved by the translation and cut to the
 * clip, then sent at once or, when batching, queued until a flush. Copies have their own state but
 * share the queue. A flush comes from FlushBatch, from the end of batching, from a changed
 * transform or from the end of the last copy, so several tests look at the noted calls on both
 * sides of that point.
 */
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFont.h"

namespace zintra {
namespace {

// A target that records the operations it receives.
class RecordingTarget : public ImageRenderTarget {
public:
    // One record serves several operations, and what an operation does not fill in keeps its
    // default. The image is a borrowed pointer, used to tell which image was drawn.
    struct Call {
        std::string op;
        ImageSurface* image = nullptr;
        float x = 0;
        float y = 0;
        FRect source;
        FRect clip;
        DrawMode mode = DrawMode::Normal;
        size_t count = 0;
        uint32_t color = 0;
    };

    // Width and height give a Graphics on this target its first clip.
    int Width() const override { return 200; }
    int Height() const override { return 100; }
    void FillRect(const FRect& rect, const Color& color, const DrawState& state) override {
        calls.push_back(
            {"FillRect", nullptr, rect.x, rect.y, rect, {}, state.mode, 0, color.ToPackedPremultiplied()});
    }
    void ClearRect(const IRect& r) override {
        calls.push_back({"ClearRect",
                         nullptr,
                         static_cast<float>(r.x),
                         static_cast<float>(r.y),
                         FRect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                               static_cast<float>(r.height)},
                         {}});
    }
    void BlitClipped(ImageSurface& image, float x, float y, const FRect& source, const FRect& clip,
                     const Color& color, const DrawState& state) override {
        calls.push_back(
            {"BlitClipped", &image, x, y, source, clip, state.mode, 1, color.ToPackedPremultiplied()});
    }
    void BlitTransformed(ImageSurface& image, const Matrix4& matrix, float x, float y, const FRect& source,
                         const FRect& clip, const Color& color, const DrawState& state) override {
        // The matrix and the colour are not noted, so color stays 0 in this record.
        calls.push_back({"BlitTransformed", &image, x, y, source, clip, state.mode, 1});
    }
    void DrawQueued(ImageSurface& image, std::span<const QueuedDraw> entries,
                    const DrawState& state) override {
        // Notes the first entry and the number of entries, so the batch must not be empty.
        calls.push_back({"DrawQueued",
                         &image,
                         entries[0].x,
                         entries[0].y,
                         entries[0].source,
                         {},
                         state.mode,
                         entries.size(),
                         entries[0].color});
    }
    void DrawPolyline(std::span<const FPoint> points, const FRect& clip, const Color& color,
                      const DrawState& state) override {
        // Replaces the line noted before and adds nothing to calls.
        polyline.assign(points.begin(), points.end());
    }

    std::vector<Call> calls;
    std::vector<FPoint> polyline;
};

TEST(Graphics, StartsClippedToItsTarget) {
    RecordingTarget target;
    Graphics g(&target);
    EXPECT_EQ(g.clip, (FRect{0, 0, 200, 100}));
    g.Translate(150, 50);
    g.SetClipRect(0, 0, 100, 100);
    // The rectangle asked for runs from (150, 50) to (250, 150) and is cut to the 200 x 100
    // target.
    EXPECT_EQ(g.clip, (FRect{150, 50, 50, 50}));
}

TEST(Graphics, CopiesKeepTheirOwnState) {
    RecordingTarget target;
    Graphics parent(&target);
    {
        // The copy starts from the parent's state and then changes its own; the checks after the
        // block show that nothing flows back.
        Graphics child(parent);
        child.Translate(10, 10);
        child.SetColor(Color(1, 2, 3));
        child.ClipRect(0, 0, 5, 5);
    }
    EXPECT_EQ(parent.TranslateX(), 0);
    EXPECT_EQ(parent.GetColor(), Color::White());
    EXPECT_EQ(parent.clip, (FRect{0, 0, 200, 100}));
}

TEST(Graphics, ImageDrawIsCutToTheClip) {
    ImageSurface image;
    image.Resize(20, 20);
    RecordingTarget target;
    Graphics g(&target);
    g.Translate(5, 5);
    g.ClipRect(0, 0, 10, 10);
    g.SetBatching(true);
    // Lands on x 0 to 20 and y 5 to 25, while the clip is 5 to 15 both ways. What is left starts 5
    // pixels into the image and is placed at (5, 5).
    g.DrawImage(&image, -5, 0);
    g.DrawImage(&image, 50, 50); // hidden: adds nothing
    g.FlushBatch();
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "DrawQueued");
    EXPECT_EQ(target.calls[0].count, 1u);
    EXPECT_EQ(target.calls[0].x, 5);
    EXPECT_EQ(target.calls[0].y, 5);
    EXPECT_EQ(target.calls[0].source, (FRect{5, 0, 10, 10}));
}

TEST(Graphics, BatchedDrawsAreGroupedByLayerModeAndImage) {
    ImageSurface a;
    a.Resize(4, 4);
    ImageSurface b;
    b.Resize(4, 4);
    RecordingTarget target;
    Graphics g(&target);
    g.SetBatching(true);
    g.OffsetBatchLayer(1);
    g.DrawImage(&a, 0, 0); // layer 1 comes after layer 0 however late it was queued
    g.OffsetBatchLayer(-1);
    // The images alternate, yet the six draws leave as two calls of three: within a layer and
    // mode, the order between images is given up for fewer calls.
    for (int i = 0; i < 3; ++i) {
        g.DrawImage(&a, static_cast<float>(i), 0);
        g.DrawImage(&b, static_cast<float>(i), 0);
    }
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImage(&b, 0, 0);
    g.SetDrawMode(DrawMode::Normal);
    EXPECT_TRUE(target.calls.empty());
    g.SetBatching(false); // flushes
    ASSERT_EQ(target.calls.size(), 4u);
    // Layer 0, mode Normal: one call per image, in the map's order.
    EXPECT_EQ(target.calls[0].mode, DrawMode::Normal);
    EXPECT_EQ(target.calls[0].count, 3u);
    EXPECT_EQ(target.calls[1].count, 3u);
    // Which of the two images goes first is left open.
    EXPECT_NE(target.calls[0].image, target.calls[1].image);
    EXPECT_EQ(target.calls[2].mode, DrawMode::Additive);
    EXPECT_EQ(target.calls[2].image, &b);
    EXPECT_EQ(target.calls[3].image, &a);
    EXPECT_EQ(target.calls[3].count, 1u);
    // The flush sends entries of two modes but leaves the current mode as it was.
    EXPECT_EQ(g.GetDrawMode(), DrawMode::Normal);
}

TEST(Graphics, CopiesShareTheQueueAndTheLastOneFlushes) {
    ImageSurface a;
    a.Resize(4, 4);
    RecordingTarget target;
    {
        Graphics root(&target);
        root.SetBatched(true);
        for (int i = 0; i < 2; ++i) {
            Graphics child(root);
            // The child is gone before the flush, so its translation has to be applied while
            // queueing.
            child.Translate(static_cast<float>(10 * i), 0);
            child.DrawImage(&a, 0, 0);
        }
        // Both children have ended, but root still holds the queue.
        EXPECT_TRUE(target.calls.empty());
    }
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].count, 2u);
}

TEST(Graphics, UnbatchedDrawGoesStraightToTheTarget) {
    ImageSurface a;
    a.Resize(8, 8);
    RecordingTarget target;
    Graphics g(&target);
    g.SetColor(Color(255, 0, 0, 128));
    g.DrawImage(&a, 1, 2);
    g.SetColorizeImages(true);
    // White is neutral in a product, so the second draw has the colour set above: red at alpha
    // 128, which premultiplies to 0x80800000.
    g.MultiplyModulation(Color(255, 255, 255, 255));
    g.DrawImage(&a, 1, 2);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].op, "BlitClipped");
    EXPECT_EQ(target.calls[0].color, 0xffffffffu); // images are white unless coloured
    EXPECT_EQ(target.calls[1].color, 0x80800000u);
}

TEST(Graphics, TransformedDrawQueuesOnlyWhenInsideTheClip) {
    ImageSurface a;
    a.Resize(10, 10);
    RecordingTarget target;
    Graphics g(&target);
    g.SetBatching(true);
    // This lies inside the clip even when turned, so it can wait in the queue.
    g.DrawImageTransformed(&a, Matrix4::RotationZ(0.5f), 50, 50, FRect{0, 0, 10, 10});
    EXPECT_TRUE(target.calls.empty());
    // Partly outside: the queue is flushed and the draw goes out at once.
    g.DrawImageTransformed(&a, Matrix4::Identity(), 0, 0, FRect{0, 0, 10, 10});
    ASSERT_EQ(target.calls.size(), 2u);
    // The queued draw goes out first; in the other order the older image would be painted over the
    // newer one.
    EXPECT_EQ(target.calls[0].op, "DrawQueued");
    EXPECT_EQ(target.calls[1].op, "BlitTransformed");
}

TEST(Graphics, FillRectIsCutToTheClipAsIntegers) {
    RecordingTarget target;
    Graphics g(&target);
    g.Translate(0.7f, 0);
    g.ClipRect(0, 0, 50, 50);
    // Starts at 40.7, which is taken down to 40, and ends at the clip's right edge of 50.7, hence
    // the width of 10.7. Vertically it runs from 40 to the clip's edge at 50.
    g.FillRect(40, 40, 30.9f, 30);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].source.x, 40);
    EXPECT_NEAR(target.calls[0].source.width, 10.7f, 1e-4);
    EXPECT_EQ(target.calls[0].source.height, 10);
    g.FillRect(60, 60, 10, 10);
    EXPECT_EQ(target.calls.size(), 1u);
}

TEST(Graphics, DrawRectIsAClosedOutline) {
    RecordingTarget target;
    Graphics g(&target);
    g.Translate(1, 1);
    // The outline runs through the outermost pixels, so a width of 4 from x 1 ends at 1 + 4 - 1 =
    // 4. The first point is repeated to close it.
    g.DrawRect(0, 0, 4, 3);
    std::vector<FPoint> expected = {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}};
    EXPECT_EQ(target.polyline, expected);
}

TEST(Graphics, TransformFlushesAndComposes) {
    ImageSurface a;
    a.Resize(4, 4);
    RecordingTarget target;
    Graphics g(&target);
    EXPECT_FALSE(g.GetTransform().has_value());
    g.SetBatching(true);
    g.DrawImage(&a, 0, 0);
    // The queued image belongs to the state before the transform, so it has to go out before the
    // new one applies.
    g.Transform(Matrix4::Translation(1, 0));
    EXPECT_EQ(target.calls.size(), 1u);
    g.Transform(Matrix4::Scaling(2, 2));
    FPoint3 p = g.GetTransform()->Transform(1, 1);
    // The earlier transform applies first: (1 + 1) * 2 = 4. The other order would give 1 * 2 + 1 =
    // 3.
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 2);
}

TEST(Graphics, CopyStateFlushesOnlyWhenBatchingEndsOrTheTransformChanges) {
    ImageSurface a;
    a.Resize(4, 4);
    RecordingTarget target;
    Graphics g(&target);
    g.SetBatching(true);
    GraphicsState batchedState = g.State();
    g.DrawImage(&a, 0, 0);
    // Batching and transform are the same in both states, so the queue can stay.
    g.CopyStateFrom(batchedState);
    EXPECT_TRUE(target.calls.empty());
    GraphicsState plain = batchedState;
    plain.batching = false;
    // Batching ends here. A queue left over would come out after later direct draws and cover
    // them.
    g.CopyStateFrom(plain);
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_FALSE(g.IsBatching());
}

TEST(Graphics, WriteStringJustifies) {
    TestFont font;
    font.widths['W'] = 41;
    RecordingTarget target;
    Graphics g(&target);
    g.SetFont(&font);
    struct Case {
        int justification;
        float x;
    } cases[] = {{0, 29}, {1, 59}, {2, 0}, {-1, 0}};
    // The text is 41 wide in a width of 100. Justification 0 centres it at 59 / 2 = 29.5, cut to
    // 29; 1 moves it to the right, at 59; 2 and -1 leave it at the left.
    for (const Case& c : cases) {
        font.drawn.clear();
        EXPECT_EQ(g.WriteString("W", 0, 30, 100, c.justification), 41);
        ASSERT_EQ(font.drawn.size(), 1u);
        EXPECT_EQ(font.drawn[0].x, c.x);
        EXPECT_EQ(font.drawn[0].y, 30);
    }
    font.drawn.clear();
    // The last two arguments pick a part of the text by start and length: 2 and 3 give "cde". A
    // length past the end is cut, and -1 means the rest. The width of that part is returned even
    // when drawing is switched off.
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, 100, 2, true, 2, 3), 30);
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, 100, 2, true, 4, 10), 20);
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, 100, 2, false, 1, -1), 50);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].text, "cde");
    EXPECT_EQ(font.drawn[1].text, "ef");
}

TEST(Graphics, WordWrapBreaksLines) {
    // Characters are 10 wide, so a width of 45 holds four: in "abc def" the space still fits, the
    // d does not, and the line breaks at the space.
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"abc def", 45, {"abc", "def"}},    // the space is not drawn
        {"abc   def", 45, {"abc ", "def"}}, // the break is at the last space that fits; none starts a line
        {"abcdef", 25, {"ab", "cd", "ef"}}, // a long word is cut between characters
        {"abc", 5, {"a", "b", "c"}},        // a line holds at least one character
        {"ab\ncd", 1000, {"ab", "cd"}},     // a line feed always starts a new line
        {"ab-cd", 35, {"ab-", "cd"}},       // the hyphen stays on its line
        {"abc def\nghi", 45, {"abc", "def", "ghi"}},
        {"abc \ndef", 35, {"abc", "def"}}, // a line feed right after the break is used up
        {"", 100, {}},
    };
    for (const Case& c : cases) {
        TestFont font;
        RecordingTarget target;
        Graphics g(&target);
        g.SetFont(&font);
        // A spacing of -1 takes the font's own, which is 20 here, and 2 justifies to the left.
        g.WriteWordWrapped(0, 0, c.width, c.text, -1, 2);
        std::vector<std::string> lines;
        for (const auto& d : font.drawn) {
            lines.push_back(d.text);
        }
        EXPECT_EQ(lines, c.lines) << c.text;
        for (size_t i = 0; i < font.drawn.size(); ++i) {
            // The first baseline lies 10 below the top of the block.
            EXPECT_EQ(font.drawn[i].y, 10 + 20 * static_cast<float>(i)) << c.text;
        }
    }
}

TEST(Graphics, WordWrapBlockHeights) {
    TestFont font;
    RecordingTarget target;
    Graphics g(&target);
    g.SetFont(&font);
    // (ascent - padding) + (n - 1) * spacing + descent = 10 + (n - 1) * 20 + 4.
    int widest = -1;
    // The last argument receives the width of the widest line and may be left out.
    EXPECT_EQ(g.GetWordWrappedHeight(45, "abc", -1, &widest), 14);
    EXPECT_EQ(widest, 30);
    EXPECT_EQ(g.GetWordWrappedHeight(45, "abc def", -1), 34);
    EXPECT_EQ(g.GetWordWrappedHeight(45, "abc def\n", -1), 54); // a trailing line feed adds a line
    // A spacing that is given replaces the font's: 10 + 30 + 4 = 44.
    EXPECT_EQ(g.GetWordWrappedHeight(45, "abc def", 30), 44);
    EXPECT_TRUE(font.drawn.empty()); // measuring draws nothing
    EXPECT_EQ(g.WriteWordWrapped(5, 100, 45, "abc def", -1, 0, &widest), 34);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].x, 12); // centred: 5 + (45 - 30) / 2
    // The top at 100 plus 10 down to the baseline.
    EXPECT_EQ(font.drawn[0].y, 110);
}

TEST(Graphics, WordWrapAtPutsTheFirstBaselineAtY) {
    TestFont font;
    RecordingTarget target;
    Graphics g(&target);
    g.SetFont(&font);
    // Here y is the baseline itself, so the first line is at 50 and not at 60. The height returned
    // is the same as for a block placed by its top.
    EXPECT_EQ(g.WriteWordWrappedAt(0, 50, 45, "abc def", 2), 34);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].y, 50);
    EXPECT_EQ(font.drawn[1].y, 70);
}

TEST(Graphics, NoFontDrawsNothing) {
    RecordingTarget target;
    Graphics g(&target);
    // Without a font, both calls return 0 as the width or height.
    EXPECT_EQ(g.WriteString("abc", 0, 0, 100, 0), 0);
    EXPECT_EQ(g.WriteWordWrapped(0, 0, 100, "abc", -1, 0), 0);
}

} // namespace
} // namespace zintra
