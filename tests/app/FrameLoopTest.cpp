#include "TestApp.h"

#include <gtest/gtest.h>

namespace {

struct PacingCase {
    const char* name;
    int refreshRate;
    double speedFactor;
    int seconds;
    int expectedUpdates; // over the whole run, give or take one
    int expectedDraws;
};

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, KeepsTheUpdateRateWhateverTheDisplayRate) {
    const PacingCase& c = GetParam();
    TestApp app;
    app.SetRefreshRate(c.refreshRate);
    app.SetSpeedFactor(c.speedFactor);
    app.RunFor(c.seconds * 1000LL);
    EXPECT_NEAR(app.Counters().updates, c.expectedUpdates, 2) << c.name;
    EXPECT_NEAR(app.Counters().draws, c.expectedDraws, 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FramePacing,
    ::testing::Values(PacingCase{"100 Hz: one update per draw", 100, 1.0, 10, 1000, 1000},
                      PacingCase{"60 Hz: the fraction adds an update on two draws in three", 60, 1.0, 10,
                                 1000, 600},
                      PacingCase{"slow motion: a quarter of the speed", 100, 0.25, 10, 250, 250}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(FramePacing, NoSpeedMeansNoUpdatesAndNoDraws) {
    TestApp app;
    app.SetSpeedFactor(0);
    for (int i = 0; i < 1000; ++i) {
        bool updated = false;
        app.LoopStep(updated);
        app.Time().Advance(1);
    }
    EXPECT_EQ(app.Counters().updates, 0);
    EXPECT_EQ(app.Counters().draws, 0);
}

TEST(FramePacing, SixtyHertzSpreadsTheExtraUpdates) {
    TestApp app;
    app.SetRefreshRate(60);
    int maxUpdatesBetweenDraws = 0;
    int updatesSinceDraw = 0;
    int lastDraws = 0;
    app.onUpdate = [&] {
        if (app.Counters().draws != lastDraws) {
            lastDraws = app.Counters().draws;
            updatesSinceDraw = 0;
        }
        maxUpdatesBetweenDraws = std::max(maxUpdatesBetweenDraws, ++updatesSinceDraw);
    };
    app.RunFor(3000);
    EXPECT_EQ(maxUpdatesBetweenDraws, 2);
}

TEST(FramePacing, AStallIsDroppedNotCaughtUp) {
    TestApp app;
    app.SetLoaderState(true, true, true);
    app.RunFor(500);
    int before = app.Counters().updates;
    app.Time().Advance(3000); // the window was dragged, say
    app.RunFor(100);
    int after = app.Counters().updates - before;
    // 200 ms of backlog at most, plus the 100 ms that really passed.
    EXPECT_LE(after, 31);
    EXPECT_GE(after, 10);
    EXPECT_LE(app.TimeBacklog(), 200.0);
}

TEST(FramePacing, BurstOfCatchUpUpdatesIsLimitedOnceLoadingIsDone) {
    TestApp app;
    app.SetLoaderState(true, true, true);
    app.RunFor(100);
    int longestBurst = 0;
    int burst = 0;
    int lastDraws = app.Counters().draws;
    app.onUpdate = [&] {
        if (app.Counters().draws != lastDraws) {
            lastDraws = app.Counters().draws;
            burst = 0;
        }
        longestBurst = std::max(longestBurst, ++burst);
    };
    app.Time().Advance(5000);
    app.RunFor(50);
    EXPECT_LE(longestBurst, 10);
}

TEST(FramePacing, StaticScreenSleepsAndStillRedrawsOncePerSecond) {
    TestApp app;
    app.alwaysDirty = false;
    app.RunFor(10000);
    // A quiet wait may be under way at the end: its five updates come when it ends.
    EXPECT_NEAR(app.Counters().updates, 1000, 5);
    // The first frame, then the full redraw once a second.
    EXPECT_GE(app.Counters().draws, 10);
    EXPECT_LE(app.Counters().draws, 12);
    // A quarter of a second after each redraw the screen is quiet: the loop then wakes for a burst
    // of five updates every 50 ms instead of once for each (25 + 15 wakes a second).
    EXPECT_GE(app.Counters().sleeps, 350);
    EXPECT_LE(app.Counters().sleeps, 450);
}

TEST(FramePacing, PicturesAreReleasedOnceTheScreenIsQuietAfterLoading) {
    TestApp app;
    app.alwaysDirty = false;
    app.SetLoaderState(true, false, false);
    app.RunFor(1000);
    EXPECT_EQ(app.pictureReleases, 0) << "nothing to release while loading";
    app.SetLoaderState(true, true, false);
    app.RunFor(3000);
    EXPECT_EQ(app.pictureReleases, 1) << "at the first quiet moment only";
}

TEST(FramePacing, InputEndsTheQuietAtOnce) {
    TestApp app;
    app.alwaysDirty = false;
    app.RunFor(3500);
    int sleeps = app.Counters().sleeps;
    int updates = app.Counters().updates;
    zintra::platform::WindowMessage move;
    move.kind = zintra::platform::MessageKind::MouseMove;
    app.QueueMessage(move);
    app.RunFor(200);
    // Twenty for the time passed, plus what the interrupted quiet wait still owed.
    EXPECT_GE(app.Counters().updates - updates, 19);
    EXPECT_LE(app.Counters().updates - updates, 25);
    EXPECT_GE(app.Counters().sleeps - sleeps, 18) << "every update waits for its own 10 ms again";
}

TEST(FramePacing, SmoothModeLetsPresentsPaceTheUpdates) {
    // Full screen with presents that wait for a 100 Hz display: every step's present takes 10 ms.
    TestApp app;
    app.SetWindowedNow(false);
    app.presentCostMs = 10;
    app.RunFor(5000);
    EXPECT_NEAR(app.Counters().updates, 500, 5);
    EXPECT_FALSE(app.IsVsyncBroken());
}

TEST(FramePacing, PresentsThatDoNotWaitMarkVsyncBroken) {
    TestApp app;
    app.SetWindowedNow(false);
    app.presentCostMs = 0;
    // Presents return at once: without the watch the updates would run as fast as the loop spins.
    for (int i = 0; i < 2000 && !app.IsVsyncBroken(); ++i) {
        bool updated = false;
        app.LoopStep(updated);
        app.Time().Advance(1);
    }
    EXPECT_TRUE(app.IsVsyncBroken());
    int before = app.Counters().updates;
    app.RunFor(1000);
    EXPECT_NEAR(app.Counters().updates - before, 100, 2);
}

TEST(FramePacing, ScreenSaverPauseStopsUpdatesUntilInput) {
    TestApp app;
    app.SetScreenSaverIdleSeconds(5);
    app.RunFor(8000);
    int updates = app.Counters().updates;
    EXPECT_LT(updates, 500);
    app.RunFor(2000);
    EXPECT_EQ(app.Counters().updates, updates);
    zintra::platform::WindowMessage move;
    move.kind = zintra::platform::MessageKind::MouseMove;
    app.QueueMessage(move);
    app.RunFor(2000);
    EXPECT_GT(app.Counters().updates, updates + 50);
}

} // namespace
