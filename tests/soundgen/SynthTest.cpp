/*
 * Renders short recipes and checks properties of the samples that can be measured without stored
 * reference sounds. Recipe text goes through Parse and Render; Peak and Crossings then measure
 * loudness and pitch over a range of samples. The last test writes a sound as a WAV file in memory
 * and reads it back with the game's own reader.
 */
#include "Synth.h"
#include "Recipe.h"
#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace soundgen {
namespace {

// Returns the first sound of the text. A parse error fails the test without stopping it, and the
// empty recipe returned then avoids indexing an empty list.
SoundRecipe Parse(const std::string& text) {
    RecipeParse parsed = ParseRecipes(text);
    EXPECT_EQ(parsed.error, "");
    return parsed.sounds.empty() ? SoundRecipe{} : parsed.sounds[0];
}

// The largest absolute sample in [from, to). An end past the last sample is cut back, and an empty
// range gives 0.
int Peak(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) {
        // Widening to int first keeps -32768 valid: its absolute value does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
}

// Upward zero crossings between two sample positions.
int Crossings(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        // Adds 1 for a step from below zero to zero or above. A step from 0 to 5 does not count,
        // so a wave that touches zero on its way up is counted once.
        count += samples[i - 1] < 0 && samples[i] >= 0;
    }
    return count;
}

TEST(Synth, SoundsHaveTheirLengthPeakAndSilentEnds) {
    const char* recipes[] = {
        "sound A\nlength 0.25\npeak 0.5\nvoice square freq=300\nend\n",
        "sound B\nlength 0.1\nvoice noise filter=bandpass cutoff=3000\nend\n",
        "sound C\nlength 1\npeak 1\nvoice saw freq=110 to=880 vibrato=6 depth=1\nvoice sine at=0.5\nend\n",
    };
    for (const char* text : recipes) {
        SCOPED_TRACE(text);
        SoundRecipe recipe = Parse(text);
        std::vector<int16_t> samples = Render(recipe);
        // The sample count is the length times the rate, rounded to the nearest whole sample.
        ASSERT_EQ(samples.size(), static_cast<size_t>(recipe.length * kSampleRate + 0.5));
        // The loudest sample must match the recipe's peak: 0.5 gives 16383.5, so within 1 of that.
        EXPECT_NEAR(Peak(samples), recipe.peak * 32767, 1);
        EXPECT_EQ(samples.front(), 0);
        EXPECT_EQ(samples.back(), 0);
    }
}

TEST(Synth, PitchFollowsTheFrequencyAndItsSweep) {
    std::vector<int16_t> steady = Render(Parse("sound A\nlength 1\nvoice sine freq=1000\nend\n"));
    // One second at 1000 Hz has 1000 cycles; the tolerance covers the cut at either end.
    EXPECT_NEAR(Crossings(steady, 0, steady.size()), 1000, 2);

    std::vector<int16_t> sweep = Render(Parse("sound A\nlength 1\nvoice sine freq=200 to=800\nend\n"));
    const size_t tenth = sweep.size() / 10;
    // From 200 to 800 the pitch grows by 4^0.1 = 1.149 in each tenth, so the mean over the first
    // tenth is about 1.07 times the start, or some 21 crossings in 0.1 seconds. The last tenth
    // mirrors this with about 75.
    EXPECT_NEAR(Crossings(sweep, 0, tenth), 200 * 1.07 / 10, 3) << "exponential: slow at the start";
    EXPECT_NEAR(Crossings(sweep, 9 * tenth, sweep.size()), 800 / 1.07 / 10, 5);
}

TEST(Synth, VoicesSoundOnlyInTheirTimeAndEchoesRepeatThem) {
    const std::string blip = "sound A\nlength 1\nvoice sine freq=500 at=0.2 len=0.1\n";
    std::vector<int16_t> dry = Render(Parse(blip + "end\n"));
    // The voice runs from 0.2 to 0.3 seconds, and a fifth of the rate is the sample at 0.2
    // seconds.
    EXPECT_EQ(Peak(dry, 0, kSampleRate / 5), 0) << "nothing before the voice starts";
    EXPECT_EQ(Peak(dry, kSampleRate * 3 / 10 + 1), 0) << "nothing after it ends";

    std::vector<int16_t> echoed = Render(Parse(blip + "echo delay=0.25 feedback=0.5 mix=0.5\nend\n"));
    // With a delay of 0.25 the repeats fall at 0.45 to 0.55 and 0.70 to 0.80 seconds, clear of the
    // dry blip. Comparing two repeats with each other keeps the overall scaling of the sound out
    // of the ratio.
    const int first = Peak(echoed, kSampleRate * 45 / 100, kSampleRate * 55 / 100);
    const int second = Peak(echoed, kSampleRate * 70 / 100, kSampleRate * 80 / 100);
    EXPECT_GT(first, 0);
    EXPECT_NEAR(static_cast<double>(second) / first, 0.5, 0.02) << "each repeat fades by the feedback";
}

TEST(Synth, TheSameRecipeAlwaysGivesTheSameSamples) {
    const std::string text = "sound Hiss\nlength 0.3\nvoice noise filter=lowpass cutoff=2000 cutoffto=200\n"
                             "voice noise gain=0.5\nend\n";
    std::vector<int16_t> first = Render(Parse(text));
    std::vector<int16_t> second = Render(Parse(text));
    EXPECT_EQ(first, second);
    // Differs from the text above only in the seed of the first voice.
    std::vector<int16_t> reseeded =
        Render(Parse("sound Hiss\nlength 0.3\nvoice noise filter=lowpass cutoff=2000 cutoffto=200 seed=5\n"
                     "voice noise gain=0.5\nend\n"));
    EXPECT_NE(first, reseeded) << "the seed drives the noise";
}

TEST(Synth, WavFilesReadBackThroughTheGamesReader) {
    std::vector<int16_t> samples = Render(Parse("sound A\nlength 0.05\nvoice triangle freq=440\nend\n"));
    std::vector<uint8_t> bytes = WavBytes(samples);
    // A header of 44 bytes, then two bytes for each sample.
    ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
    zintra::MemoryAudioStream stream(bytes);
    std::optional<zintra::SampleData> read = zintra::ReadWavSound(stream);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->format.channels, 1);
    EXPECT_EQ(read->format.rate, kSampleRate);
    EXPECT_EQ(read->format.bits, 16);
    ASSERT_EQ(read->Frames(), samples.size());
    const size_t middle = samples.size() / 2;
    // Joins low byte and high byte, and the cast restores the sign: 0xFE and 0xFF give -2. The
    // middle is compared because the ends of a sound are silent.
    EXPECT_EQ(static_cast<int16_t>(read->bytes[2 * middle] | (read->bytes[2 * middle + 1] << 8)),
              samples[middle]);
}

} // namespace
} // namespace soundgen
