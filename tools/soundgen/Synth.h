#pragma once

#include "Recipe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// Renders a recipe into mono 16-bit samples at kSampleRate. The same recipe always gives the same
// samples: noise comes from seeded generators and nothing is dithered. The first and last
// milliseconds are faded so that a sound starts and ends on silence without a click.
std::vector<int16_t> Render(const SoundRecipe& recipe);

// A 16-bit PCM WAV file (RIFF, "fmt ", "data") of mono samples at kSampleRate.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples);

} // namespace soundgen
