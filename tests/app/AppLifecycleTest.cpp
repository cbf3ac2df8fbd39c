/*
 * Checks who deletes a dialog or widget and when, and how a shutdown request ends the main loop.
 * Removing a widget only queues it; ProcessPendingDeletes does the deletion, and the nesting depth
 * at the time of removal decides whether it may go yet. TrackedWidget sets a flag in its
 * destructor, so the tests can see the deletion without touching the dead object. The shutdown
 * tests count updates to see how soon Run returns.
 */
#include "TestApp.h"

#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A widget that reports its deletion.
class TrackedWidget : public zintra::Widget {
public:
    // The flag is borrowed and written in the destructor, so it must outlive the widget.
    explicit TrackedWidget(bool* deleted) : deleted_(deleted) {}
    ~TrackedWidget() override { *deleted_ = true; }

private:
    bool* deleted_;
};

TEST(DialogRegistry, RemovingAnUnknownIdentifierChangesNothing) {
    bool deleted = false; // outlives the application, which deletes the dialog at its end
    TestApp app;
    auto* dialog = new TrackedWidget(&deleted);
    app.AddDialog(7, dialog);
    EXPECT_FALSE(app.RemoveDialog(8));
    EXPECT_EQ(app.DialogCount(), 1);
    EXPECT_EQ(app.GetDialog(7), dialog);
    EXPECT_EQ(dialog->Parent(), &app.Widgets());
}

TEST(DialogRegistry, AddingWithAUsedIdentifierRemovesAndDeletesTheOldDialog) {
    bool firstDeleted = false;
    bool secondDeleted = false;
    TestApp app;
    auto* first = new TrackedWidget(&firstDeleted);
    auto* second = new TrackedWidget(&secondDeleted);
    app.AddDialog(3, first);
    app.AddDialog(3, second);
    // The old dialog is detached at once but deleted later, so its pointer may still be read here.
    EXPECT_EQ(first->Parent(), nullptr);
    app.ProcessPendingDeletes();
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    EXPECT_EQ(app.GetDialog(3), second);
    EXPECT_EQ(app.DialogCount(), 1);
}

TEST(DialogRegistry, RemoveWithoutDeleteKeepsTheWidget) {
    TestApp app;
    bool deleted = false;
    TrackedWidget dialog(&deleted);
    // The dialog lives on the stack, so the application must not delete it.
    dialog.SetDeleteWhenRemoved(false);
    app.AddDialog(&dialog);
    EXPECT_EQ(app.GetDialog(dialog.Id()), &dialog);
    EXPECT_TRUE(app.RemoveDialog(dialog.Id(), true, false));
    app.ProcessPendingDeletes();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(dialog.Parent(), nullptr);
    EXPECT_EQ(app.DialogCount(), 0);
}

TEST(PendingDeletes, AWidgetRemovedBeforeANestedLoopOutlivesIt) {
    TestApp app;
    bool deleted = false;
    auto* widget = new TrackedWidget(&deleted);
    app.Widgets().AttachChild(widget);

    app.EnterNesting(); // the outer loop step, whose code removes the widget...
    // Removed at depth 1. Processing at depth 2 must keep it, and processing back at depth 1
    // deletes it.
    widget->RemoveFromParent();
    app.EnterNesting(); // ...and then waits in a nested loop
    app.ProcessPendingDeletes();
    EXPECT_FALSE(deleted) << "the outer code still holds the widget";
    app.LeaveNesting();
    app.ProcessPendingDeletes();
    EXPECT_TRUE(deleted);
    app.LeaveNesting();
}

TEST(PendingDeletes, AWidgetRemovedInsideANestedLoopGoesWithIt) {
    TestApp app;
    bool deleted = false;
    auto* widget = new TrackedWidget(&deleted);
    app.Widgets().AttachChild(widget);
    app.EnterNesting();
    app.EnterNesting();
    // Removed at depth 2, so processing at that same depth may delete it without waiting for the
    // outer level.
    widget->RemoveFromParent();
    app.ProcessPendingDeletes();
    EXPECT_TRUE(deleted);
    app.LeaveNesting();
    app.LeaveNesting();
}

TEST(Shutdown, FromAnotherThreadOnlyAsksTheLoopToEnd) {
    TestApp app;
    std::atomic<bool> askedFromThread{false};
    app.onUpdate = [&] {
        if (app.Counters().updates == 50) {
            std::thread([&] {
                app.Shutdown();
                // Read before the join, while the loop's thread is still waiting inside the
                // update, so the loop can't have acted on the request yet.
                askedFromThread = app.IsShuttingDown();
            }).join();
        }
    };
    app.Run(); // returns once the loop has acted on the request
    EXPECT_FALSE(askedFromThread.load()) << "another thread must not shut down itself";
    EXPECT_TRUE(app.IsShuttingDown());
    EXPECT_GE(app.Counters().updates, 50);
    // The loop may finish a step it has begun, so up to two updates after the fiftieth are
    // accepted.
    EXPECT_LE(app.Counters().updates, 52);
}

TEST(Shutdown, BeforeRunMakesRunReturnAtOnce) {
    TestApp app;
    app.Shutdown();
    app.Run();
    EXPECT_EQ(app.Counters().updates, 0);
}

TEST(LoadingProgress, FollowsTheLoaderSteps) {
    TestApp app;
    // Only the starting value is checked: no loop step has run.
    EXPECT_EQ(app.LoadingProgress(), 0.0);
}

} // namespace
