/*
 * Follows window messages from the queue to their effects: mouse capture, screen mode, preferred
 * position, pointer tracking and shutdown. Most tests queue messages, drain them with HandleAll
 * and read what TestApp recorded, since its overrides log captures and reports instead of acting
 * on them. The screen saver filter is tested both in front of the queue and alone. The rest checks
 * the built-in cursor bitmaps, the reactions to a failed device start and the screen saver's
 * report file.
 */
#include "TestApp.h"
#include "support/TempFolder.h"

#include "app/ScreenSaverFilter.h"
#include "gfx/DeviceInfo.h"
#include "platform/Cursors.h"
#include "platform/KeyCodes.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using zintra::ScreenSaverFilter;
using zintra::platform::MessageKind;
using zintra::platform::WindowMessage;

// What the code means depends on the kind: for button messages it tells the button and a double
// click, for Size a 1 means maximized. The default position (10, 10) matters just to tests that
// don't care where the pointer is.
WindowMessage Message(MessageKind kind, int code = 0, int x = 10, int y = 10) {
    WindowMessage message;
    message.kind = kind;
    message.code = code;
    message.x = x;
    message.y = y;
    return message;
}

// Handling goes on until the queue is empty, so a test sees the state after its last message.
void HandleAll(TestApp& app) {
    while (app.HandleQueuedMessage()) {
    }
}

TEST(WindowInput, CaptureLastsWhileAnyButtonIsHeld) {
    TestApp app;
    // Negative codes are the right button, positive ones the left.
    app.QueueMessage(Message(MessageKind::ButtonDown, -1));
    app.QueueMessage(Message(MessageKind::ButtonDown, 1));
    app.QueueMessage(Message(MessageKind::ButtonUp, 1));
    HandleAll(app);
    // Each press asks for the capture again, but a release calls CaptureMouse only when no button
    // remains down. That is why the left release adds no entry to the list.
    EXPECT_EQ(app.captures, (std::vector<bool>{true, true})) << "releasing left while right is held keeps it";
    app.QueueMessage(Message(MessageKind::ButtonUp, -1));
    HandleAll(app);
    EXPECT_EQ(app.captures, (std::vector<bool>{true, true, false}));
}

TEST(WindowInput, ADoubleClickHoldsTheButtonLikeAPress) {
    TestApp app;
    // Code 2 is a double click of the left button, released by the ordinary code 1; code 0 is a
    // separate button. If the release didn't undo the double click's hold, the final false would
    // never arrive.
    app.QueueMessage(Message(MessageKind::ButtonDown, 2));
    app.QueueMessage(Message(MessageKind::ButtonDown, 0));
    app.QueueMessage(Message(MessageKind::ButtonUp, 1));
    app.QueueMessage(Message(MessageKind::ButtonUp, 0));
    HandleAll(app);
    EXPECT_EQ(app.captures, (std::vector<bool>{true, true, false}));
}

TEST(WindowInput, MaximizingSwitchesToFullScreenAndAltEnterBack) {
    TestApp app;
    app.SetWindowed(true);
    WindowMessage maximize = Message(MessageKind::Size, 1);
    app.QueueMessage(maximize);
    HandleAll(app);
    EXPECT_FALSE(app.IsWindowed());

    WindowMessage altEnter = Message(MessageKind::KeyDown);
    altEnter.key = zintra::platform::vk::kEnter;
    // On a key message the flag means that Alt is held.
    altEnter.flag = true;
    app.QueueMessage(altEnter);
    HandleAll(app);
    EXPECT_TRUE(app.IsWindowed());

    // Setting this doesn't change the mode by itself: the app is still windowed at the next check,
    // and the force takes effect only when a switch is asked for.
    app.SetForceFullscreen(true);
    app.QueueMessage(altEnter);
    HandleAll(app);
    EXPECT_TRUE(app.IsWindowed()) << "Alt+Enter does nothing while full screen is forced";
    app.SwitchScreenMode(true, false);
    EXPECT_FALSE(app.IsWindowed()) << "a forced full screen wins over a wish for a window";
}

TEST(WindowInput, ColourAndDisplayChangesWaitOneAtATime) {
    TestApp app;
    app.QueueMessage(Message(MessageKind::ColorChange));
    app.QueueMessage(Message(MessageKind::MouseMove));
    app.QueueMessage(Message(MessageKind::DisplayChange));
    app.QueueMessage(Message(MessageKind::ColorChange));
    // Colour and display changes share a single waiting place: the display change is dropped
    // because a colour change waits, and so is the second colour change. The first colour change
    // and the mouse move remain.
    EXPECT_EQ(app.QueuedMessageCount(), 2u);
    HandleAll(app);
    app.QueueMessage(Message(MessageKind::DisplayChange));
    EXPECT_EQ(app.QueuedMessageCount(), 1u) << "once handled, the next one is queued again";
}

TEST(WindowInput, AMovedWindowBecomesThePreferredPosition) {
    TestApp app;
    app.QueueMessage(Message(MessageKind::Move, 0, 300, 200));
    HandleAll(app);
    EXPECT_EQ(app.PreferredX(), 300);
    EXPECT_EQ(app.PreferredY(), 200);

    // Sets the state the window is in now, as opposed to the wish stored by SetWindowed. The Move
    // handler goes by this state, so the (0, 0) that follows leaves 300 in place.
    app.SetWindowedNow(false);
    app.QueueMessage(Message(MessageKind::Move, 0, 0, 0));
    HandleAll(app);
    EXPECT_EQ(app.PreferredX(), 300) << "a full-screen window's place is not kept";
}

TEST(WindowInput, TheTimerNoticesThePointerLeaving) {
    TestApp app;
    // Set by hand because the test drains the queue itself; RunFor would otherwise do it.
    app.SetRunning(true);
    app.QueueMessage(Message(MessageKind::MouseMove, 0, 40, 50));
    HandleAll(app);
    ASSERT_TRUE(app.Widgets().HasMousePosition());

    app.pointerInWindow = false;
    // Leaving the window sends no message here. The timer has to ask IsPointerInWindow, which
    // returns the member changed above.
    app.QueueMessage(Message(MessageKind::Timer));
    HandleAll(app);
    EXPECT_FALSE(app.Widgets().HasMousePosition());

    app.pointerInWindow = true;
    app.QueueMessage(Message(MessageKind::MouseMove, 0, 41, 50));
    HandleAll(app);
    EXPECT_TRUE(app.Widgets().HasMousePosition());
}

TEST(WindowInput, AScreenSaverClosesOnInputAndNothingFollowsTheClose) {
    TestApp app;
    // False means a full saver, not a preview.
    app.SetScreenSaverFilter(false);
    app.QueueMessage(Message(MessageKind::Timer));
    app.QueueMessage(Message(MessageKind::KeyDown));
    app.QueueMessage(Message(MessageKind::Timer));
    // The filter works as messages are queued, not as they are handled. The first timer and the
    // close stay, and the second timer is refused like anything else after a close.
    EXPECT_EQ(app.QueuedMessageCount(), 2u) << "the key became a close; nothing is queued after it";
    HandleAll(app);
    EXPECT_TRUE(app.IsShuttingDown());
}

TEST(ScreenSaverFilter, DecidesWhatEndsTheSaver) {
    struct Step {
        WindowMessage message;
        // The filter's answer: Pass lets the message through, Swallow drops it, Close ends the
        // saver.
        ScreenSaverFilter::Verdict verdict;
    };
    using V = ScreenSaverFilter::Verdict;
    WindowMessage deactivate = Message(MessageKind::Activate);
    deactivate.flag = false;
    WindowMessage activate = Message(MessageKind::Activate);
    activate.flag = true;
    struct Case {
        const char* name;
        bool preview;
        std::vector<Step> steps;
    };
    // In the first case (5, 5) only sets the starting place. Then (6, 5) counts 1, its repeat
    // counts nothing, (7, 5) and (8, 5) make 3, and (9, 5) is the fourth and closes. The key after
    // that passes, since the close is given just once. In a preview neither moves, clicks, keys
    // nor a lost focus close anything, but a real Close still passes.
    const Case cases[] = {
        {"the fourth move to a new place closes",
         false,
         {{Message(MessageKind::MouseMove, 0, 5, 5), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 6, 5), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 6, 5), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 7, 5), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 8, 5), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 9, 5), V::Close},
          {Message(MessageKind::KeyDown), V::Pass}}},
        {"a click closes",
         false,
         {{Message(MessageKind::Timer), V::Pass}, {Message(MessageKind::ButtonDown, 1), V::Close}}},
        {"losing the focus closes", false, {{activate, V::Pass}, {deactivate, V::Close}}},
        {"a preview leaves the input to its window",
         true,
         {{Message(MessageKind::KeyDown), V::Swallow},
          {Message(MessageKind::ButtonDown, 1), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 1, 1), V::Swallow},
          {Message(MessageKind::MouseMove, 0, 50, 50), V::Swallow},
          {deactivate, V::Pass},
          {Message(MessageKind::Close), V::Pass}}},
    };
    for (const Case& c : cases) {
        // One filter serves a whole case, because it remembers the last place and the number of
        // moves; the steps depend on their order.
        ScreenSaverFilter filter(c.preview);
        int index = 0;
        for (const Step& step : c.steps) {
            EXPECT_EQ(filter.Filter(step.message), step.verdict) << c.name << ", step " << index;
            ++index;
        }
    }
}

TEST(Cursors, TheMadeHandsHoldTheirHotSpots) {
    for (const auto& bitmap :
         {zintra::platform::CursorSet::HandBitmap(), zintra::platform::CursorSet::DraggingBitmap()}) {
        // A row is 32 bits with the leftmost pixel in the highest bit, so a hot spot at x = 11 is
        // bit 20.
        unsigned bit = 1u << (31 - bitmap.hotX);
        // The mask marks the pixels that belong to the hand, and the ink marks those drawn as its
        // outline. A set mask bit with a clear ink bit is therefore white.
        EXPECT_NE(bitmap.mask[bitmap.hotY] & bit, 0u) << "the hot spot is on the hand";
        EXPECT_EQ(bitmap.ink[bitmap.hotY] & bit, 0u) << "inside the white, not on the outline";
        EXPECT_NE(bitmap.mask[bitmap.hotY - 1] & bit, 0u) << "an outline above the hot spot";
    }
    // The numbers are pinned because moving a hot spot shifts the point a click lands on, even if
    // the picture looks the same.
    EXPECT_EQ(zintra::platform::CursorSet::HandBitmap().hotX, 11);
    EXPECT_EQ(zintra::platform::CursorSet::HandBitmap().hotY, 4);
    EXPECT_EQ(zintra::platform::CursorSet::DraggingBitmap().hotX, 15);
    EXPECT_EQ(zintra::platform::CursorSet::DraggingBitmap().hotY, 10);
}

} // namespace

namespace {

TEST(DeviceStart, ResultsChangeTheModeOrEndTheProgram) {
    struct Case {
        const char* name;
        bool windowedNow;
        bool fullscreenUnavailable;
        int result;
        // The value returned by HandleDeviceStartResult: true only if the device can be used as it
        // is.
        bool accepted;
        bool windowedAfter;
        const char* report; // empty: none
        int exitCode;
    };
    // A refusal without a report means another try in the other mode: a window with the wrong
    // colour depth turns to full screen, a refused full screen turns to a window. The second case
    // has no mode left to try, so it keeps the window, reports and sets exit code 1. Other
    // failures do the same without a retry.
    const Case cases[] = {
        {"success", true, false, zintra::kResultOk, true, true, "", 0},
        {"a window of the wrong colour depth tries full screen", true, false,
         zintra::kResultInvalidColorDepth, false, false, "", 0},
        {"and when full screen failed before, gives up", true, true, zintra::kResultInvalidColorDepth, false,
         true, "Please set your desktop color depth to 16 bit.", 1},
        {"a refused full screen falls back to a window", false, false, zintra::kResultExclusiveFail, false,
         true, "", 0},
        {"so does a refused display change", false, false, zintra::kResultDispChangeFail, false, true, "", 0},
        {"anything else is fatal", true, false, zintra::kResultSurfaceFail, false, true,
         "Failed to initialize OpenGL: RESULT_SURFACE_FAIL no surface", 1},
    };
    for (const Case& c : cases) {
        TestApp app;
        // The wish and the present state are set alike, so that the case starts from a settled
        // mode.
        app.SetWindowed(c.windowedNow);
        app.SetWindowedNow(c.windowedNow);
        app.SetFullscreenUnavailable(c.fullscreenUnavailable);
        EXPECT_EQ(app.HandleDeviceStartResult(c.result, "no surface"), c.accepted) << c.name;
        EXPECT_EQ(app.IsWindowed(), c.windowedAfter) << c.name;
        // Only the first report is compared. An empty text stands for no report, and the
        // std::string makes this a comparison of contents, not of pointers.
        EXPECT_EQ(app.reports.empty() ? "" : app.reports[0], std::string(c.report)) << c.name;
        EXPECT_EQ(app.ExitCode(), c.exitCode) << c.name;
    }
}

} // namespace

namespace {

std::string ReadScrError() {
    // A relative name, so the file is looked up in the current directory.
    std::ifstream file("ScrError.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ScreenSaver, ReportsGoToAFileStartedAnewEachRun) {
    TempFolder folder;
    {
        TestApp app;
        app.SetScreenSaver(true);
        // As a screen saver the app opens no box: it writes the text to the file and returns 1.
        // The caption is not written.
        EXPECT_EQ(app.MessageBox("Caption", "first"), 1);
        app.MessageBox("Caption", "second");
    }
    // The time of day varies, so a pattern checks its shape. The 1000 is the virtual clock's
    // starting value in TestApp, which nothing here moves on.
    EXPECT_TRUE(std::regex_match(ReadScrError(), std::regex("first \\d\\d:\\d\\d:\\d\\d 1000\nsecond "
                                                            "\\d\\d:\\d\\d:\\d\\d 1000\n")))
        << ReadScrError();
    // The first message of a new app empties the file, while later ones append. The old lines must
    // be gone, so the text has to begin with "third".
    TestApp next;
    next.SetScreenSaver(true);
    next.MessageBox("Caption", "third");
    EXPECT_EQ(ReadScrError().rfind("third ", 0), 0u) << ReadScrError();
}

} // namespace
