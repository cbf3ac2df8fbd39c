#include "expr/GradientNoise.h"

#include <cmath>
#include <numeric>
#include <random>

namespace zintra {

namespace {

constexpr std::uint32_t kSharedSeed = 0x5eed7;

} // namespace

GradientNoise::GradientNoise(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (float& g : gradient_) {
        g = unit(random);
    }
    std::iota(permutation_.begin(), permutation_.end(), 0);
    for (int i = 255; i > 0; --i) {
        int j = static_cast<int>(random() % static_cast<std::uint32_t>(i + 1));
        std::swap(permutation_[i], permutation_[j]);
    }
    // Random directions: points drawn in the cube until one lies inside the unit ball (and not
    // at its centre), then scaled to length 1.
    auto direction = [&](float* out, int dimensions) {
        for (;;) {
            float length = 0.0f;
            for (int k = 0; k < dimensions; ++k) {
                out[k] = unit(random);
                length += out[k] * out[k];
            }
            if (length > 1e-6f && length <= 1.0f) {
                length = std::sqrt(length);
                for (int k = 0; k < dimensions; ++k) {
                    out[k] /= length;
                }
                return;
            }
        }
    };
    for (auto& g : gradient2_) {
        direction(g.data(), 2);
    }
    for (auto& g : gradient3_) {
        direction(g.data(), 3);
    }
}

const GradientNoise& GradientNoise::Shared() {
    static const GradientNoise shared(kSharedSeed);
    return shared;
}

double GradientNoise::At(double t) const {
    float a = static_cast<float>(t + 4096.0);
    if (!std::isfinite(a)) {
        return 0.0;
    }
    // Floor rather than truncation and a masked index keep far-negative and huge inputs inside the
    // tables; fmod keeps the cell index exact whatever the magnitude.
    float cell = std::floor(a);
    float f = a - cell;
    int i = static_cast<int>(std::fmod(static_cast<double>(cell), 256.0));
    if (i < 0) {
        i += 256;
    }
    float g0 = gradient_[permutation_[i & 255]];
    float g1 = gradient_[permutation_[(i + 1) & 255]];
    float e0 = g0 * f;
    return e0 + (g1 * (f - 1.0f) - e0) * (3.0f - 2.0f * f) * f * f;
}

} // namespace zintra
