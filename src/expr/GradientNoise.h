#pragma once

#include <array>
#include <cstdint>

namespace zintra {

// One-dimensional gradient noise over a table of 256 random gradients in [-1, 1] and a random
// permutation of 0..255. The same set-up also makes tables of 256 random unit gradients in two and
// three dimensions for noise over planes and volumes. The process-wide tables are made once (the
// game makes them at start-up) from a fixed seed, so noise waves and the expression function
// "noise" agree with each other and from run to run.
class GradientNoise {
public:
    explicit GradientNoise(std::uint32_t seed);

    static const GradientNoise& Shared();

    // Smooth noise of period 256, 0 at every integer; defined for every input, NaN included.
    double At(double t) const;

    // Unit vectors, 256 of each.
    const std::array<std::array<float, 2>, 256>& Gradients2() const { return gradient2_; }
    const std::array<std::array<float, 3>, 256>& Gradients3() const { return gradient3_; }

private:
    std::array<float, 256> gradient_{};
    std::array<std::array<float, 2>, 256> gradient2_{};
    std::array<std::array<float, 3>, 256> gradient3_{};
    std::array<std::uint8_t, 256> permutation_{};
};

} // namespace zintra
