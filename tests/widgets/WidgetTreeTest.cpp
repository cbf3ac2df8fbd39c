/*
 * Builds small widget trees on the fixture's manager, runs a frame, a draw or a structural change,
 * and compares the result with an expected log or name order. Add places a widget under the
 * manager or another widget, and TakeLog hands over what was logged and empties the log, so a test
 * calls it to drop earlier entries before the part it measures. Removal and deletion are two
 * steps: a removed widget waits in the host's pending list until ProcessPendingDeletes runs. Tests
 * with a table of cases go through it in one loop, with SCOPED_TRACE naming the failing row.
 */
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace zintra::test {
namespace {

using WidgetTree = WidgetFixture;

// The list runs from the lowest depth to the highest, and a newcomer is placed after the last
// child of equal or lower depth. So c (0) lands after a but before b (5), and d (-1), although
// added fourth, moves to the start: d, a, c, b, e.
TEST_F(WidgetTree, ChildrenStaySortedByDepthAndNewcomersGoOnTopOfTheirBand) {
    Add("a", 0, 0, 10, 10, 0);
    Add("b", 0, 0, 10, 10, 5);
    Add("c", 0, 0, 10, 10, 0);
    Add("d", 0, 0, 10, 10, -1);
    Add("e", 0, 0, 10, 10, 5);
    EXPECT_EQ(Names(manager), (Log{"d", "a", "c", "b", "e"}));
    EXPECT_EQ(manager.ChildCount(), 5);
}

TEST_F(WidgetTree, ReorderingKeepsTheDepthBands) {
    struct Case {
        const char* what;
        // Takes the map by non-const reference because the rows look widgets up with operator[],
        // which may insert.
        std::function<void(WidgetContainer&, std::map<std::string, Widget*>&)> reorder;
        Log expected;
    };
    const Case cases[] = {
        {"put at back goes below its band, above lower depths",
         [](WidgetContainer& c, auto& w) { c.PutAtBack(w["a3"]); },
         {"low", "a3", "a1", "a2", "high"}},
        {"put in front goes to the top of its band, below higher depths",
         [](WidgetContainer& c, auto& w) { c.PutInFront(w["a1"]); },
         {"low", "a2", "a3", "a1", "high"}},
        {"put behind another child",
         [](WidgetContainer& c, auto& w) { c.PutBehind(w["a3"], w["a2"]); },
         {"low", "a1", "a3", "a2", "high"}},
        {"put in front of another child",
         [](WidgetContainer& c, auto& w) { c.PutInFrontOf(w["a1"], w["a2"]); },
         {"low", "a2", "a1", "a3", "high"}},
        {"put behind a child of another depth stays in its band",
         [](WidgetContainer& c, auto& w) { c.PutBehind(w["a1"], w["high"]); },
         {"low", "a2", "a3", "a1", "high"}},
        {"put in front of a lower child stays in its band",
         [](WidgetContainer& c, auto& w) { c.PutInFrontOf(w["a3"], w["low"]); },
         {"low", "a3", "a1", "a2", "high"}},
        {"a widget that is not a child is left alone",
         [](WidgetContainer& c, auto& w) {
             // The stranger is tried both as the widget to move and as the reference to move
             // behind; either way the order from attaching must survive.
             c.PutAtBack(w["stranger"]);
             c.PutBehind(w["a3"], w["stranger"]);
         },
         {"low", "a1", "a2", "a3", "high"}},
        {"a new depth re-sorts the widget",
         [](WidgetContainer& c, auto& w) { w["low"]->SetDepth(1); },
         {"a1", "a2", "a3", "low", "high"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A fresh container for each row, so one reordering cannot affect the next. It takes
        // ownership of the widgets attached below.
        Widget container;
        std::map<std::string, Widget*> widgets;
        // Attached in mixed depth order, yet the starting order is low, a1, a2, a3, high. The
        // first entry spells out std::pair because the braced ones after it take their type from
        // it.
        for (auto [name, depth] : {std::pair{"a1", 0}, {"high", 2}, {"a2", 0}, {"low", -3}, {"a3", 0}}) {
            auto* widget = new LogWidget(name, nullptr);
            // The depth is set before attaching, so AttachChild itself has to find the right band.
            widget->SetDepth(depth);
            container.AttachChild(widget);
            widgets[name] = widget;
        }
        LogWidget stranger("stranger", nullptr);
        // Entered in the map after the loop, so w["stranger"] yields a real widget without a
        // parent and not a null pointer. It lives on the stack and must never be attached to a
        // container that deletes its children.
        widgets["stranger"] = &stranger;
        test.reorder(container, widgets);
        EXPECT_EQ(Names(container), test.expected);
    }
}

// Painting goes through the list from its start and hit testing must prefer its end. The point
// 50,50 lies in both rectangles, so the widget painted last has to win.
TEST_F(WidgetTree, EqualDepthsDrawAndHitTheLaterWidgetOnTop) {
    Add("first", 0, 0, 100, 100);
    Add("second", 0, 0, 100, 100);
    DrawFrame();
    EXPECT_EQ(TakeLog(), (Log{"first paint 0,0", "second paint 0,0"}));
    EXPECT_EQ(HitName(50, 50), "second");
}

// Who detaches whom during the first update of the traversal over a, b, c.
TEST_F(WidgetTree, DetachingDuringTheUpdateVisitsEveryRemainingChildOnce) {
    struct Case {
        const char* what;
        const char* actor;
        const char* victim;
        // The victim's tick is expected when the traversal reached it before the removal. With a
        // removing b it is missing; with c removing a it is already logged, and b must be neither
        // skipped nor repeated.
        Log expected;
    };
    const Case cases[] = {
        {"a widget removes itself", "b", "b", {"a tick", "b tick", "c tick"}},
        {"a widget removes the next sibling", "a", "b", {"a tick", "c tick"}},
        {"a widget removes an earlier sibling", "c", "a", {"a tick", "b tick", "c tick"}},
        {"the last widget removes itself", "c", "c", {"a tick", "b tick", "c tick"}},
        {"the first widget removes itself", "a", "a", {"a tick", "b tick", "c tick"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::map<std::string, LogWidget*> widgets;
        for (const char* name : {"a", "b", "c"}) {
            widgets[name] = Add(name, 0, 0, 10, 10);
        }
        LogWidget* victim = widgets[test.victim];
        widgets[test.actor]->onTick = [victim] { victim->RemoveFromParent(); };
        // Drops whatever the set-up or the previous row logged, leaving the ticks of this one
        // frame.
        TakeLog();
        manager.TickFrame();
        EXPECT_EQ(TakeLog(), test.expected);
        // Removal unlinks at once but queues the deletion: in the rows where a widget removes
        // itself, its own onTick is still running at that moment.
        EXPECT_TRUE(host.IsPending(victim));
        EXPECT_EQ(victim->Parent(), nullptr);
        EXPECT_EQ(victim->Manager(), nullptr);
        host.ProcessPendingDeletes();
        // The victim has already left the tree and been handed to the deletes, so it is skipped;
        // removing the others empties the manager for the next row.
        for (auto& [name, widget] : widgets) {
            if (widget != victim) {
                widget->RemoveFromParent();
            }
        }
        host.ProcessPendingDeletes();
    }
}

TEST_F(WidgetTree, ChildrenOfADetachedWidgetAreDeletedWithIt) {
    LogWidget* parent = Add("parent", 0, 0, 10, 10);
    LogWidget* child = Add(*parent, "child", 0, 0, 10, 10);
    Add(*child, "grandchild", 0, 0, 10, 10);
    parent->RemoveFromParent();
    // The whole subtree leaves the manager, but its root alone is queued. Queuing the child as
    // well would delete it twice, since its parent deletes it too.
    ASSERT_EQ(host.pending, (std::vector<Widget*>{parent}));
    EXPECT_EQ(child->Manager(), nullptr);
    // Deleting the parent deletes the subtree; the sanitizer build reports leaks or double frees.
    host.ProcessPendingDeletes();
}

TEST_F(WidgetTree, WidgetAttachedDuringTheUpdateJoinsTheTraversal) {
    LogWidget* a = Add("a", 0, 0, 10, 10);
    Add("b", 0, 0, 10, 10);
    // The new widget joins the end of the list, ahead of the running traversal, which therefore
    // still reaches it in the same frame.
    a->onTick = [this] {
        auto* late = new LogWidget("late", &log);
        manager.AttachChild(late);
    };
    manager.TickFrame();
    EXPECT_EQ(TakeLog(), (Log{"a tick", "b tick", "late tick"}));
    // Another tick of a would attach one more widget, so the hook is cleared once the frame is
    // checked.
    a->onTick = nullptr;
}

TEST_F(WidgetTree, KeepingRemovalLeavesTheWidgetToTheCaller) {
    LogWidget* widget = Add("kept", 0, 0, 10, 10);
    widget->RemoveFromParentKeeping();
    EXPECT_TRUE(host.pending.empty());
    // Keeping the widget applies to this removal alone: the delete-when-removed flag still reads
    // true, so ownership works as usual after the next attach.
    EXPECT_TRUE(widget->DeletesWhenRemoved());
    EXPECT_EQ(widget->Parent(), nullptr);
    manager.AttachChild(widget); // reusable; the manager owns it again
    EXPECT_EQ(widget->Manager(), &manager);
}

TEST_F(WidgetTree, AttachIsRefusedWhileTheWidgetHasAParent) {
    LogWidget* first = Add("first", 0, 0, 10, 10);
    LogWidget* other = Add("other", 0, 0, 10, 10);
    // The refused attach must leave both sides as they were: first stays with the manager and
    // other gains no child.
    other->AttachChild(first);
    EXPECT_EQ(first->Parent(), &manager);
    EXPECT_EQ(other->ChildCount(), 0);
    // Nor can a widget take one of its ancestors.
    LogWidget* child = Add(*other, "child", 0, 0, 10, 10);
    manager.DetachChild(first);
    host.ProcessPendingDeletes();
    // Accepting this would close a loop from child to other and back to child, and a walk down the
    // tree would never end.
    child->AttachChild(other);
    EXPECT_EQ(child->ChildCount(), 0);
}

TEST_F(WidgetTree, RemovalFromTheAttachHookUndoesTheAttach) {
    auto* widget = new LogWidget("shy", &log);
    // The hook runs inside AttachChild, so the removal happens before the attach has returned.
    widget->onAttachedToParent = [widget] { widget->RemoveFromParent(); };
    manager.AttachChild(widget);
    EXPECT_EQ(manager.ChildCount(), 0);
    EXPECT_EQ(widget->Manager(), nullptr);
    // The removing state must be cleared again, even though the removal ran nested in the attach.
    EXPECT_FALSE(widget->IsRemoving());
    EXPECT_TRUE(host.IsPending(widget));
}

TEST_F(WidgetTree, DestroyingAnUnattachedContainerDeletesItsChildren) {
    auto* parent = new LogWidget("parent", &log);
    auto* child = new LogWidget("child", &log);
    parent->AttachChild(child);
    child->AttachChild(new LogWidget("grandchild", &log));
    auto* kept = new LogWidget("kept", &log);
    // Without the delete flag the dying parent merely unlinks this child, which leaves the test to
    // delete it.
    kept->SetDeleteWhenRemoved(false);
    parent->AttachChild(kept);
    delete parent;
    EXPECT_EQ(kept->Parent(), nullptr);
    delete kept;
    // The subtree never had a manager, so its destructors delete directly and nothing goes through
    // the host's queue.
    EXPECT_TRUE(host.pending.empty());
}

TEST_F(WidgetTree, DeletingAnAttachedWidgetUnlinksIt) {
    LogWidget* a = Add("a", 0, 0, 100, 100);
    // Gives the manager two more pointers to a, as hovered and as focused widget; both must be
    // cleared by the delete or they would dangle.
    manager.PointerMoved(5, 5);
    manager.SetKeyboardFocus(a);
    delete a;
    EXPECT_EQ(manager.ChildCount(), 0);
    EXPECT_EQ(manager.HoveredWidget(), nullptr);
    EXPECT_EQ(manager.FocusWidget(), nullptr);
    EXPECT_TRUE(host.pending.empty());
}

TEST_F(WidgetTree, UpdateFlagsFollowTheContainerModifiers) {
    struct Case {
        const char* what;
        // Flag masks that a widget adds to and removes from the flags it receives, before it
        // passes them on to its children.
        int parentAdd, parentRemove, childAdd, childRemove;
        Log expected;
    };
    const Case cases[] = {
        {"default flags update both", 0, 0, 0, 0, {"parent tick", "child tick"}},
        {"removing update stops the subtree", 0, kWidgetFlagUpdate, 0, 0, {}},
        {"a child can add it back", 0, kWidgetFlagUpdate, kWidgetFlagUpdate, 0, {"child tick"}},
        {"a child can drop it alone", 0, 0, 0, kWidgetFlagUpdate, {"parent tick"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        LogWidget* parent = Add("parent", 0, 0, 10, 10);
        LogWidget* child = Add(*parent, "child", 0, 0, 10, 10);
        // The result goes down the tree: if the parent removes update and the child adds it, the
        // parent stays silent while the child ticks. The traversal must therefore enter widgets
        // that do not tick themselves.
        parent->SetFlagModifiers(test.parentAdd, test.parentRemove);
        child->SetFlagModifiers(test.childAdd, test.childRemove);
        TakeLog();
        manager.TickFrame();
        EXPECT_EQ(TakeLog(), test.expected);
        parent->RemoveFromParent();
        host.ProcessPendingDeletes();
    }
}

TEST_F(WidgetTree, FractionalUpdatesWalkTheTreeLikeUpdates) {
    LogWidget* parent = Add("parent", 0, 0, 10, 10);
    Add(*parent, "child", 0, 0, 10, 10);
    // The log has its own word for fractional updates, so an ordinary tick on this path would show
    // up as a mismatch.
    manager.TickFractionFrame(0.5f);
    EXPECT_EQ(TakeLog(), (Log{"parent fraction", "child fraction"}));
}

// Answers IsSuspended for a subtree, as a menu does.
class SuspendingWidget : public LogWidget {
public:
    using LogWidget::LogWidget;
    bool IsSuspended() const override { return suspended; }
    // Starts suspended; the test flips it between frames.
    bool suspended = true;
};

TEST_F(WidgetTree, SuspendedWidgetsSkipTheirOwnUpdateButTheirChildrenDecide) {
    auto* menu = new SuspendingWidget("menu", &log);
    // The menu answers for itself, and widgets added beneath it take over the same owner.
    menu->SetSuspensionOwner(menu);
    manager.AttachChild(menu);
    LogWidget* inside = Add(*menu, "inside", 0, 0, 10, 10);
    Add("outside", 0, 0, 10, 10);
    EXPECT_EQ(inside->SuspensionOwner(), menu);
    manager.TickFrame();
    EXPECT_EQ(TakeLog(), (Log{"outside tick"}));

    menu->suspended = false;
    manager.TickFrame();
    EXPECT_EQ(TakeLog(), (Log{"menu tick", "inside tick", "outside tick"}));

    // The screen-saver pause suspends everything without an owner of its own.
    inside->RemoveFromParentKeeping();
    // Leaving the menu also drops the owner it supplied; otherwise the widget would keep asking a
    // menu it no longer belongs to.
    EXPECT_EQ(inside->SuspensionOwner(), nullptr);
    manager.AttachChild(inside);
    // Now inside and outside both lack an owner and follow the host's pause. The menu asks itself,
    // is not suspended, and is the only one to tick.
    host.pauseCount = 1;
    manager.TickFrame();
    EXPECT_EQ(TakeLog(), (Log{"menu tick"}));
}

TEST_F(WidgetTree, ChangesReachTheDirtyFlagOnlyWhenSomethingChanged) {
    LogWidget* widget = Add("w", 10, 10, 20, 20);
    auto* loose = new LogWidget("loose", &log);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool dirty;
    };
    // The rows run in order on the same widget, so each starts from the state the previous one
    // left: after "moved" it is at 11,10, and "resized" changes only its height.
    const Case cases[] = {
        {"same rectangle", [&] { widget->SetRect(10, 10, 20, 20); }, false},
        {"moved", [&] { widget->Move(11, 10); }, true},
        {"resized", [&] { widget->Resize(20, 21); }, true},
        {"same visibility", [&] { widget->SetVisible(true); }, false},
        {"hidden", [&] { widget->SetVisible(false); }, true},
        {"disabled", [&] { widget->SetDisabled(true); }, true},
        {"unattached widget changed", [&] { loose->Move(5, 5); }, false},
        {"tick with no changes", [] {}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Painting clears the dirty flag, so a true result from TickFrame below can come only from
        // this row's change.
        manager.PaintScreen();
        EXPECT_FALSE(manager.IsDirty());
        test.change();
        EXPECT_EQ(manager.TickFrame(), test.dirty);
    }
    // Never attached, so no container deletes it.
    delete loose;
}

TEST_F(WidgetTree, WidgetsGetIncreasingIds) {
    LogWidget first("first", nullptr);
    LogWidget second("second", nullptr);
    EXPECT_GT(first.Id(), 0);
    // Holds because no other widget is constructed between the two.
    EXPECT_EQ(second.Id(), first.Id() + 1);
}

TEST_F(WidgetTree, VisitTreeWalksInDrawingOrderWithLevels) {
    LogWidget* top = Add("top", 0, 0, 10, 10, 1);
    Add(*top, "inner", 0, 0, 10, 10);
    Add("bottom", 0, 0, 10, 10, 0);
    Log walked;
    // Level 0 is a direct child of the manager, which is not visited itself. A widget comes before
    // its children, and siblings go by depth: bottom was added last but is walked first.
    manager.VisitTree([&](const Widget& widget, int level) {
        walked.push_back(widget.Name() + "@" + std::to_string(level));
    });
    EXPECT_EQ(walked, (Log{"bottom@0", "top@0", "inner@1"}));
}

} // namespace
} // namespace zintra::test
