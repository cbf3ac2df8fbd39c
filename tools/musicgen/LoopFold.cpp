/*
 * Builds a mix in double precision, either wrapped round at the loop length or trimmed and faded,
 * then scales it by its loudest sample. Folded samples may exceed the 16-bit range until that
 * scaling brings them back.
 */
#include "LoopFold.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace musicgen {

namespace {

constexpr int kSampleRate = 44100;
// Below this a sample counts as silence when trimming a piece that does not loop.
constexpr int kSilence = 8;

} // namespace

std::vector<int16_t> FoldLoop(const std::vector<int16_t>& stereo, bool loop, size_t loopFrames, double peak) {
    const size_t frames = stereo.size() / 2;
    std::vector<double> mix;
    if (loop) {
        mix.assign(loopFrames * 2, 0.0);
        if (loopFrames > 0) {
            for (size_t i = 0; i < frames * 2; ++i) {
                // The modulus is even, so left stays on left and right on right. With 100 loop
                // frames, sample 200 is added to sample 0.
                mix[i % (loopFrames * 2)] += stereo[i];
            }
        }
    } else {
        size_t end = frames;
        // A frame is cut only when both of its channels are quiet.
        while (end > 0 && std::abs(stereo[end * 2 - 1]) <= kSilence &&
               std::abs(stereo[end * 2 - 2]) <= kSilence) {
            --end;
        }
        mix.assign(stereo.begin(), stereo.begin() + static_cast<std::ptrdiff_t>(end * 2));
        // 44100 / 20 = 2205 frames are 50 ms; a shorter piece fades over its whole length.
        const size_t fade = std::min(end, static_cast<size_t>(kSampleRate / 20));
        for (size_t i = 0; i < fade; ++i) {
            // i counts back from the end, so the last frame gets level 0.
            const double level = static_cast<double>(i) / static_cast<double>(fade);
            mix[(end - 1 - i) * 2] *= level;
            mix[(end - 1 - i) * 2 + 1] *= level;
        }
    }
    double loudest = 0;
    for (double value : mix) {
        loudest = std::max(loudest, std::abs(value));
    }
    // A silent mix gets scale 0, which avoids dividing by zero.
    const double scale = loudest > 0 ? peak * 32767.0 / loudest : 0.0;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        out[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    }
    return out;
}

} // namespace musicgen
