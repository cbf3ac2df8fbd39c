/*
 * Drags a widget with simulated pointer input and checks where it ends up, whether it slides on
 * afterwards and what its listener hears. Add places a 200 x 200 widget, Drag plays a press, moves
 * and a release, and Sliding asks whether a slide controller is still attached. Boundaries limit
 * both the drag and the slide, and a child that drags through pushes its parent instead. The clamp
 * arithmetic, the set-bump script command and the threshold constant are tested by themselves.
 */
#include "support/AnimationTestSupport.h"

#include "controls/DragWidget.h"
#include "data/Constants.h"

namespace zintra::test {
namespace {

// Records releases and presses reported for a widget.
class ReleaseRecorder : public ButtonListener {
public:
    void ButtonPressedWithCode(int id, int code) override {
        events.push_back("press " + std::to_string(code));
    }
    // Hovering is not recorded, so expected lists hold presses and releases only.
    void ButtonReleased(int id) override { events.push_back("release"); }
    std::vector<std::string> events;
};

class DragFixture : public ScriptFixture {
protected:
    // A 200 x 200 drag widget at (x, y) under the root, reporting to the recorder.
    DragWidget* Add(float x, float y, DragWidget::Boundary mode = DragWidget::Boundary::None,
                    IRect box = {-1, -1, -1, -1}, WidgetContainer* parent = nullptr) {
        auto* widget =
            new DragWidget(environment, x, y, nullptr, 1.0f, mode, box.x, box.y, box.width, box.height);
        widget->Resize(200, 200);
        widget->SetButtonListener(&listener);
        (parent ? parent : root)->AttachChild(widget);
        return widget;
    }
    // Left button down at the first point, dragged through the others, released at the last.
    void Drag(const std::vector<std::pair<int, int>>& points) {
        // The pointer is moved to the start first, so that the widget is under it when the press
        // arrives. With a single point the loop does nothing and the result is a plain click.
        manager.PointerMoved(points.front().first, points.front().second);
        manager.ButtonPressed(kMouseLeft, points.front().first, points.front().second);
        for (size_t i = 1; i < points.size(); ++i) {
            manager.PointerMoved(points[i].first, points[i].second);
        }
        manager.ButtonReleased(kMouseLeft, points.back().first, points.back().second);
    }
    bool Sliding(DragWidget& widget) {
        // The axes slide separately, so one remaining controller is enough to count as sliding.
        return widget.Motion().FindController("drag_slide_x") ||
               widget.Motion().FindController("drag_slide_y");
    }

    ReleaseRecorder listener;
};

TEST_F(DragFixture, ClicksAreReleasesWithinTheThresholdAndDragsSlideOn) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> points;
        float endX; // where the drag leaves the widget
        bool slides;
    };
    // The threshold is 10. A move of (6, 8) is exactly 10 long and still a click. The last two
    // rows both travel beyond it, but a final step of (6, 5) starts a slide and one of (5, 5) does
    // not, so total distance alone does not decide.
    const Case cases[] = {
        {"no motion: a click", {{50, 50}}, 0.0f, false},
        {"exactly the threshold is still a click", {{50, 50}, {56, 58}}, 6.0f, false},
        {"past the threshold: a slide", {{50, 50}, {60, 60}, {66, 65}}, 16.0f, true},
        {"a final step of (5, 5) back where it was pressed: no slide",
         {{50, 50}, {60, 60}, {65, 65}},
         15.0f,
         false},
    };
    for (const Case& c : cases) {
        // The recorder is shared by the rows, so it is emptied for each new widget.
        listener.events.clear();
        DragWidget* widget = Add(0.0f, 0.0f);
        widget->SetMomentum(true);
        Drag(c.points);
        EXPECT_FLOAT_EQ(widget->X(), c.endX) << c.what;
        EXPECT_EQ(Sliding(*widget), c.slides) << c.what;
        EXPECT_EQ(listener.events, (Lines{"press 1", "release"})) << c.what << ": every release is reported";
        EXPECT_FALSE(widget->IsDragging());
        widget->RemoveFromParent();
        host.ProcessPendingDeletes();
    }
}

TEST_F(DragFixture, SlideTargetIsClampedAndANewPressStopsIt) {
    DragWidget* widget = Add(0.0f, 0.0f, DragWidget::Boundary::Outer, {0, 0, 300, 300});
    widget->SetMomentum(true);
    // The drag itself moves x to 40. The slide takes it on to the limit, 300 - 200 = 100, and 200
    // ticks are enough for it to finish.
    Drag({{50, 50}, {70, 60}, {90, 70}});
    ASSERT_TRUE(Sliding(*widget));
    Ticks(200);
    EXPECT_FLOAT_EQ(widget->X(), 100.0f) << "the outer box holds a 200-wide widget inside 300";
    EXPECT_FALSE(Sliding(*widget)) << "finished";
    Drag({{150, 150}, {130, 140}, {110, 130}});
    ASSERT_TRUE(Sliding(*widget));
    manager.ButtonPressed(kMouseLeft, 100, 100);
    // No tick has passed since the press: the slide is dropped by the press itself.
    EXPECT_FALSE(Sliding(*widget));
    manager.ButtonReleased(kMouseLeft, 100, 100);
}

TEST_F(DragFixture, AWidgetPinnedAtItsBoundaryTravelsNothing) {
    // Larger than the screen, held by the full-screen inner box: x stays within [-576, 0].
    DragWidget* widget = Add(0.0f, 0.0f, DragWidget::Boundary::Inner);
    // An inner box must stay covered by the widget, so x may go down to 1024 - 1600 = -576 and y
    // to 768 - 1200 = -432. Starting at 0, the drag right and down has no room on either axis.
    widget->Resize(1600, 1200);
    widget->SetMomentum(true);
    ASSERT_EQ(widget->BoundaryRect(), (IRect{0, 0, 1024, 768}));
    Drag({{100, 100}, {200, 150}, {300, 200}});
    EXPECT_FLOAT_EQ(widget->X(), 0.0f);
    EXPECT_FLOAT_EQ(widget->Y(), 0.0f);
    EXPECT_FALSE(Sliding(*widget)) << "no travel: the release is a click";
    // Turning back follows at once: the grab offset moved with the pushing.
    manager.PointerMoved(300, 200);
    manager.ButtonPressed(kMouseLeft, 300, 200);
    manager.PointerMoved(250, 200);
    EXPECT_FLOAT_EQ(widget->X(), -50.0f);
    manager.ButtonReleased(kMouseLeft, 250, 200);
}

TEST(DragClamp, HoldsAValueInItsRangeAndMovesTheGrab) {
    struct Case {
        float v;
        float low;
        float high;
        float result;
        int grab; // starting at 10
    };
    // What the limit cuts off is added to the grab: 14 is held at 10, so the grab goes from 10 to
    // 14. For -3.5 the fraction is lost and 10 becomes 7.
    const Case cases[] = {
        {5.0f, 0.0f, 10.0f, 5.0f, 10},
        {-3.5f, 0.0f, 10.0f, 0.0f, 7},
        {14.0f, 0.0f, 10.0f, 10.0f, 14},
        // A widget smaller than an inner box: low above high.
        {50.0f, 100.0f, 0.0f, 100.0f, -40},
        {150.0f, 100.0f, 0.0f, 0.0f, 160},
    };
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so a result that was never written would show.
        float value = -1.0f;
        int grab = 10;
        DragWidget::Clamp(value, c.v, c.low, c.high, &grab);
        EXPECT_FLOAT_EQ(value, c.result) << c.v;
        EXPECT_EQ(grab, c.grab) << c.v;
    }
}

TEST_F(DragFixture, AfterThirtyTicksOfDraggingTheWidgetFollowsThePointerEveryTick) {
    DragWidget* widget = Add(0.0f, 0.0f);
    manager.PointerMoved(50, 50);
    manager.ButtonPressed(kMouseLeft, 50, 50);
    widget->SetProperty("x", 100.0f); // moved under the pointer by something else
    // The pointer stays still throughout. Thirty ticks leave the widget where it was put, and the
    // next one pulls it back: pointer 50 less grab 50 gives x = 0.
    for (int tick = 0; tick < 30; ++tick) {
        manager.TickFrame();
    }
    EXPECT_FLOAT_EQ(widget->X(), 100.0f) << "not yet";
    manager.TickFrame();
    EXPECT_FLOAT_EQ(widget->X(), 0.0f) << "back under the pointer where it was grabbed";
    manager.ButtonReleased(kMouseLeft, 50, 50);
}

TEST_F(DragFixture, DoubleClicksDoNotDrag) {
    DragWidget* widget = Add(0.0f, 0.0f);
    manager.PointerMoved(50, 50);
    manager.ButtonPressed(kMouseLeftDouble, 50, 50);
    EXPECT_FALSE(widget->IsDragging());
    manager.PointerMoved(80, 80);
    EXPECT_FLOAT_EQ(widget->X(), 0.0f);
    manager.ButtonReleased(kMouseLeftDouble, 80, 80);
}

TEST_F(DragFixture, DraggingThroughAChildScrollsTheParentUntilItStops) {
    DragWidget* parent = Add(0.0f, 0.0f);
    parent->Resize(400, 400); // bands of 100: the free zone is [100, 300]
    DragWidget* child = Add(150.0f, 150.0f, DragWidget::Boundary::None, {-1, -1, -1, -1}, parent);
    child->Resize(20, 20);
    child->SetDragThrough(true);
    manager.PointerMoved(160, 160);
    manager.ButtonPressed(kMouseLeft, 160, 160);
    manager.PointerMoved(295, 160); // inside the free zone
    EXPECT_EQ(parent->PushVelocityX(), 0.0f);
    manager.PointerMoved(330, 160); // 30 past the zone's right edge: 30 % of the band
    // The speed grows with the depth into the band, up to 5 per tick: 0.3 * 5 = 1.5, and 0.9 * 5 =
    // 4.5 for the move below. The sign is opposite to the side reached, so the parent moves left
    // when the pointer is at its right.
    EXPECT_FLOAT_EQ(parent->PushVelocityX(), -1.5f);
    EXPECT_EQ(parent->PushVelocityY(), 0.0f);
    manager.PointerMoved(330, 10); // and 90 above the zone's top
    EXPECT_FLOAT_EQ(parent->PushVelocityY(), 4.5f);
    // Sets the vertical push to zero, so that the tick moves the parent along x alone.
    parent->SetPushVelocity(-1.5f, 0.0f);
    manager.TickFrame();
    EXPECT_FLOAT_EQ(parent->X(), -1.5f);
    child->SetDragThrough(false);
    EXPECT_EQ(parent->PushVelocityX(), 0.0f) << "stops at once";
    manager.ButtonReleased(kMouseLeft, 330, 10);
}

TEST_F(DragFixture, SetBumpChangesTheBoxAndKnownModes) {
    Define(R"s(<animation name="bump"><set-bump id="self" bump="sideways" x="5" y="6" width="70" height="80"/>
        <print message="self.pushable"/><set-bump id="self" bump="outer"/></animation>)s");
    DragWidget* widget = Add(0.0f, 0.0f, DragWidget::Boundary::Inner, {0, 0, 10, 10});
    widget->SetDragThrough(true);
    // The script has no waits and runs to its end inside Play, so no tick is needed before the
    // checks.
    widget->Play("bump");
    EXPECT_EQ(Printed(), (Lines{"0:true"}));
    EXPECT_EQ(widget->BoundaryMode(), DragWidget::Boundary::Outer);
    // The second command gives no box, so these numbers are still those of the first one.
    EXPECT_EQ(widget->BoundaryRect(), (IRect{5, 6, 70, 80})) << "an unknown bump keeps the mode, not the box";
}

TEST_F(DragFixture, TheClickThresholdComesFromTheConstants) {
    // The constants are shared by the whole program, so they are cleared before and after to keep
    // this test's values out of others.
    Constants::Clear();
    Constants::Table()["sloppy_click_threshold"] = Value::Real(3.0f);
    DragWidget* widget = Add(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(widget->ClickThreshold(), 3.0f);
    Constants::Table()["sloppy_click_threshold"] = Value::Real(0.0f);
    // A new widget is added after the constant changes, so the check does not depend on when an
    // existing widget reads it.
    EXPECT_FLOAT_EQ(Add(0.0f, 0.0f)->ClickThreshold(), 10.0f) << "0 means the default";
    Constants::Clear();
}

} // namespace
} // namespace zintra::test
