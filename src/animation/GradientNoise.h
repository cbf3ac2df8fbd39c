#pragma once

#include <array>
#include <cstdint>

namespace zintra {

// One-dimensional gradient noise over a table of 256 random gradients in [-1, 1] and a random
// permutation of 0..255. The process-wide table is made once, on first use, from a fixed seed, so
// noise waves and the expression function "noise" agree with each other and from run to run.
class GradientNoise {
public:
    explicit GradientNoise(std::uint32_t seed);

    static const GradientNoise& Shared();

    // Smooth noise of period 256, 0 at every integer; defined for every input, NaN included.
    double At(double t) const;

private:
    std::array<float, 256> gradient_{};
    std::array<std::uint8_t, 256> permutation_{};
};

} // namespace zintra
