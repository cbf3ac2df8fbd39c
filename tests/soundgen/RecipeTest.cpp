/*
 * Checks the parser that turns recipe text into sounds, and the conversion of note names to hertz.
 * A successful parse has an empty error and a filled list of sounds; a failed one has a message
 * with a line number and no sounds at all. The tests cover one full recipe, a table of faults with
 * their exact messages, and a table of notes.
 */
#include "Recipe.h"

#include <gtest/gtest.h>

namespace soundgen {
namespace {

TEST(Recipe, ReadsSoundsVoicesSequencesAndEchoes) {
    RecipeParse parsed = ParseRecipes(R"(# two sounds in one file
sound Click
length 0.1   # seconds
voice square freq=1000 to=500 sweep=lin width=0.25 decay=0.05 sustain=0
end

sound Chime
length 1
peak 0.5
seq sine notes=C5,-,C#5 step=0.1 at=0.2 len=0.3 fm=2 index=1.5
echo delay=0.12 feedback=0.3 mix=0.4
end
)");
    // The ASSERT lines stop the test before the indexing below could reach past the end of an
    // empty list.
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.sounds.size(), 2u);
    const SoundRecipe& click = parsed.sounds[0];
    EXPECT_EQ(click.name, "Click");
    EXPECT_DOUBLE_EQ(click.length, 0.1);
    EXPECT_DOUBLE_EQ(click.peak, 0.8) << "the default";
    ASSERT_EQ(click.voices.size(), 1u);
    EXPECT_EQ(click.voices[0].wave, Wave::Square);
    EXPECT_DOUBLE_EQ(click.voices[0].frequencyTo, 500);
    EXPECT_EQ(click.voices[0].sweep, Sweep::Linear);
    EXPECT_DOUBLE_EQ(click.voices[0].width, 0.25);

    const SoundRecipe& chime = parsed.sounds[1];
    EXPECT_DOUBLE_EQ(chime.peak, 0.5);
    // Of the notes C5,-,C#5 the third is two steps after the first, so it starts at 0.2 + 2 * 0.1
    // = 0.4.
    ASSERT_EQ(chime.voices.size(), 2u) << "the rest makes no voice";
    EXPECT_DOUBLE_EQ(chime.voices[0].at, 0.2);
    EXPECT_DOUBLE_EQ(chime.voices[1].at, 0.4) << "the rest still takes its step";
    // C5 lies 3 semitones above A4: 440 * 2^(3/12) is 523.25. C#5 lies 4 above it, which gives
    // 554.37.
    EXPECT_NEAR(chime.voices[0].frequency, 523.25, 0.01);
    EXPECT_NEAR(chime.voices[1].frequency, 554.37, 0.01) << "C#5: a sharp is not a comment";
    EXPECT_DOUBLE_EQ(chime.voices[1].fmRatio, 2);
    // The voices of one sequence do not share a seed, even though one command made them.
    EXPECT_NE(chime.voices[0].seed, chime.voices[1].seed);
    EXPECT_DOUBLE_EQ(chime.echo.delay, 0.12);
    EXPECT_DOUBLE_EQ(chime.echo.mix, 0.4);
}

TEST(Recipe, ErrorsNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"voice sine\n", "line 1: \"voice\" outside a sound"},
        {"sound A\nlength 1\nvoice sine\n", "line 1: sound \"A\" has no \"end\""},
        {"sound A\nlength 1\nsound B\n", "line 3: \"sound\" before the \"end\" of \"A\""},
        {"sound A\nlength 1\nvoice sine\nend\nsound A\n", "line 5: sound \"A\" is defined twice"},
        {"sound A\nvoice sine\nend\n", "line 3: sound \"A\" has no length"},
        {"sound A\nlength 1\nend\n", "line 3: sound \"A\" has no voice"},
        {"sound A\nlength 0\n", "line 2: length must be above 0 and at most 20 seconds"},
        {"sound A\nlength 1\npeak 1.5\n", "line 3: peak must be above 0 and at most 1"},
        {"sound A\nlength 1\n\nvoice organ\n",
         "line 4: unknown wave \"organ\" (sine, square, saw, triangle, noise)"},
        {"sound A\nlength 1\nvoice sine gain=loud\n",
         "line 3: \"gain\" must be a number from 0 to 10, found \"loud\""},
        {"sound A\nlength 1\nvoice sine colour=red\n", "line 3: unknown voice setting \"colour\""},
        {"sound A\nlength 1\nvoice sine freq=H4\n",
         "line 3: \"freq\" must be hertz or a note name, found \"H4\""},
        {"sound A\nlength 1\nvoice sine gain\n", "line 3: expected name=value, found \"gain\""},
        {"sound A\nlength 1\nvoice sine gain=1 gain=2\n", "line 3: \"gain\" given twice"},
        {"sound A\nlength 1\nvoice sine at=2\nend\n", "line 4: a voice of \"A\" starts after the sound ends"},
        {"sound A\nlength 1\nseq sine notes=C4\n", "line 3: \"seq\" needs notes= and step="},
        {"sound A\nlength 1\nseq sine notes=C4,X9 step=0.1\n", "line 3: \"X9\" is not a note or a frequency"},
        {"sound A\nlength 1\necho mix=0.5\n", "line 3: \"echo\" needs delay="},
        {"sound A\nlength 1\nwobble\n", "line 3: unknown command \"wobble\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecipeParse parsed = ParseRecipes(c.text);
        EXPECT_EQ(parsed.error, c.error);
        // One fault discards everything: in the "defined twice" case the first sound was complete,
        // yet it is not returned either.
        EXPECT_TRUE(parsed.sounds.empty());
    }
}

TEST(Recipe, NoteNamesGiveEqualTemperedFrequencies) {
    struct Case {
        const char* note;
        double hertz;
    };
    // A result of -1 means the text is not a note: the octave is required and has one digit, with
    // an optional minus sign, and the letter must be an upper-case A to G. C#4 and Db4 name the
    // same pitch, and C4 is 9 semitones below A4, 440 * 2^(-9/12) = 261.626.
    const Case cases[] = {{"A4", 440},      {"A5", 880},      {"C4", 261.626}, {"C#4", 277.183},
                          {"Db4", 277.183}, {"Bb3", 233.082}, {"C-1", 8.176},  {"G9", 12543.854},
                          {"A", -1},        {"a4", -1},       {"H4", -1},      {"C#", -1},
                          {"C44", -1},      {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(NoteFrequency(c.note), c.hertz, 0.01);
    }
}

} // namespace
} // namespace soundgen
