/*
 * Feeds hand-made window messages and driver scripts to the app code with no window on screen. The
 * queue tests push messages with QueueMessage, then either count what was kept or drain the queue
 * with HandleQueuedMessage until it returns false and look at the state left in the app. The
 * script tests parse a text, then take events tick by tick or compare the error. Order matters in
 * both: a message's effect depends on those queued before it, and TakeDue removes what it returns.
 */
#include "TestApp.h"

#include "app/DriverScript.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

namespace {

using zintra::platform::MessageKind;
using zintra::platform::WindowMessage;

// Fields other than the kind keep their defaults, and the restore step of the mute test relies on
// that for its flag.
WindowMessage Message(MessageKind kind) {
    WindowMessage message;
    message.kind = kind;
    return message;
}

struct QueueCase {
    const char* name;
    std::vector<MessageKind> sent;
    // Messages still waiting after the whole list was sent and before any was handled.
    size_t queued;
};

TEST(MessageQueue, CollapsesRepeatsAndStopsAfterClose) {
    // The two rules differ in reach. A timer is dropped just when the last queued message is a
    // timer, so Timer, MouseMove, Timer keeps 3. A display change is dropped when one waits
    // anywhere, so the same pattern keeps 2.
    const QueueCase cases[] = {
        {"timers while busy are queued once",
         {MessageKind::Timer, MessageKind::Timer, MessageKind::Timer},
         1},
        {"a timer after other messages is queued",
         {MessageKind::Timer, MessageKind::MouseMove, MessageKind::Timer},
         3},
        {"one display change waits at a time",
         {MessageKind::DisplayChange, MessageKind::MouseMove, MessageKind::DisplayChange},
         2},
        {"nothing after a close", {MessageKind::MouseMove, MessageKind::Close, MessageKind::KeyDown}, 2},
    };
    for (const QueueCase& c : cases) {
        TestApp app;
        for (MessageKind kind : c.sent) {
            app.QueueMessage(Message(kind));
        }
        EXPECT_EQ(app.QueuedMessageCount(), c.queued) << c.name;
    }
}

TEST(MessageQueue, CloseShutsDown) {
    TestApp app;
    app.QueueMessage(Message(MessageKind::Close));
    EXPECT_TRUE(app.HandleQueuedMessage());
    EXPECT_TRUE(app.IsShuttingDown());
    EXPECT_FALSE(app.HandleQueuedMessage());
}

TEST(MessageQueue, MinimizeAndFocusLossMuteInPairs) {
    TestApp app;
    WindowMessage deactivate = Message(MessageKind::Activate);
    // An Activate message with the flag off reports losing the focus; a Size message with the flag
    // on reports minimizing.
    deactivate.flag = false;
    WindowMessage minimize = Message(MessageKind::Size);
    minimize.flag = true;
    app.QueueMessage(deactivate);
    app.QueueMessage(minimize);
    while (app.HandleQueuedMessage()) {
    }
    // Each cause adds its own count, so the sound must stay off until both have been undone.
    EXPECT_EQ(app.MuteCount(), 2);

    WindowMessage restore = Message(MessageKind::Size);
    WindowMessage activate = Message(MessageKind::Activate);
    activate.flag = true;
    app.QueueMessage(restore);
    app.QueueMessage(activate);
    while (app.HandleQueuedMessage()) {
    }
    EXPECT_EQ(app.MuteCount(), 0);
    // The count runs 0, 1, 2, 1, 0, yet ApplyMute is called just when it leaves 0 and when it
    // returns there: two calls for four messages.
    EXPECT_EQ(app.mutedChanges, 2) << "muted once and unmuted once";
}

TEST(MessageQueue, WheelDistanceIsTruncatedToNotches) {
    // One notch is 120 units and the division drops the fraction towards zero: -119 gives 0, where
    // rounding down would give -1.
    struct Case {
        int distance;
        int notches;
    };
    class WheelWidget : public zintra::Widget {
    public:
        void OnWheel(int delta) override { received = delta; }
        // Starts at a number no case expects, so the 0 case passes only if OnWheel was really
        // called.
        int received = 99;
    };
    for (Case c : {Case{240, 2}, Case{-119, 0}, Case{-360, -3}}) {
        TestApp app;
        WheelWidget widget;
        // The widget lives on the stack, so its parent must not delete it on removal.
        widget.SetDeleteWhenRemoved(false);
        widget.SetRect(0, 0, 100, 100);
        widget.SetMouseVisible(true);
        app.Widgets().AttachChild(&widget);
        WindowMessage move = Message(MessageKind::MouseMove);
        move.x = move.y = 10;
        WindowMessage wheel = Message(MessageKind::Wheel);
        wheel.delta = c.distance;
        // The move goes first: it puts the pointer at (10, 10), inside the widget, so that the
        // wheel has a widget to reach.
        app.QueueMessage(move);
        app.QueueMessage(wheel);
        while (app.HandleQueuedMessage()) {
        }
        EXPECT_EQ(widget.received, c.notches) << c.distance;
        // Must happen before the end of the loop body, where the widget is destroyed ahead of the
        // app that would still list it.
        widget.RemoveFromParent();
    }
}

TEST(DriverScript, ReadsEventsInTickOrder) {
    std::string error;
    // Ticks are out of order on purpose, and the text mixes in a comment, an empty line and a line
    // ending in \r\n.
    auto script = zintra::DriverScript::Parse("# a comment\n"
                                              "5 press left 10 20\n"
                                              "\n"
                                              "2 move 3 4\r\n"
                                              "5 type hello world\n"
                                              "7 quit\n",
                                              error);
    ASSERT_NE(script, nullptr) << error;
    auto first = script->TakeDue(4);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].command, "move");
    auto second = script->TakeDue(5);
    // Events of the same tick keep their order in the text: press before type.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].command, "press");
    EXPECT_EQ(second[1].rest, "hello world");
    EXPECT_TRUE(script->TakeDue(6).empty());
    // A late call still delivers the tick 7 event, so skipped ticks lose nothing.
    EXPECT_EQ(script->TakeDue(100).size(), 1u);
    EXPECT_TRUE(script->Finished());
}

TEST(DriverScript, RejectsBadLinesNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"x move 1 2\n", "line 1: the tick must be a number of 0 or more"},
        {"1 move 1 2\n2 jump\n", "line 2: unknown command 'jump'"},
        {"1 move 1\n", "line 1: wrong number of arguments for 'move'"},
        {"1 press up 1 2\n", "line 1: 'press' expects left|right|middle X Y"},
        {"1 dblclick middle 1 2\n", "line 1: 'dblclick' expects left|right X Y"},
        {"1 key F1\n", "line 1: 'key' expects a number"},
        {"-3 quit\n", "line 1: the tick must be a number of 0 or more"},
        {"4\n", "line 1: a command must follow the tick"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(zintra::DriverScript::Parse(c.text, error), nullptr) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
