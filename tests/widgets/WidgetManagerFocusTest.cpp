/*
 * Checks how the manager routes keyboard input and which widget holds the focus as widgets are
 * attached, disabled, detached or covered by modal dialogs. Each test builds a small tree with the
 * fixture's Add, drives the manager, and compares the shared event log with the exact expected
 * order. TakeLog empties that log, so each comparison covers only what happened since the previous
 * call, and some calls exist just to discard setup events. The modal tests also cover hit testing,
 * ticking and painting, because a pushed dialog changes all of these for the widgets below it.
 */
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace zintra::test {
namespace {

using WidgetFocus = WidgetFixture;

TEST_F(WidgetFocus, FocusMovesBetweenAttachedWidgets) {
    LogWidget* a = Add("a", 0, 0, 10, 10);
    LogWidget* b = Add("b", 0, 0, 10, 10);
    // The second identical request must not notify again: the log below holds a single "a focus+".
    manager.SetKeyboardFocus(a);
    manager.SetKeyboardFocus(a);
    manager.SetKeyboardFocus(b);
    EXPECT_EQ(TakeLog(), (Log{"a focus+", "a focus-", "b focus+"}));
    EXPECT_TRUE(b->HasFocus());
    EXPECT_FALSE(a->HasFocus());

    // This widget is never attached to the manager. Asking for it takes the focus from b and
    // leaves no focus widget, and "loose" itself logs nothing.
    LogWidget loose("loose", &log);
    manager.SetKeyboardFocus(&loose);
    EXPECT_EQ(TakeLog(), (Log{"b focus-"}));
    EXPECT_EQ(manager.FocusWidget(), nullptr);

    // The focus is already empty here, so the check shows that a disabled widget is refused rather
    // than given the focus.
    a->SetDisabled(true);
    manager.SetKeyboardFocus(a);
    EXPECT_EQ(manager.FocusWidget(), nullptr);
}

TEST_F(WidgetFocus, KeysAndCharactersGoToTheFocusWidget) {
    LogWidget* a = Add("a", 0, 0, 10, 10);
    // With no focus widget, both the key and the character are dropped without an event.
    manager.KeyPressed(65);
    manager.CharTyped('a');
    EXPECT_EQ(TakeLog(), Log{});
    manager.SetKeyboardFocus(a);
    TakeLog();
    manager.KeyPressed(65);
    // 0x1E9 & 0xFF is 0xE9, which is 233. In the next call -23 + 256 is also 233, so both reach
    // the widget as the same unsigned character.
    manager.CharTyped(0x1E9); // only the low 8 bits
    manager.CharTyped(-23);   // a signed 8-bit character
    manager.KeyReleased(65);
    EXPECT_EQ(TakeLog(), (Log{"a key 65", "a char 233", "a char 233", "a keyup 65"}));
}

TEST_F(WidgetFocus, KeyStateRecordsOnlyCodesBelow255) {
    LogWidget* a = Add("a", 0, 0, 10, 10);
    manager.SetKeyboardFocus(a);
    struct Case {
        int key;
        bool recorded;
    };
    // 254 and 255 sit on either side of the upper limit, and -1 checks that a negative code is not
    // recorded either.
    const Case cases[] = {{0, true}, {16, true}, {254, true}, {255, false}, {1000, false}, {-1, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        // In the first round this drops the "a focus+" from the setup.
        TakeLog();
        manager.KeyPressed(test.key);
        EXPECT_EQ(manager.IsKeyDown(test.key), test.recorded);
        manager.KeyReleased(test.key);
        EXPECT_FALSE(manager.IsKeyDown(test.key));
        // Passed on either way.
        EXPECT_EQ(TakeLog(),
                  (Log{"a key " + std::to_string(test.key), "a keyup " + std::to_string(test.key)}));
    }
}

TEST_F(WidgetFocus, TabMovesAlongTheTabLinks) {
    struct Case {
        const char* what;
        bool shift;
        bool linkPrevious;
        bool linkNext;
        const char* expected;
    };
    const Case cases[] = {
        {"Tab goes to the next widget", false, true, true, "next"},
        {"Shift+Tab goes to the previous widget", true, true, true, "previous"},
        {"Tab without a next widget stays", false, true, false, "middle"},
        {"Shift+Tab without a previous widget stays", true, false, true, "middle"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        LogWidget* previous = Add("previous", 0, 0, 10, 10);
        LogWidget* middle = Add("middle", 0, 0, 10, 10);
        LogWidget* next = Add("next", 0, 0, 10, 10);
        // Only the middle widget gets links, so a missing link has to leave the focus where it is
        // instead of clearing it.
        middle->SetPreviousTabWidget(test.linkPrevious ? previous : nullptr);
        middle->SetNextTabWidget(test.linkNext ? next : nullptr);
        manager.SetKeyboardFocus(middle);
        if (test.shift) {
            manager.KeyPressed(kKeyShift);
        }
        manager.KeyPressed(kKeyTab);
        // Sent in every case, also when Shift was not pressed, so that a held Shift cannot carry
        // over into the next row.
        manager.KeyReleased(kKeyShift);
        ASSERT_NE(manager.FocusWidget(), nullptr);
        EXPECT_EQ(manager.FocusWidget()->Name(), test.expected);
        // Each round adds new widgets under the same names, so the old three are detached and the
        // pending deletes run before the next round begins.
        for (Widget* widget : {previous, middle, next}) {
            widget->RemoveFromParent();
        }
        host.ProcessPendingDeletes();
    }
}

TEST_F(WidgetFocus, ApplicationFocusLossReleasesKeysAndTakesTheFocus) {
    LogWidget* a = Add("a", 0, 0, 100, 100);
    manager.SetKeyboardFocus(a);
    manager.KeyPressed(17);
    // 300 is above the recorded range, so the focus loss below produces a "keyup" for 17 but none
    // for 300.
    manager.KeyPressed(300);
    manager.ButtonPressed(kMouseLeft, 5, 5);
    TakeLog();
    manager.ApplicationFocusLost();
    manager.ApplicationFocusLost(); // only once
    EXPECT_EQ(TakeLog(), (Log{"a keyup 17", "a focus-"}));
    EXPECT_FALSE(manager.IsKeyDown(17));
    EXPECT_EQ(manager.RawHeldButtons(), 0);
    // The captured widget keeps the mouse until the release.
    EXPECT_EQ(manager.PressedWidget(), a);
    EXPECT_EQ(manager.FocusWidget(), a);
    EXPECT_FALSE(a->HasFocus());

    // While the application lacks focus a new focus widget is not told until it comes back.
    LogWidget* b = Add("b", 200, 200, 10, 10);
    // The old focus widget is notified again: a logs a second "focus-", although it already
    // received one when the application lost the focus.
    manager.SetKeyboardFocus(b);
    EXPECT_EQ(TakeLog(), (Log{"a focus-"}));
    manager.ApplicationFocusGained();
    EXPECT_EQ(TakeLog(), (Log{"b focus+"}));
    EXPECT_TRUE(b->HasFocus());
}

TEST_F(WidgetFocus, FocusLostModifiersApplyWhileTheApplicationLacksFocus) {
    Add("a", 0, 0, 100, 100);
    // The first argument adds flags and the second removes them. Without the mouse flag the widget
    // is no longer hit, but only between the loss and the return of the application focus.
    manager.SetFocusLostModifiers(0, kWidgetFlagMouse);
    EXPECT_EQ(HitName(5, 5), "a");
    manager.ApplicationFocusLost();
    EXPECT_EQ(HitName(5, 5), "");
    manager.ApplicationFocusGained();
    EXPECT_EQ(HitName(5, 5), "a");
}

TEST_F(WidgetFocus, PressGivesFocusToWidgetsThatTakeIt) {
    LogWidget* edit = Add("edit", 0, 0, 100, 100);
    edit->takesFocusOnPress = true;
    LogWidget* button = Add("button", 100, 0, 100, 100);
    manager.ButtonPressed(kMouseLeft, 5, 5);
    manager.ButtonReleased(kMouseLeft, 5, 5);
    EXPECT_EQ(manager.FocusWidget(), edit);
    // The button does not take the focus on a press, so it becomes the pressed widget while the
    // edit widget keeps the focus.
    manager.ButtonPressed(kMouseLeft, 105, 5);
    EXPECT_EQ(manager.FocusWidget(), edit);
    EXPECT_TRUE(button->IsPressed());
}

// A dialog pushed over a screen with the default modifiers: the screen still updates and draws,
// is never hit, loses the focus, and gets it back when the dialog goes.
TEST_F(WidgetFocus, ModalDialogTakesTheScreensFocusAndGivesItBack) {
    LogWidget* screen = Add("screen", 0, 0, 800, 600);
    LogWidget* field = Add(*screen, "field", 10, 10, 100, 20);
    manager.SetKeyboardFocus(field);
    manager.PointerMoved(20, 15);
    // The held button makes the push undo a capture as well as the hover and the focus. Positions
    // are local to the field: 20 - 10 = 10 and 15 - 10 = 5.
    manager.ButtonPressed(kMouseLeft, 20, 15);
    LogWidget* dialog = Add("dialog", 300, 200, 200, 200);
    LogWidget* dialogField = Add(*dialog, "dfield", 10, 10, 100, 20);
    TakeLog();

    manager.PushModal(dialog);
    EXPECT_EQ(TakeLog(),
              (Log{"field left", "field focus-", "field notice 10,5", "field released 10,5 b0 c1"}));
    EXPECT_EQ(manager.FocusWidget(), nullptr);
    // The point lies outside the dialog, over the field, which is now shielded.
    EXPECT_EQ(HitName(20, 15), "");
    manager.SetKeyboardFocus(dialogField);
    TakeLog();

    // Parents come before their children and the screen's subtree before the dialog's, in ticking
    // as in painting. The dialog's field is painted at 300 + 10, 200 + 10.
    manager.TickFrame();
    DrawFrame();
    EXPECT_EQ(TakeLog(), (Log{"screen tick", "field tick", "dialog tick", "dfield tick", "screen paint 0,0",
                              "field paint 10,10", "dialog paint 300,200", "dfield paint 310,210"}));

    manager.PopModal(dialog);
    // The dialog's field loses the focus before the old one regains it. The pointer never moved
    // from (20, 15), so the hover also returns to the field, at 10,5.
    EXPECT_EQ(TakeLog(), (Log{"dfield focus-", "field focus+", "field entered", "field moved 10,5"}));
    EXPECT_EQ(manager.FocusWidget(), field);
}

TEST_F(WidgetFocus, NestedModalsRestoreTheFocusOfTheirOwnLayer) {
    LogWidget* screen = Add("screen", 0, 0, 800, 600);
    LogWidget* first = Add("first", 100, 100, 300, 300);
    LogWidget* firstField = Add(*first, "f1", 0, 0, 10, 10);
    LogWidget* second = Add("second", 200, 200, 100, 100);
    manager.SetKeyboardFocus(screen);
    manager.PushModal(first);
    manager.SetKeyboardFocus(firstField);
    manager.PushModal(second);
    EXPECT_EQ(manager.FocusWidget(), nullptr);
    EXPECT_EQ(manager.ModalDepth(), 2);
    // The point is inside both "first" and its field, but everything below the top modal widget is
    // shielded, including another modal widget.
    EXPECT_EQ(HitName(105, 105), "");

    manager.PopModal(second);
    EXPECT_EQ(manager.FocusWidget(), firstField);
    EXPECT_EQ(manager.BaseModalWidget(), first);
    // Inside "first", which spans 100 to 399, but outside its field, which ends at 109.
    EXPECT_EQ(HitName(150, 150), "first");

    // A modal widget that leaves the tree without being popped takes its entry with it.
    first->RemoveFromParent();
    EXPECT_EQ(manager.ModalDepth(), 0);
    EXPECT_EQ(manager.BaseModalWidget(), nullptr);
    // The focus goes back to the widget that had it before "first" was pushed.
    EXPECT_EQ(manager.FocusWidget(), screen);
    EXPECT_EQ(HitName(105, 105), "screen");
}

TEST_F(WidgetFocus, PoppingAnEntryBelowTheTopOnlyRemovesIt) {
    LogWidget* first = Add("first", 0, 0, 100, 100);
    LogWidget* second = Add("second", 200, 0, 100, 100);
    manager.PushModal(first);
    manager.PushModal(second);
    // Removing the lower entry leaves "second" as the base modal widget.
    manager.PopModal(first);
    EXPECT_EQ(manager.ModalDepth(), 1);
    EXPECT_EQ(manager.BaseModalWidget(), second);
    manager.PopModal(first); // not on the stack any more
    EXPECT_EQ(manager.ModalDepth(), 1);
}

TEST_F(WidgetFocus, ModalModifiersChooseWhatBelowLosesAndWhatBelowUpdates) {
    LogWidget* screen = Add("screen", 0, 0, 800, 600);
    LogWidget* dialog = Add("dialog", 300, 200, 200, 200);
    manager.SetKeyboardFocus(screen);
    manager.PointerMoved(10, 10);
    TakeLog();
    // Only updates stop below: the mouse and the focus stay.
    manager.PushModal(dialog, 0, kWidgetFlagUpdate);
    EXPECT_EQ(manager.FocusWidget(), screen);
    EXPECT_EQ(HitName(10, 10), "screen");
    manager.TickFrame();
    // The screen's tick is missing because the update flag was taken from what lies below the
    // dialog.
    EXPECT_EQ(TakeLog(), (Log{"dialog tick"}));
}

TEST_F(WidgetFocus, DetachingTheFocusWidgetClearsTheFocus) {
    LogWidget* panel = Add("panel", 0, 0, 100, 100);
    LogWidget* field = Add(*panel, "field", 0, 0, 10, 10);
    manager.SetKeyboardFocus(field);
    TakeLog();
    // The parent is detached, not the focus widget itself, so the focus must be cleared for a
    // whole removed subtree.
    panel->RemoveFromParent();
    EXPECT_EQ(TakeLog(), (Log{"field focus-"}));
    EXPECT_EQ(manager.FocusWidget(), nullptr);
}

} // namespace
} // namespace zintra::test
