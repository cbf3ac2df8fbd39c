/*
 * Parses short scores and checks the resulting notes, channels, lengths and error messages.
 * Positions are counted in ticks from the start of the track, and a line of text is compared with
 * both its notes and the length it adds. The last test covers the mapping from note and drum names
 * to key numbers by itself.
 */
#include "Score.h"

#include <gtest/gtest.h>

namespace musicgen {
namespace {

constexpr int kQuarter = kTicksPerQuarter;

TEST(Score, ReadsTracksPhrasesChordsAndLengths) {
    // The phrase fills one bar: 240 + 240 + 720 + 240 = 1440 ticks, with E4 taking its length from
    // C4. Lead plays it once, then twice more two semitones higher, then adds a chord bar, giving
    // four bars and 3 * 3 + 3 notes.
    ScoreParse parsed = ParseScore(R"(title Test Tune
tempo 90
meter 3/4
define up C4:8 E4 G4:4. r:8 | # one bar of 3/4
track lead program=73 volume=100 pan=20 gate=0.5 velocity=70
play $up $up^2*2 | v100 C4+E4+G4:2.
track beat drums
play kick:4t snare hat
track bass program=32
play C2:2.
)");
    ASSERT_EQ(parsed.error, "");
    const Score& score = parsed.score;
    EXPECT_EQ(score.title, "Test Tune");
    EXPECT_DOUBLE_EQ(score.tempo, 90);
    EXPECT_EQ(score.BarTicks(), 3 * kQuarter);
    ASSERT_EQ(score.tracks.size(), 3u);

    const Track& lead = score.tracks[0];
    EXPECT_EQ(lead.channel, 0);
    EXPECT_EQ(lead.program, 73);
    EXPECT_EQ(lead.pan, 20);
    EXPECT_DOUBLE_EQ(lead.gate, 0.5);
    EXPECT_EQ(lead.length, 4 * 3 * kQuarter);
    ASSERT_EQ(lead.notes.size(), 3u * 3 + 3);
    // The second copy of the phrase is moved up a tone and starts one bar in.
    EXPECT_EQ(lead.notes[3].start, 3 * kQuarter);
    EXPECT_EQ(lead.notes[3].key, 62);
    EXPECT_EQ(lead.notes[3].velocity, 70);
    EXPECT_EQ(lead.notes[5].length, kQuarter * 3 / 2) << "dotted quarter";
    EXPECT_EQ(lead.notes[6].start, 6 * kQuarter) << "repeated";
    for (int i = 9; i < 12; ++i) {
        EXPECT_EQ(lead.notes[i].start, 9 * kQuarter) << "a chord starts together";
        EXPECT_EQ(lead.notes[i].velocity, 100);
    }

    const Track& beat = score.tracks[1];
    EXPECT_EQ(beat.channel, 9);
    ASSERT_EQ(beat.notes.size(), 3u);
    EXPECT_EQ(beat.notes[0].key, 36);
    // A quarter triplet is 480 * 2 / 3 = 320 ticks.
    EXPECT_EQ(beat.notes[1].start, kQuarter * 2 / 3) << "triplets, the length carried to the next note";
    // Lead holds channel 0 and the drum track sits on 9, so the bass receives 1.
    EXPECT_EQ(score.tracks[2].channel, 1) << "the next free channel";
    EXPECT_EQ(score.Length(), 4 * 3 * kQuarter);
    EXPECT_TRUE(score.loop);
}

TEST(Score, LengthIsTheLongestTrackRoundedUpToABar) {
    ScoreParse parsed = ParseScore("track a\nplay C4:1 C4:4\ntrack b\nplay C4:2\n");
    ASSERT_EQ(parsed.error, "");
    // Track a lasts 1920 + 480 = 2400 ticks, which rounds up to two 4/4 bars, 3840. That is eight
    // quarters, or four seconds at the default tempo.
    EXPECT_EQ(parsed.score.Length(), 2 * 4 * kQuarter);
    EXPECT_NEAR(parsed.score.Seconds(parsed.score.Length()), 4.0, 1e-9) << "eight beats at 120";
}

TEST(Score, ErrorsNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The line reported is where the fault shows: a track without notes is blamed on its own line,
    // while a transposition out of range is blamed on the play line, since G9 is a valid key 127
    // until ^12 makes it 139. The whole message is compared, so a change of wording needs a change
    // here.
    const Case cases[] = {
        {"", "line 0: the score has no track"},
        {"tempo 500\n", "line 1: \"tempo\" takes quarter notes per minute, from 20 to 300"},
        {"meter 5/3\n", "line 1: \"meter\" takes BEATS/UNIT, such as 3/4 or 6/8"},
        {"track a\nplay C4\nmeter 3/4\n", "line 3: \"meter\" comes before the first phrase and track"},
        {"loop maybe\n", "line 1: \"loop\" is \"on\" or \"off\""},
        {"play C4\n", "line 1: \"play\" before any track"},
        {"track a\n\ntrack b\nplay C4\n", "line 1: track \"a\" has no notes"},
        {"track a\nplay C4\ntrack a\n", "line 3: track \"a\" is defined twice"},
        {"track a program=200\n", "line 1: \"program\" must be a whole number from 0 to 127"},
        {"track a loud\n", "line 1: unknown track setting \"loud\""},
        {"track a channel=0\nplay C4\ntrack b channel=0\n", "line 3: tracks \"a\" and \"b\" share channel 0"},
        {"track a\nplay C4:4 D4 |\n", "line 2: bar line after 960 ticks, not on a bar (1920 ticks a bar)"},
        {"track a\nplay C4 H4\n", "line 2: \"H4\" is not a note"},
        {"track a\nplay C4:3\n", "line 2: \"3\" is not a length (1, 2, 4, 8, 16, 32, dotted or t)"},
        {"track a\nplay v200 C4\n", "line 2: velocity \"v200\" must be v1 to v127"},
        {"track a\nplay $tune\n", "line 2: no phrase named \"tune\""},
        {"define x C4\ndefine x $x\n", "line 2: phrase \"x\" uses itself"},
        {"define x G9\ntrack a\nplay $x^12\n", "line 3: \"$x^12\" moves a note out of the MIDI range"},
        {"define x C4\ntrack a\nplay $x*0\n", "line 3: \"$x*0\": repeat count must be 1 to 64"},
        {"track a\nplay C4\nsing\n", "line 3: unknown command \"sing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseScore(c.text).error, c.error);
    }
}

TEST(Score, KeyNamesAndDrumNames) {
    struct Case {
        const char* text;
        int key;
    };
    // Keys follow 12 * (octave + 1) plus the semitone, so Bb3 is 48 + 10 = 58. A9 would be 129 and
    // Cb-1 would be -1, both outside 0 to 127; -1 is also the answer for text that names no key,
    // such as a lower-case c4.
    const Case cases[] = {{"C4", 60},  {"A4", 69}, {"C#5", 73},  {"Bb3", 58},  {"C-1", 0},
                          {"G9", 127}, {"A9", -1}, {"Cb-1", -1}, {"kick", 36}, {"snare", 38},
                          {"hat", 42}, {"c4", -1}, {"C", -1},    {"C4x", -1},  {"r", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyNumber(c.text), c.key);
    }
}

} // namespace
} // namespace musicgen
