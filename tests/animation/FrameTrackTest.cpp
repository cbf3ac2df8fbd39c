/*
 * Checks how an animation track picks its next frame and how a blink switches a widget's
 * visibility. The track tests set up a FrameTrack with Configure, then step it with Advance,
 * mostly through Play, and compare the listed frames with a worked list. An interval of zero marks
 * a stopped track, which is also what ends Play early. Random picks come from Dice, whose fixed
 * seed makes each run repeat. The flash tests call Start once and then Tick once per tick, reading
 * a visibility only when Tick returns one.
 */
#include "animation/FrameTrack.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using zintra::FlashState;
using zintra::FrameDirection;
using zintra::FrameTrack;

std::function<int(int, int)> Dice() {
    // Held through a shared pointer, so copies of the returned function draw from one engine and
    // go on with the same sequence. Both bounds are inclusive.
    auto engine = std::make_shared<std::mt19937>(7);
    return [engine](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(*engine); };
}

// Advances one tick at a time and lists the frame after each tick, until the track stops or the
// ticks run out.
std::vector<int> Play(FrameTrack& track, int ticks) {
    std::vector<int> frames;
    // A new engine for each call, so two Play calls draw the same numbers.
    auto dice = Dice();
    for (int i = 0; i < ticks && track.interval > 0.0f; ++i) {
        track.Advance(1.0f, dice);
        frames.push_back(track.frame);
    }
    return frames;
}

TEST(FrameTrack, DirectionsAndCycles) {
    // For Both, one sweep is a cycle: 0 to 3 uses up one, and the way back a second. A forward or
    // back track needs one more tick after its last frame to end the cycle, which is why 3 stands
    // twice in {1, 2, 3, 3}.
    struct Row {
        const char* what;
        FrameDirection direction;
        int startFrame;
        int min;
        int max;
        int cycles;
        std::vector<int> frames;
        bool stops;
    };
    const Row rows[] = {
        {"both, one cycle, stops on max", FrameDirection::Both, 0, 0, 3, 1, {1, 2, 3}, true},
        {"both, two cycles, comes back", FrameDirection::Both, 0, 0, 3, 2, {1, 2, 3, 2, 1, 0}, true},
        {"forward, one cycle, ends on its last frame",
         FrameDirection::Forward,
         0,
         0,
         3,
         1,
         {1, 2, 3, 3},
         true},
        {"forward, endless wraps", FrameDirection::Forward, 2, 0, 3, 0, {3, 0, 1, 2, 3, 0}, false},
        {"back, one cycle", FrameDirection::Back, 3, 1, 3, 1, {2, 1, 1}, true},
        {"back, endless wraps to max", FrameDirection::Back, 1, 0, 2, 0, {0, 2, 1, 0}, false},
        {"forward inside a window", FrameDirection::Forward, 4, 4, 6, 2, {5, 6, 4, 5, 6, 6}, true},
    };
    for (const Row& row : rows) {
        FrameTrack track;
        track.frame = row.startFrame;
        track.Configure(row.direction, row.max, 1.0f, row.cycles, row.min, 0.0f, 0.0f, {}, 8);
        EXPECT_EQ(track.HasCyclesLeft(), row.cycles != 0) << row.what;
        // Plays as many ticks as the row lists frames, so a track that stops too early gives a
        // shorter list, and one that stops too late still has its interval.
        std::vector<int> frames = Play(track, static_cast<int>(row.frames.size()));
        EXPECT_EQ(frames, row.frames) << row.what;
        EXPECT_EQ(track.interval == 0.0f, row.stops) << row.what;
    }
}

TEST(FrameTrack, NegativeMaxCountsFromTheFrameCount) {
    FrameTrack track;
    track.Configure(FrameDirection::Forward, -1, 1.0f, 0, 0, 0.0f, 0.0f, {}, 4);
    EXPECT_EQ(track.max, 3);
    EXPECT_EQ(Play(track, 5), (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST(FrameTrack, Sequences) {
    FrameTrack once;
    once.Configure(FrameDirection::Forward, 9, 1.0f, 1, 0, 0.0f, 0.0f, {5, 2, 7}, 10);
    // A sequence begins with its first entry on the first tick and stops on reaching its last. A
    // fourth tick would have added a second 7 here.
    EXPECT_EQ(Play(once, 10), (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(once.frame, 7);
    EXPECT_EQ(once.interval, 0.0f);

    FrameTrack forever;
    forever.Configure(FrameDirection::Forward, 9, 1.0f, 0, 0, 0.0f, 0.0f, {5, 2, 7}, 10);
    EXPECT_EQ(Play(forever, 7), (std::vector<int>{5, 2, 7, 5, 2, 7, 5}));
    EXPECT_GT(forever.interval, 0.0f);

    FrameTrack twice;
    twice.Configure(FrameDirection::Forward, 9, 1.0f, 2, 0, 0.0f, 0.0f, {1, 2}, 10);
    EXPECT_EQ(Play(twice, 10), (std::vector<int>{1, 2, 1, 2}));
}

TEST(FrameTrack, TimingAndInitialTimer) {
    FrameTrack track;
    track.Configure(FrameDirection::Forward, 9, 2.5f, 0, 0, 1.0f, 0.0f, {}, 10);
    auto dice = Dice();
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        auto result = track.Advance(1.0f, dice);
        frames.push_back(track.frame);
        // The redraw request must match a real frame change; the first tick is compared with the
        // starting frame 0.
        EXPECT_EQ(result.invalidate, track.frame != (i == 0 ? 0 : frames[i - 1]));
    }
    // Timer 1 + 1.5 ticks reaches 2.5: frame 1 after the 2nd tick, frame 2 after the 4th (5.0),
    // and so on.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 2}));
    // Several frames can pass in one long update, but no endless stepping on a tiny interval.
    track.Advance(10.0f, dice);
    EXPECT_EQ(track.frame, 6);
    track.interval = 1e-9f;
    track.Advance(1.0f, dice);
    EXPECT_LT(track.timer, 1.0f);
}

TEST(FrameTrack, RandomNeverRepeatsAFrame) {
    FrameTrack track;
    track.Configure(FrameDirection::Random, 3, 1.0f, 0, 0, 0.0f, 0.0f, {}, 4);
    std::vector<int> frames = Play(track, 200);
    // The track starts on frame 0, so the first pick may not be 0 either.
    int previous = 0;
    for (int frame : frames) {
        EXPECT_NE(frame, previous);
        EXPECT_TRUE(frame >= 0 && frame <= 3);
        previous = frame;
    }
    FrameTrack single;
    // With min equal to max there is no other frame to pick, so the repeat is allowed and the pick
    // must still return.
    single.Configure(FrameDirection::Random, 2, 1.0f, 0, 2, 0.0f, 0.0f, {}, 4);
    EXPECT_EQ(Play(single, 3), (std::vector<int>{2, 2, 2}));
}

TEST(FrameTrack, CrossfadeAsksForTheNewFrameAndKeepsTheOld) {
    FrameTrack track;
    track.Configure(FrameDirection::Forward, 3, 1.0f, 0, 0, 0.0f, 5.0f, {}, 4);
    // Three intervals pass in this one update, yet the request names only the next frame, 1.
    auto result = track.Advance(3.0f, Dice());
    ASSERT_TRUE(result.crossfadeTo.has_value());
    EXPECT_EQ(*result.crossfadeTo, 1);
    EXPECT_EQ(track.frame, 0);
}

TEST(Flash, DefaultStartHidesForTwentyTicksThenBlinks) {
    FlashState flash;
    bool visible = flash.Start(10, 2, -20);
    EXPECT_FALSE(visible);
    EXPECT_TRUE(flash.IsRunning());
    std::vector<int> changes; // ticks at which visibility flips
    for (int tick = 1; tick <= 80; ++tick) {
        std::optional<bool> shown = flash.Tick();
        if (shown && *shown != visible) {
            visible = *shown;
            changes.push_back(tick);
        }
    }
    // Visible at 20, hidden at 30, visible at 40 (first flash done), hidden at 50, visible at 60
    // (second flash done: the blink stops, visible).
    EXPECT_EQ(changes, (std::vector<int>{20, 30, 40, 50, 60}));
    EXPECT_TRUE(visible);
    EXPECT_FALSE(flash.IsRunning());
    EXPECT_EQ(flash.period, 0);
}

TEST(Flash, EndlessFlashKeepsGoing) {
    FlashState flash;
    EXPECT_TRUE(flash.Start(2, 0, 0));
    std::vector<bool> shown;
    for (int tick = 1; tick <= 8; ++tick) {
        std::optional<bool> v = flash.Tick();
        if (v) {
            shown.push_back(*v);
        }
    }
    // Each returned value is recorded, so Tick must stay silent between changes: eight ticks with
    // a half period of 2 give four values.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    EXPECT_FALSE(flash.IsRunning()) << "an endless flash does not hold the widget changing";
    EXPECT_EQ(flash.period, 4);
}

} // namespace

namespace {

TEST(FrameTrack, ExtremeValuesStayDefined) {
    zintra::FrameTrack track;
    track.frame = 2147483647;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int. Adding
    // one to the highest frame would overflow.
    track.Configure(zintra::FrameDirection::Forward, 2147483647, 1.0f, 0, -2147483647 - 1, 0.0f, 0.0f, {}, 4);
    track.Advance(1.0f, [](int lo, int hi) { return lo; });
    EXPECT_EQ(track.frame, -2147483647 - 1) << "past the last frame comes the first";
    zintra::FlashState flash;
    // Doubling this length for the period, or counting up from this start, would overflow an int.
    flash.Start(2147483647, 0, 2147483647);
    for (int i = 0; i < 3; ++i) {
        flash.Tick();
    }
    EXPECT_GT(flash.period, 0);
}

} // namespace
