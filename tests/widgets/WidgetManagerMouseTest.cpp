/*
 * Checks how pointer positions and button codes become widget events: which widget is hit, which
 * one is hovered, and which one owns the mouse while a button is held. Tests pass positions in the
 * manager's coordinates, and the log shows them converted to the receiving widget's local ones. A
 * press captures the mouse for the widget under it, which holds back hover changes for other
 * widgets until the last button goes up. Changes to the tree must refresh the hover at the last
 * known position without a pointer move. The remaining tests cover cursor requests, the mapping
 * from window to game positions, and observers called around each press.
 */
#include "WidgetTestSupport.h"

#include "widgets/ClickListener.h"

#include <gtest/gtest.h>

#include <map>

namespace zintra::test {
namespace {

using WidgetMouse = WidgetFixture;

// A at (0, 0, 100, 100) under B at (50, 50, 100, 100); each case changes the scene and asks
// who is hit at a point.
TEST_F(WidgetMouse, HitTestFindsTheTopmostWidgetThatTakesTheMouse) {
    struct Case {
        const char* what;
        // Runs after both widgets are attached and before the hit test, so it changes a live tree.
        std::function<void(LogWidget& a, LogWidget& b)> setup;
        int x, y;
        const char* expected;
    };
    // For the edge case, b spans 50 to 149 on both axes and a spans 0 to 99. At (150, 100) x is
    // one past the end of b and y is one past the end of a, so neither is hit.
    const Case cases[] = {
        {"the later widget is on top", [](LogWidget&, LogWidget&) {}, 60, 60, "b"},
        {"outside the top widget", [](LogWidget&, LogWidget&) {}, 10, 10, "a"},
        {"right and bottom edges are outside", [](LogWidget&, LogWidget&) {}, 150, 100, ""},
        {"a disabled widget hides what lies below", [](LogWidget&, LogWidget& b) { b.SetDisabled(true); }, 60,
         60, ""},
        {"an invisible widget does not", [](LogWidget&, LogWidget& b) { b.SetVisible(false); }, 60, 60, "a"},
        {"a widget must opt in to the mouse", [](LogWidget&, LogWidget& b) { b.SetMouseVisible(false); }, 60,
         60, "a"},
        {"a widget without the mouse flag is passed through",
         [](LogWidget&, LogWidget& b) { b.SetFlagModifiers(0, kWidgetFlagMouse); }, 60, 60, "a"},
        {"a lower depth is below", [](LogWidget&, LogWidget& b) { b.SetDepth(-1); }, 60, 60, "a"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        LogWidget* a = Add("a", 0, 0, 100, 100);
        LogWidget* b = Add("b", 50, 50, 100, 100);
        test.setup(*a, *b);
        EXPECT_EQ(HitName(test.x, test.y), test.expected);
        // Both widgets must go before the next round, or the old pair would still be there to be
        // hit.
        a->RemoveFromParent();
        b->RemoveFromParent();
        host.ProcessPendingDeletes();
    }
}

TEST_F(WidgetMouse, ChildrenAreHitInLocalCoordinatesAndClippingHidesThem) {
    LogWidget* panel = Add("panel", 100, 100, 50, 50);
    LogWidget* child = Add(*panel, "child", 40, 40, 30, 30);
    // The child starts at 100 + 40 = 140, so 165 is 25 in its own coordinates. The panel ends at
    // 150, so without clipping a child can be hit outside its parent.
    WidgetHit hit = manager.WidgetAt(165, 165);
    EXPECT_EQ(hit.widget, child);
    EXPECT_FLOAT_EQ(hit.x, 25);
    EXPECT_FLOAT_EQ(hit.y, 25);

    panel->SetClips(true);
    // 165 is past the panel's edge at 150 and is clipped away, while 145 is inside both the panel
    // and the child.
    EXPECT_EQ(HitName(165, 165), "");
    EXPECT_EQ(HitName(145, 145), "child");
    // A child of a disabled widget is still reachable.
    panel->SetDisabled(true);
    EXPECT_EQ(HitName(145, 145), "child");
    // Only the disabled panel itself lies here, and it is not reported as a hit.
    EXPECT_EQ(HitName(105, 105), "");
}

TEST_F(WidgetMouse, ADisabledWidgetOverAnEnabledOneTakesThePress) {
    Add("below", 0, 0, 100, 100);
    LogWidget* over = Add("over", 0, 0, 100, 100);
    over->SetDisabled(true);
    manager.ButtonPressed(kMouseLeft, 10, 10);
    manager.ButtonReleased(kMouseLeft, 10, 10);
    // The press must not fall through: "below" is enabled and covers the same point, yet it logs
    // nothing.
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(WidgetMouse, ModalWidgetShieldsWhatLiesBelowIt) {
    Add("below", 0, 0, 800, 600);
    // The holder puts the dialog one level down, so shielding has to work for a modal widget that
    // is not a direct child of the manager.
    auto* holder = new LogWidget("holder", &log);
    holder->SetMouseVisible(false);
    manager.AttachChild(holder);
    LogWidget* dialog = Add(*holder, "dialog", 300, 200, 200, 200);
    LogWidget* button = Add(*dialog, "button", 10, 10, 50, 20);
    Add("tooltip", 0, 0, 50, 50, 10); // above the dialog
    manager.PushModal(dialog);

    // Only "below" covers this point, and it is shielded while the dialog is modal.
    EXPECT_EQ(HitName(100, 100), "");
    EXPECT_EQ(HitName(315, 215), "button");
    EXPECT_EQ(HitName(400, 350), "dialog");
    // The tooltip has depth 10 and sits above the dialog, so the modal entry does not shield it.
    EXPECT_EQ(HitName(10, 10), "tooltip");

    manager.PopModal(dialog);
    EXPECT_EQ(HitName(100, 100), "below");
    EXPECT_EQ(manager.BaseModalWidget(), nullptr);
    (void)button;
}

TEST_F(WidgetMouse, HoverFollowsThePointer) {
    Add("a", 0, 0, 100, 100);
    Add("b", 100, 0, 100, 100);
    manager.PointerMoved(10, 10);
    manager.PointerMoved(12, 10);
    // A move to the same position sends nothing: "a moved 12,10" appears once in the log.
    manager.PointerMoved(12, 10);
    manager.PointerMoved(150, 20);
    // No widget lies here, so b is left and nothing is entered.
    manager.PointerMoved(300, 300);
    EXPECT_EQ(TakeLog(), (Log{"a entered", "a moved 10,10", "a moved 12,10", "a left", "b entered",
                              "b moved 50,20", "b left"}));
}

// The first press captures the mouse: every later press and every move goes to the pressed
// widget, and nothing else is entered until the last button is released.
TEST_F(WidgetMouse, PressCapturesTheMouseUntilTheLastRelease) {
    Add("a", 0, 0, 100, 100);
    Add("b", 100, 0, 100, 100);
    manager.PointerMoved(10, 10);
    manager.ButtonPressed(kMouseLeft, 10, 10);
    // The pointer is now over b, but a holds the capture: a gets the drag and then "left", and b
    // is not entered.
    manager.PointerMoved(150, 10);
    manager.ButtonPressed(kMouseRight, 150, 10);
    manager.PointerMoved(160, 10);
    // The right button is still down, so this release does not end the capture. The widget gets
    // its release notice just before the release itself.
    manager.ButtonReleased(kMouseLeft, 160, 10);
    // Back over a, which is entered again but gets drags instead of moves while a button is held.
    manager.PointerMoved(20, 10);
    // The last release ends the capture. Only then is the hover brought up to date: a is left and
    // b is entered at 150 - 100 = 50.
    manager.ButtonReleased(kMouseRight, 150, 20);
    EXPECT_EQ(TakeLog(), (Log{
                             "a entered",
                             "a moved 10,10",
                             "a pressed 10,10 b0 c1",
                             "a dragged 150,10",
                             "a left",
                             "a pressed 150,10 b1 c1",
                             "a dragged 160,10",
                             "a notice 160,10",
                             "a released 160,10 b0 c1",
                             "a dragged 20,10",
                             "a entered",
                             "a notice 150,20",
                             "a released 150,20 b1 c1",
                             "a left",
                             "b entered",
                             "b moved 50,20",
                         }));
    EXPECT_EQ(manager.PressedWidget(), nullptr);
    EXPECT_EQ(manager.HeldButtons(), 0);
}

TEST_F(WidgetMouse, PressOnNothingIsOnlyRecorded) {
    Add("b", 100, 0, 100, 100);
    // No widget captures this press, but the held button still keeps b from being entered until
    // the release.
    manager.ButtonPressed(kMouseLeft, 10, 10);
    EXPECT_EQ(manager.HeldButtons(), 1);
    manager.PointerMoved(150, 10);
    EXPECT_EQ(TakeLog(), Log{});
    manager.ButtonReleased(kMouseLeft, 150, 10);
    EXPECT_EQ(TakeLog(), (Log{"b entered", "b moved 50,10"}));
}

TEST_F(WidgetMouse, MouseCodesBecomeButtonsAndClicks) {
    struct Case {
        int code;
        const char* pressed;
        const char* released;
    };
    // A double-click code maps to the same button as the single one with a click count of 2, and
    // the matching release carries that count too.
    const Case cases[] = {
        {kMouseLeft, "w pressed 5,6 b0 c1", "w released 5,6 b0 c1"},
        {kMouseLeftDouble, "w pressed 5,6 b0 c2", "w released 5,6 b0 c2"},
        {kMouseRight, "w pressed 5,6 b1 c1", "w released 5,6 b1 c1"},
        {kMouseRightDouble, "w pressed 5,6 b1 c2", "w released 5,6 b1 c2"},
        {kMouseMiddle, "w pressed 5,6 b2 c1", "w released 5,6 b2 c1"},
    };
    LogWidget* panel = Add("panel", 100, 200, 100, 100);
    panel->SetMouseVisible(false);
    Add(*panel, "w", 10, 20, 50, 50);
    // Placing the pointer first keeps the hover events out of the logs compared in the loop. The
    // local position is 115 - 100 - 10 = 5 and 226 - 200 - 20 = 6.
    manager.PointerMoved(115, 226);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.code);
        TakeLog();
        manager.ButtonPressed(test.code, 115, 226);
        manager.ButtonReleased(test.code, 115, 226);
        EXPECT_EQ(TakeLog(), (Log{test.pressed, "w notice 5,6", test.released}));
    }
}

TEST_F(WidgetMouse, RightAndMiddleCanBeIgnored) {
    Add("w", 0, 0, 100, 100);
    manager.SetRightAndMiddleIgnored(true);
    manager.PointerMoved(1, 1);
    TakeLog();
    manager.ButtonPressed(kMouseRight, 1, 1);
    manager.ButtonPressed(kMouseMiddle, 1, 1);
    // Ignored presses are not even recorded as held.
    EXPECT_EQ(manager.RawHeldButtons(), 0);
    manager.ButtonPressed(kMouseLeft, 1, 1);
    EXPECT_EQ(TakeLog(), (Log{"w pressed 1,1 b0 c1"}));
}

TEST_F(WidgetMouse, ReleaseAllButtonsReleasesLeftRightMiddleInOrder) {
    LogWidget* w = Add("w", 10, 10, 100, 100);
    // The buttons go down in the reverse of the expected release order, which shows that the order
    // is fixed and does not follow the presses.
    manager.ButtonPressed(kMouseMiddle, 20, 30);
    manager.ButtonPressed(kMouseRight, 20, 30);
    manager.ButtonPressed(kMouseLeft, 20, 30);
    EXPECT_TRUE(w->IsPressed());
    TakeLog();
    manager.ReleaseAllButtons();
    EXPECT_EQ(TakeLog(), (Log{"w notice 10,20", "w released 10,20 b0 c1", "w notice 10,20",
                              "w released 10,20 b1 c1", "w notice 10,20", "w released 10,20 b2 c1"}));
    EXPECT_FALSE(w->IsPressed());
    EXPECT_EQ(manager.PressedWidget(), nullptr);
    // The buttons are still down on the device.
    EXPECT_EQ(manager.RawHeldButtons(), 7);
}

TEST_F(WidgetMouse, DetachingForgetsThePressedAndHoveredWidget) {
    Add("below", 0, 0, 100, 100);
    LogWidget* w = Add("w", 0, 0, 100, 100);
    manager.PointerMoved(5, 5);
    manager.ButtonPressed(kMouseLeft, 5, 5);
    TakeLog();
    // A detached widget that holds the capture is still told that it was left and released, so it
    // does not stay pressed. "below" is not entered at this point, although it is now under the
    // pointer.
    w->RemoveFromParent();
    EXPECT_EQ(TakeLog(), (Log{"w left", "w notice 5,5", "w released 5,5 b0 c1"}));
    EXPECT_EQ(manager.PressedWidget(), nullptr);
    EXPECT_EQ(manager.HoveredWidget(), nullptr);
    EXPECT_EQ(manager.HeldButtons(), 0);
    // The device's own release comes later. The detached widget hears nothing of it, but the hover
    // moves on to "below".
    manager.ButtonReleased(kMouseLeft, 5, 5);
    EXPECT_EQ(TakeLog(), (Log{"below entered", "below moved 5,5"}));
}

TEST_F(WidgetMouse, DisablingAndEnablingUnderThePointerMovesTheHover) {
    Add("below", 0, 0, 100, 100);
    LogWidget* w = Add("w", 0, 0, 50, 50);
    manager.PointerMoved(5, 5);
    TakeLog();
    w->SetDisabled(true);
    EXPECT_EQ(TakeLog(), (Log{"w left"}));
    manager.PointerMoved(6, 5); // the disabled widget still hides "below"
    EXPECT_EQ(TakeLog(), Log{});
    // The position 6,5 comes from the move made while the widget was disabled, so moves that send
    // no event still update the stored position.
    w->SetDisabled(false);
    EXPECT_EQ(TakeLog(), (Log{"w entered", "w moved 6,5"}));
}

TEST_F(WidgetMouse, TreeChangesRefreshTheHover) {
    Add("below", 0, 0, 100, 100);
    manager.PointerMoved(5, 5);
    TakeLog();
    LogWidget* top = Add("top", 0, 0, 100, 100);
    // Attaching a widget over the hovered one moves the hover at once, without a pointer move.
    EXPECT_EQ(TakeLog(), (Log{"below left", "top entered", "top moved 5,5"}));
    top->SetVisible(false);
    EXPECT_EQ(TakeLog(), (Log{"top left", "below entered", "below moved 5,5"}));
    top->SetVisible(true);
    TakeLog();
    // The widget now starts at (50, 50) and no longer covers the pointer at (5, 5).
    top->Move(50, 50);
    EXPECT_EQ(TakeLog(), (Log{"top left", "below entered", "below moved 5,5"}));
}

TEST_F(WidgetMouse, WheelGoesToTheHoveredWidget) {
    Add("w", 0, 0, 100, 100);
    manager.WheelTurned(1);
    manager.PointerMoved(5, 5);
    TakeLog();
    // The signed amount reaches the widget unchanged.
    manager.WheelTurned(-2);
    EXPECT_EQ(TakeLog(), (Log{"w wheel -2"}));
}

TEST_F(WidgetMouse, HandCursorWhileHovered) {
    LogWidget* w = Add("w", 0, 0, 100, 100);
    w->SetHandCursor(true);
    manager.PointerMoved(5, 5);
    manager.PointerMoved(200, 5);
    // Entering the widget requests the hand, and leaving it requests the normal pointer.
    EXPECT_EQ(host.cursors, (std::vector<CursorRequest>{CursorRequest::Hand, CursorRequest::Pointer}));
    host.cursors.clear();
    host.cursorHidden = true;
    manager.PointerMoved(5, 5);
    manager.PointerMoved(200, 5);
    // With the cursor hidden, entering still requests the hand, but leaving makes no request.
    EXPECT_EQ(host.cursors, (std::vector<CursorRequest>{CursorRequest::Hand}));
}

TEST_F(WidgetMouse, WindowPositionsMapToTheGameArea) {
    struct Case {
        WidgetManager::Area window, game;
        int x, y;
        std::pair<int, int> expected;
    };
    // The offset into the window is scaled by game size over window size, and then the game origin
    // is added. In the fourth case x is 640 * 1024 / 1280 = 512, and 512 + 128 = 640. In the
    // second, 1023 * 1024 / 2048 = 511.5 becomes 511.
    const Case cases[] = {
        {{0, 0, 1024, 768}, {0, 0, 1024, 768}, 100, 200, {100, 200}},
        {{0, 0, 2048, 1536}, {0, 0, 1024, 768}, 1023, 767, {511, 383}}, // truncates
        {{10, 20, 512, 384}, {0, 0, 1024, 768}, 10, 20, {0, 0}},
        {{0, 0, 1280, 768}, {128, 0, 1024, 768}, 640, 384, {640, 384}},
        {{0, 0, 0, 0}, {0, 0, 1024, 768}, 7, 9, {7, 9}}, // an empty window does not divide by zero
    };
    for (const Case& test : cases) {
        manager.SetArea(test.window, test.game);
        EXPECT_EQ(manager.WindowToGame(test.x, test.y), test.expected);
    }
    manager.SetArea({0, 0, 1280, 768}, {128, 16, 1024, 736});
    // Not the game area's own 1024 x 736. The expected size is the window's, which here also
    // equals the game area plus its margin on both sides: 1024 + 2 * 128 and 736 + 2 * 16.
    EXPECT_EQ(manager.Width(), 1280);
    EXPECT_EQ(manager.Height(), 768);
}

class RecordingListener : public ClickListener {
public:
    // The log is shared with the widgets, so a single comparison shows the observer calls and the
    // delivery in their true order. It is not owned and must outlive the listener.
    RecordingListener(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
    void BeforePress(int code, int x, int y) override {
        log_->push_back(name_ + " before " + std::to_string(code));
        if (onBefore) {
            onBefore();
        }
    }
    void AfterPress(int code, int x, int y) override {
        log_->push_back(name_ + " after " + std::to_string(code));
    }
    // Runs after the "before" entry is written, which lets a test change the observers in the
    // middle of a notification. It may be left empty.
    std::function<void()> onBefore;

private:
    std::string name_;
    Log* log_;
};

TEST_F(WidgetMouse, PressObserversSeeEveryPressAroundItsDelivery) {
    Add("w", 0, 0, 100, 100);
    RecordingListener first("first", &log);
    RecordingListener second("second", &log);
    manager.AddPressObserver(&first);
    manager.AddPressObserver(&first); // no duplicates
    manager.AddPressObserver(&second);
    manager.PointerMoved(5, 5);
    TakeLog();
    manager.ButtonPressed(kMouseLeft, 5, 5);
    EXPECT_EQ(TakeLog(), (Log{"first before 1", "second before 1", "w pressed 5,5 b0 c1", "first after 1",
                              "second after 1"}));
    // Ends the capture. Otherwise the next press would be delivered to w instead of landing on
    // nothing.
    manager.ButtonReleased(kMouseLeft, 5, 5);
    TakeLog();
    // An observer that stops observing while being told hears nothing more.
    first.onBefore = [&] { manager.RemovePressObserver(&second); };
    // No widget is at this point, yet the observer is told before and after. The press position
    // also updates the hover, so w is left between the two calls.
    manager.ButtonPressed(kMouseRight, 500, 500);
    EXPECT_EQ(TakeLog(), (Log{"first before -1", "w left", "first after -1"}));
    // The listeners are locals and are destroyed before the fixture's manager, so none may stay
    // registered. The second was already removed in the callback.
    manager.RemovePressObserver(&first);
}

} // namespace
} // namespace zintra::test
