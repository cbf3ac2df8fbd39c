#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace musicgen {

// Turns a rendered piece (interleaved 16-bit stereo) into the file the game plays.
// Looped: exactly `loopFrames` frames; whatever rings on past the loop point (reverb, releases)
// is added onto the beginning, which is what the listener hears when the piece comes round
// again, so the repeat has no seam. Not looped: the trailing silence is cut and the last 50 ms
// fade out. Either way the loudest sample is scaled to `peak` (0..1).
std::vector<int16_t> FoldLoop(const std::vector<int16_t>& stereo, bool loop, size_t loopFrames, double peak);

} // namespace musicgen
