/*
 * Drives dynamic widgets without a device and compares what scripts, timers and the mouse see with
 * worked numbers. Properties are looked up by name as live floats, along with bits that group them
 * by kind, and expressions, tweens and oscillations work on those same floats. Time passes only
 * when a test calls Update, Tick or one of the manager's tick methods, so the state after a given
 * number of steps is predictable. Where a result depends on the tree, such as removal, redraw or
 * listener events, the widgets are attached to a WidgetManager over a FakeHost.
 */
#include "animation/DynamicWidget.h"
#include "data/TableExpressionHost.h"
#include "expr/ExpressionContext.h"
#include "expr/PropertyReference.h"
#include "gfx/ImageSurface.h"
#include "motion/Oscillation.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zintra;

// An image of cols x rows cells of 16 x 8 pixels, kept in memory without a device.
class FakeImage : public ImageSurface {
public:
    // The buffer covers the whole grid and the grid then divides it into cells: 4 x 2 makes a 64 x
    // 16 picture with eight cells. Widget sizes in the tests below follow from the 16 x 8 cell,
    // not from the picture.
    FakeImage(std::string name, int cols, int rows) {
        SetName(std::move(name));
        std::vector<uint32_t> pixels(static_cast<size_t>(16 * cols) * (8 * rows), 0xff808080u);
        SetPixels(false, pixels.data(), 16 * cols, 8 * rows);
        SetCellGrid(cols, rows);
    }
};

// The size comes from one cell and the frame count from the whole grid, 4 * 2 = 8. A negative
// opacity loses its sign, so -0.5 reads back as 0.5. A null image is allowed and leaves the widget
// with no size and no frames.
TEST(DynamicWidget, ConstructionTakesOneCellAndTheAbsoluteOpacity) {
    FakeImage image("IMAGE_TILE", 4, 2);
    DynamicWidget widget(10.0f, 20.0f, &image, -0.5f);
    EXPECT_EQ(widget.X(), 10.0f);
    EXPECT_EQ(widget.Width(), 16);
    EXPECT_EQ(widget.Height(), 8);
    EXPECT_EQ(widget.Opacity(), 0.5f);
    EXPECT_EQ(widget.FrameCount(), 8);
    DynamicWidget empty(1.0f, 2.0f, nullptr, 1.0f);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.FrameCount(), 0);
}

// The bits group the floats by what a write affects: 1 for position, 2 for the transform, 4 for
// colour and 8 for clipping, while 0 marks rates and clocks. Note that z counts as transform,
// unlike x and y.
TEST(DynamicWidget, FloatLookupNamesAndBits) {
    DynamicWidget widget(0.0f, 0.0f, nullptr, 1.0f);
    struct Row {
        const char* name;
        int bits;
    };
    const Row rows[] = {
        {"x", 1},
        {"y", 1},
        {"z", 2},
        {"angle", 2},
        {"scale_x", 2},
        {"scale_y", 2},
        {"shear_x", 2},
        {"shear_y", 2},
        {"shear_x_offset", 2},
        {"shear_y_offset", 2},
        {"opacity", 4},
        {"alpha", 4},
        {"red", 4},
        {"green", 4},
        {"blue", 4},
        {"frame_rate", 0},
        {"mask_frame_rate", 0},
        {"abs_clip_x1", 8},
        {"abs_clip_y2", 8},
        {"rel_clip_x1", 8},
        {"rel_clip_y2", 8},
        {"clock", 0},
        {"timer", 0},
    };
    for (const Row& row : rows) {
        // Reset for each row, so that a non-zero expectation cannot pass on bits left by the row
        // before.
        int bits = 0;
        EXPECT_NE(widget.FindFloat(row.name, bits), nullptr) << row.name;
        EXPECT_EQ(bits, row.bits) << row.name;
    }
    int bits = 0;
    EXPECT_EQ(widget.FindFloat("sparkle", bits), nullptr);
    // An unknown name is not an error: the write is refused with false, and the read gives a Bool
    // holding false rather than a real of 0.
    EXPECT_FALSE(widget.SetProperty("sparkle", 3.0f));
    EXPECT_EQ(widget.GetProperty("sparkle").Type(), ValueType::Bool);
    EXPECT_FALSE(widget.GetProperty("sparkle").ToBool());
}

// Checks both type and text, since a script sees whole-number properties as int and positions as
// real. The edges come from the position and the cell: right is 10 + 16 = 26, bottom is 20 + 8 =
// 28, and the centre is (18, 24). The scale of 2 and the flip change none of these, because they
// belong to the transform and not to the box.
TEST(DynamicWidget, TypedReads) {
    FakeImage image("IMAGE_TILE", 4, 1);
    DynamicWidget widget(10.0f, 20.0f, &image, 1.0f);
    widget.SetWidgetName("tile");
    widget.SetProperty("scale_x", 2.0f);
    widget.Flip(false);
    widget.SetFrame(3);
    TableExpressionHost host;
    VariableMap variables;
    variables["w"] = Value::Widget(&widget);
    ExpressionContext context(variables, host);
    struct Row {
        const char* text;
        const char* type;
        const char* string;
    };
    const Row rows[] = {
        {"w.x", "real", "10"},           {"w.right", "real", "26"},
        {"w.bottom", "real", "28"},      {"w.center_x", "real", "18"},
        {"w.center_y", "real", "24"},    {"w.width", "int", "16"},
        {"w.height", "int", "8"},        {"w.frame", "int", "3"},
        {"w.scale_x", "real", "2"},      {"w.flip_x", "bool", "true"},
        {"w.flip_y", "bool", "false"},   {"w.id", "string", "tile"},
        {"w", "widget", "tile"},         {"w.image", "image", "IMAGE_TILE"},
        {"w.changing", "bool", "false"}, {"w.opacity", "real", "1"},
        {"w.timer", "real", "1"},        {"w.abs_clip_x1", "real", "-1e+06"},
        {"w.abs_x", "real", "10"},       {"w.depth", "int", "0"},
    };
    for (const Row& row : rows) {
        Value v = context.Evaluate(row.text);
        EXPECT_STREQ(ValueTypeName(v.Type()), row.type) << row.text;
        EXPECT_EQ(v.ToString(), row.string) << row.text;
    }
    EXPECT_EQ(AsDynamicWidget(context.Evaluate("w")), &widget);
    // Only a value that holds a widget converts; an image value gives null, even when the image
    // was read from a widget.
    EXPECT_EQ(AsDynamicWidget(context.Evaluate("w.image")), nullptr);
    // References designate the live float and die with the widget.
    auto moving = std::make_unique<DynamicWidget>(5.0f, 0.0f, nullptr, 1.0f);
    // The script variable holds a plain integer, which realptr turns into the float on each
    // evaluation. That is why it follows the write of 7.5 without being set again, and why it can
    // outlive the widget and then read as 0.
    variables["m"] = Value::Int(moving->GetProperty("x_ptr").ToInt());
    EXPECT_EQ(context.Evaluate("realptr(m)").ToReal(), 5.0f);
    moving->SetProperty("x", 7.5f);
    EXPECT_EQ(context.Evaluate("realptr(m)").ToReal(), 7.5f);
    EXPECT_EQ(*PropertyReference::ResolveFloat(moving->GetProperty("x_ptr").ToInt()), 7.5f);
    moving.reset();
    EXPECT_EQ(context.Evaluate("realptr(m)").ToReal(), 0.0f);
}

// A script write sets the base value and the running oscillation's offset stays on top. The sine
// starts a quarter through its cycle, at its peak, so an amplitude of 10 lifts y from 100 to 110
// before any update. Writing 50 gives 60, and moving by 5 gives 65. Stopping takes the offset out
// again and leaves the base, 55.
TEST(DynamicWidget, ScriptWritesGoUnderOscillationOffsets) {
    DynamicWidget widget(0.0f, 100.0f, nullptr, 1.0f);
    TableExpressionHost host;
    VariableMap variables;
    int yBits = 0;
    // The oscillation target keeps this pointer and changes the widget's own y through it, so the
    // widget has to outlive the oscillation.
    float* y = widget.FindFloat("y", yBits);
    widget.Motion().AddOscillation(
        std::make_unique<Oscillation>(&widget, "bob", WaveByName("sine", variables, host), yBits,
                                      std::vector<Oscillation::Target>{{y, 10.0f}}, 200.0f, 0.25));
    EXPECT_NEAR(widget.Y(), 110.0f, 1e-4f);
    widget.SetProperty("y", 50.0f);
    EXPECT_NEAR(widget.Y(), 60.0f, 1e-4f);
    widget.MoveBy("x", "y", 3.0f, 5.0f);
    EXPECT_NEAR(widget.X(), 3.0f, 1e-4f);
    EXPECT_NEAR(widget.Y(), 65.0f, 1e-4f);
    widget.Motion().StopOscillation("bob", true);
    EXPECT_NEAR(widget.Y(), 55.0f, 1e-4f);
}

// Covering 100 in 50 ticks is 2 per tick. The hide request waits for the tween: visibility is
// checked before each update, so the widget may vanish only during the 50th. The request is
// cleared once carried out and does not apply to later tweens. At the end last_x holds the
// position before the final step, 98.
TEST(DynamicWidget, TweenHoldsTheWidgetChangingThenWhenDoneHides) {
    DynamicWidget widget(0.0f, 0.0f, nullptr, 1.0f);
    ASSERT_TRUE(widget.TweenProperty("x", 100.0f, 50.0f, nullptr));
    widget.WhenDone().hide = true;
    EXPECT_TRUE(widget.IsChanging());
    for (int tick = 1; tick <= 50; ++tick) {
        EXPECT_TRUE(widget.IsVisible()) << tick;
        widget.Update(1.0f);
        EXPECT_NEAR(widget.X(), 2.0f * tick, 1e-4f);
    }
    EXPECT_FALSE(widget.IsChanging());
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_FALSE(widget.WhenDone().hide);
    EXPECT_FLOAT_EQ(widget.GetProperty("last_x").ToReal(), 98.0f);
    EXPECT_FLOAT_EQ(widget.GetProperty("clock").ToReal(), 50.0f);
}

// The removal happens inside the widget's own second Update, when the two-tick tween ends. The
// widget leaves the tree at once but is handed to the host as pending, so it is not destroyed
// while its own method is still running.
TEST(DynamicWidget, WhenDoneRemoveLeavesTheTree) {
    test::FakeHost host;
    WidgetManager manager(host);
    auto* widget = new DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    manager.AttachChild(widget);
    widget->TweenProperty("alpha", 0.0f, 2.0f, nullptr);
    widget->WhenDone().remove = true;
    widget->Update(1.0f);
    EXPECT_TRUE(manager.HasChild(widget));
    widget->Update(1.0f);
    EXPECT_FALSE(manager.HasChild(widget));
    EXPECT_TRUE(host.IsPending(widget));
}

// The first track makes a single pass, so it stops at frame 3 and counts as a change in progress
// until then. A pass count of 0 repeats without end; if that counted as changing, anything waiting
// for the widget to settle would wait forever.
TEST(DynamicWidget, FrameCyclesThroughTheWidget) {
    FakeImage image("IMAGE_ANIM", 4, 1);
    DynamicWidget widget(0.0f, 0.0f, &image, 1.0f);
    widget.ConfigureTrack(false, FrameDirection::Both, 3, 1.0f, 1, 0, 0.0f, 0.0f, {});
    std::vector<int> frames;
    // The limit of 10 keeps a track that never finishes from hanging the test.
    while (widget.IsChanging() && frames.size() < 10) {
        widget.Update(1.0f);
        frames.push_back(widget.Frame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(widget.IsChanging());

    // max -1 counts from the image's frame count.
    widget.ConfigureTrack(false, FrameDirection::Forward, -1, 1.0f, 0, 0, 0.0f, 0.0f, {});
    // With four frames, -1 resolves to 4 - 1 = 3, the last valid index.
    EXPECT_EQ(widget.ImageTrack().max, 3);
    EXPECT_FALSE(widget.IsChanging()) << "endless cycles do not block";
}

// Frame switches to the new frame at once, while the weight belongs to the old one and falls from
// 1 to 0. After 5 of 10 ticks it is 0.5, and at 0 the widget stops counting as changing.
TEST(DynamicWidget, CrossfadeBetweenFrames) {
    FakeImage image("IMAGE_ANIM", 4, 1);
    DynamicWidget widget(0.0f, 0.0f, &image, 1.0f);
    widget.CrossfadeToFrame(0, 10.0f, nullptr);
    EXPECT_EQ(widget.Motion().ControllerCount(), 0u) << "same frame: nothing starts";
    widget.CrossfadeToFrame(2, 10.0f, nullptr);
    EXPECT_EQ(widget.Frame(), 2);
    EXPECT_EQ(widget.CrossfadeSource(), 0);
    EXPECT_EQ(widget.CrossfadeWeight(), 1.0f);
    EXPECT_TRUE(widget.IsChanging());
    for (int i = 0; i < 5; ++i) {
        widget.Update(1.0f);
    }
    EXPECT_NEAR(widget.CrossfadeWeight(), 0.5f, 1e-5f);
    for (int i = 0; i < 5; ++i) {
        widget.Update(1.0f);
    }
    EXPECT_EQ(widget.CrossfadeWeight(), 0.0f);
    EXPECT_FALSE(widget.IsChanging());

    // A track with a crossfade time fades into each new frame.
    widget.SetFrame(0);
    // Each frame lasts 2 ticks and each fade 4. The first update of 2 reaches frame 1 and starts
    // its fade at full weight; one more tick leaves 1 - 1/4 = 0.75, with the next frame not yet
    // due.
    widget.ConfigureTrack(false, FrameDirection::Forward, 3, 2.0f, 0, 0, 0.0f, 4.0f, {});
    widget.Update(2.0f);
    EXPECT_EQ(widget.Frame(), 1);
    EXPECT_EQ(widget.CrossfadeSource(), 0);
    EXPECT_EQ(widget.CrossfadeWeight(), 1.0f);
    widget.Update(1.0f);
    EXPECT_NEAR(widget.CrossfadeWeight(), 0.75f, 1e-5f);
    // Stopping all controllers ends the crossfade at once.
    widget.StopAllControllers();
    EXPECT_EQ(widget.CrossfadeWeight(), 0.0f);
}

// Flashing hides the widget straight away and runs on Tick, not on Update. The list holds every
// tick at which visibility flips, not only the showings: shown at 20, hidden at 25, shown at 30.
// The loop runs on to 40 to prove that the widget then stays visible.
TEST(DynamicWidget, FlashBlinksPerTick) {
    DynamicWidget widget(0.0f, 0.0f, nullptr, 1.0f);
    widget.StartFlash(5, 1);
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_TRUE(widget.IsChanging());
    std::vector<int> shownAt;
    bool visible = false;
    for (int tick = 1; tick <= 40; ++tick) {
        widget.Tick();
        if (widget.IsVisible() != visible) {
            visible = widget.IsVisible();
            shownAt.push_back(tick);
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{20, 25, 30}));
    EXPECT_FALSE(widget.IsChanging());
}

// The pivot is stored as the widget's middle minus the given centre. For a 16 x 8 widget, centre
// (0, 0, 3) gives (8, 4, -3), the depth having no middle to add. Centre x of 16 gives 8 - 16 = -8,
// and kKeepCenter leaves the other two components as they were.
TEST(DynamicWidget, SetCenterKeepsSentinelComponents) {
    FakeImage image("IMAGE_TILE", 1, 1);
    DynamicWidget widget(0.0f, 0.0f, &image, 1.0f); // 16 x 8
    widget.SetCenter(0.0f, 0.0f, 3.0f);
    EXPECT_EQ(widget.PivotOffset()[0], 8.0f);
    EXPECT_EQ(widget.PivotOffset()[1], 4.0f);
    EXPECT_EQ(widget.PivotOffset()[2], -3.0f);
    widget.SetCenter(16.0f, DynamicWidget::kKeepCenter, DynamicWidget::kKeepCenter);
    EXPECT_EQ(widget.PivotOffset()[0], -8.0f);
    EXPECT_EQ(widget.PivotOffset()[1], 4.0f);
    EXPECT_EQ(widget.PivotOffset()[2], -3.0f);
    EXPECT_TRUE(widget.IsTransformDirty());
}

// A frame that the new image lacks falls back to 0, as frame 3 does with two cells. A frame that
// still exists is kept, so frame 1 survives the change back to four cells.
TEST(DynamicWidget, SetImageResizesAndKeepsAValidFrame) {
    FakeImage four("IMAGE_FOUR", 4, 1);
    FakeImage two("IMAGE_TWO", 2, 1);
    DynamicWidget widget(0.0f, 0.0f, nullptr, 1.0f);
    widget.SetImage(&four);
    EXPECT_EQ(widget.Width(), 16);
    widget.SetFrame(3);
    widget.SetImage(&two);
    EXPECT_EQ(widget.Frame(), 0);
    widget.SetFrame(1);
    widget.SetImage(&four);
    EXPECT_EQ(widget.Frame(), 1);
}

// Timer factors multiply down the tree: one frame advances the parent's clock by 2 and the child's
// by 2 * 0.5 = 1. Absolute positions add the ancestors' offsets, here 100 + 10 and 50 + 5.
TEST(DynamicWidget, TimerScalesTheSubtreeAndAbsolutePositionAddsAncestors) {
    test::FakeHost host;
    WidgetManager manager(host);
    auto* parent = new DynamicWidget(100.0f, 50.0f, nullptr, 1.0f);
    auto* child = new DynamicWidget(10.0f, 5.0f, nullptr, 1.0f);
    manager.AttachChild(parent);
    parent->AttachChild(child);
    EXPECT_FLOAT_EQ(child->GetProperty("abs_x").ToReal(), 110.0f);
    EXPECT_FLOAT_EQ(child->GetProperty("abs_y").ToReal(), 55.0f);

    parent->SetProperty("timer", 2.0f);
    child->SetProperty("timer", 0.5f);
    manager.TickFractionFrame(1.0f);
    EXPECT_FLOAT_EQ(parent->GetProperty("clock").ToReal(), 2.0f);
    EXPECT_FLOAT_EQ(child->GetProperty("clock").ToReal(), 1.0f);
}

} // namespace

namespace {

// HitsPoint uses a box grown or shrunk about the centre (120, 110), with the right edge left out,
// so x = 140 misses. Half scale covers 110 to 130 by 105 to 115. Any rotated row uses a square of
// side 40 + 20 = 60 about the same centre, 90 to 150 by 80 to 140, a coarse test that ignores the
// actual angle.
TEST(DynamicWidgetHits, ScaledBoxAndRotatedSquare) {
    zintra::DynamicWidget widget(100.0f, 100.0f, nullptr, 1.0f);
    widget.Resize(40, 20);
    struct Row {
        float scale;
        float angle;
        float px; // parent coordinates
        float py;
        bool hit;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 100.0f, 100.0f, true},  {1.0f, 0.0f, 139.9f, 119.9f, true},
        {1.0f, 0.0f, 140.0f, 110.0f, false}, {0.5f, 0.0f, 105.0f, 110.0f, false}, // scaled about the centre
        {0.5f, 0.0f, 111.0f, 106.0f, true},  {2.0f, 0.0f, 85.0f, 95.0f, true},
        {1.0f, 0.5f, 120.0f, 79.5f, false},  {1.0f, 0.5f, 120.0f, 80.5f, true}, // square of side 60
        {1.0f, 0.5f, 149.0f, 110.0f, true},  {1.0f, 0.5f, 151.0f, 110.0f, false},
    };
    for (const Row& row : rows) {
        // The rows share one widget, so scale and angle are both written every time; otherwise a
        // row would inherit the transform of the one before.
        widget.SetProperty("scale_x", row.scale);
        widget.SetProperty("scale_y", row.scale);
        widget.SetProperty("angle", row.angle);
        EXPECT_EQ(widget.HitsPoint(row.px - widget.X(), row.py - widget.Y()), row.hit)
            << row.scale << " " << row.angle << " (" << row.px << ", " << row.py << ")";
    }
}

// Setting the right clip edge to 50 is not enough to lose the child at x = 70. Only with clipping
// recursion does the parent's clip apply to its subtree, and x = 30, inside the clip, still finds
// the child.
TEST(DynamicWidgetHits, ClippingRecursionHidesTheSubtreeOutsideTheClip) {
    zintra::test::FakeHost host;
    zintra::WidgetManager manager(host);
    auto* parent = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    parent->Resize(100, 100);
    auto* child = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    child->Resize(100, 100);
    child->SetMouseVisible(true);
    manager.AttachChild(parent);
    parent->AttachChild(child);
    EXPECT_EQ(parent->FindWidgetAt(70.0f, 10.0f, zintra::kDefaultWidgetFlags).widget, child);
    parent->SetProperty("rel_clip_x2", 50.0f);
    EXPECT_EQ(parent->FindWidgetAt(70.0f, 10.0f, zintra::kDefaultWidgetFlags).widget, child)
        << "without recursion the clip only cuts the image";
    parent->SetClippingRecursion(true);
    EXPECT_EQ(parent->FindWidgetAt(70.0f, 10.0f, zintra::kDefaultWidgetFlags).widget, nullptr);
    EXPECT_EQ(parent->FindWidgetAt(30.0f, 10.0f, zintra::kDefaultWidgetFlags).widget, child);
}

} // namespace

namespace {

// A write asks for a redraw only if the picture could differ. Moving or turning a fully
// transparent widget changes nothing on screen, but writing its alpha does, as that can make it
// appear. A hidden widget stays quiet even for alpha, and clock has no effect on the drawing.
TEST(DynamicWidgetChanges, WritesInvalidateOnlyWhatCanShow) {
    struct Row {
        float opacity;
        bool visible;
        const char* property;
        bool dirty;
    };
    const Row rows[] = {
        {1.0f, true, "x", true},      {0.0f, true, "x", false},      {0.0f, true, "alpha", true},
        {1.0f, true, "clock", false}, {1.0f, false, "alpha", false}, {1.0f, true, "rel_clip_x1", true},
        {0.0f, true, "angle", false},
    };
    for (const Row& row : rows) {
        zintra::test::FakeHost host;
        zintra::WidgetManager manager(host);
        // Supplies a Graphics with nothing behind it, so that PaintScreen can run without a
        // device.
        manager.SetFrameBegin([](zintra::Image*) { return zintra::Graphics(nullptr); });
        auto* widget = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, row.opacity);
        manager.AttachChild(widget);
        widget->SetVisible(row.visible);
        // Attaching the widget and setting its visibility may already ask for a redraw. Painting
        // once clears that, so the dirty flag afterwards reflects the property write alone.
        manager.PaintScreen();
        ASSERT_FALSE(manager.IsDirty());
        widget->SetProperty(row.property, 5.0f);
        EXPECT_EQ(manager.IsDirty(), row.dirty) << row.property << " at opacity " << row.opacity;
    }
}

} // namespace

namespace {

// Records the button events it hears as "event id [args]".
class RecordingListener : public zintra::DynamicWidget {
public:
    // The box is large enough to contain the points the button tests drag to, so leaving the child
    // still means staying over the listener.
    RecordingListener() : DynamicWidget(0.0f, 0.0f, nullptr, 1.0f) { Resize(200, 200); }
    void ButtonPressedWithCode(int id, int code) override { Log("press", id, code); }
    void ButtonReleased(int id) override { Log("release", id); }
    void ButtonHeld(int id) override { Log("held", id); }
    void ButtonEntered(int id) override { Log("enter", id); }
    void ButtonLeft(int id) override { Log("leave", id); }
    void ButtonMoved(int id, int x, int y) override { Log("move", id, x, y); }

    std::vector<std::string> events;
    int expectedId = 0; // the id written as "child"

private:
    // A value of -1 stands for an absent argument and is left out of the line, which gives
    // "release child" for an event without arguments and "move child 5 5" for one with two.
    void Log(const char* what, int id, int a = -1, int b = -1) {
        std::string line = std::string(what) + (id == expectedId ? " child" : " other");
        if (a != -1) {
            line += " " + std::to_string(a);
        }
        if (b != -1) {
            line += " " + std::to_string(b);
        }
        events.push_back(line);
    }
};

// The whole list is compared, so order and absence matter as much as presence. Positions arrive in
// the child's own coordinates: 15 on the screen is 5 in a child placed at 10. The first move
// reports both an enter and a move, while the move off the child reports only a leave.
TEST(DynamicWidgetButtons, MouseEventsReachTheParentAsListener) {
    zintra::test::FakeHost host;
    zintra::WidgetManager manager(host);
    auto* parent = new RecordingListener;
    auto* child = new zintra::DynamicWidget(10.0f, 10.0f, nullptr, 1.0f);
    child->Resize(20, 20);
    child->SetMouseVisible(true);
    manager.AttachChild(parent);
    parent->AttachChild(child);
    parent->expectedId = child->Id();
    ASSERT_EQ(child->GetButtonListener(), parent) << "the parent becomes the listener";

    manager.PointerMoved(15, 15);
    manager.PointerMoved(16, 15);
    manager.ButtonPressed(1, 16, 15);
    manager.TickFrame();
    manager.ButtonReleased(1, 16, 15);
    manager.ButtonPressed(1, 16, 15);
    manager.PointerMoved(50, 50); // dragged off the widget: no held notice, no release
    manager.TickFrame();
    manager.ButtonReleased(1, 50, 50);
    const std::vector<std::string> expected = {
        "enter child", "move child 5 5", "move child 6 5", "press child 1",
        "held child",  "release child",  "press child 1",  "leave child",
    };
    EXPECT_EQ(parent->events, expected);
}

// The child spans x from 10 to 30, so 15 is over it and 60 is not. Each row presses on the child
// first and varies only what happens before the release. With mouse listening off the pointer's
// place no longer matters, whereas losing the focus suppresses the release even over the widget.
TEST(DynamicWidgetButtons, ReleaseNeedsTheMouseOverOrListeningOffAndTheApplicationFocused) {
    struct Case {
        const char* what;
        bool listenToMouse;
        bool focused;
        int releaseX;
        bool reported;
    };
    const Case cases[] = {
        {"over the widget", true, true, 15, true},
        {"moved off", true, true, 60, false},
        {"moved off, not listening", false, true, 60, true},
        {"application without focus", true, false, 15, false},
    };
    for (const Case& c : cases) {
        zintra::test::FakeHost host;
        zintra::WidgetManager manager(host);
        auto* parent = new RecordingListener;
        auto* child = new zintra::DynamicWidget(10.0f, 10.0f, nullptr, 1.0f);
        child->Resize(20, 20);
        child->SetMouseVisible(true);
        child->SetListenToMouse(c.listenToMouse);
        manager.AttachChild(parent);
        parent->AttachChild(child);
        parent->expectedId = child->Id();
        manager.PointerMoved(15, 15);
        manager.ButtonPressed(1, 15, 15);
        manager.PointerMoved(c.releaseX, 15);
        if (!c.focused) {
            manager.ApplicationFocusLost();
        }
        manager.ButtonReleased(1, c.releaseX, 15);
        // Only the release is searched for, because the enter, move and leave events differ
        // between rows and are not the subject here.
        bool released =
            std::find(parent->events.begin(), parent->events.end(), "release child") != parent->events.end();
        EXPECT_EQ(released, c.reported) << c.what;
    }
}

} // namespace
