/*
 * Feeds small interleaved stereo buffers to the fold and compares the whole result. A looping
 * piece is brought to the requested number of frames, a one-shot piece is trimmed and faded, and
 * both are scaled so that the loudest sample reaches the given peak.
 */
#include "LoopFold.h"

#include <gtest/gtest.h>

namespace musicgen {
namespace {

TEST(LoopFold, ALoopKeepsItsExactLengthAndCarriesTheOverhangToItsStart) {
    // Four frames of loop and two of overhang; the loudest folded sample is 32767, so peak 1
    // keeps the values.
    const std::vector<int16_t> render = {32667, -50, 100, 0, 10, 10, 20, 20, 100, -500, 7, 8};
    // The overhang is added channel by channel: 32667 + 100 = 32767 and -50 - 500 = -550.
    std::vector<int16_t> folded = FoldLoop(render, true, 4, 1.0);
    const std::vector<int16_t> expected = {32767, -550, 107, 8, 10, 10, 20, 20};
    EXPECT_EQ(folded, expected);
}

TEST(LoopFold, ALoopLongerThanTheRenderIsPaddedWithSilence) {
    std::vector<int16_t> folded = FoldLoop({1000, 1000}, true, 3, 0.5);
    // Half of 32767 is 16383.5, which rounds to 16384.
    const std::vector<int16_t> expected = {16384, 16384, 0, 0, 0, 0};
    EXPECT_EQ(folded, expected);
}

TEST(LoopFold, APieceThatPlaysOnceLosesItsTrailingSilenceAndFadesOut) {
    std::vector<int16_t> render(44100 * 2, 0);
    for (size_t i = 0; i < 22050 * 2; ++i) {
        render[i] = 16000;
    }
    render[3] = -16000;
    std::vector<int16_t> folded = FoldLoop(render, false, 0, 0.5);
    ASSERT_EQ(folded.size(), 22050u * 2) << "cut after the last sound";
    EXPECT_EQ(folded[0], 16384);
    EXPECT_EQ(folded[3], -16384);
    EXPECT_EQ(folded[folded.size() - 1], 0) << "faded to silence";
    EXPECT_LT(folded[folded.size() - 1000], 16384 / 2);
}

TEST(LoopFold, SilenceStaysSilence) {
    // A peak of 0 offers nothing to scale by, so zeros must come back unchanged.
    std::vector<int16_t> folded = FoldLoop(std::vector<int16_t>(8, 0), true, 4, 0.9);
    EXPECT_EQ(folded, std::vector<int16_t>(8, 0));
    EXPECT_TRUE(FoldLoop(std::vector<int16_t>(8, 0), false, 0, 0.9).empty());
}

} // namespace
} // namespace musicgen
