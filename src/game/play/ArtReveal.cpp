/*
 * Deals each tile a random start tick once, in the constructor, and afterwards derives its opacity
 * from the tick count alone.
 */
#include "game/play/ArtReveal.h"

#include <utility>

namespace glimmora {

ArtReveal::ArtReveal(int size, int revealSpeed, int revealDelay, std::mt19937& random)
    : size_(size > 0 ? size : 0), revealSpeed_(revealSpeed > 0 ? revealSpeed : 1) {
    int count = size_ * size_;
    start_.resize(count);
    // Start ticks spread evenly over 20 updates per grid line, then dealt out in random order.
    for (int k = 0; k < count; ++k) {
        // With size 10 and delay 30 the ticks run from 32 to 230, so the last tile is full at
        // revealEnd_, 230 plus the speed.
        start_[k] = 20 * (k + 1) / size_ + revealDelay;
    }
    for (int k = 1; k < count; ++k) {
        std::uniform_int_distribution<int> pick(0, k);
        std::swap(start_[k], start_[pick(random)]);
    }
    revealEnd_ = revealSpeed_ + 20 * size_ + revealDelay;
}

std::optional<int> ArtReveal::TileOpacity(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) {
        return std::nullopt;
    }
    int d = tick_ - StartTick(x, y);
    if (d <= 0) {
        return std::nullopt;
    }
    if (d > revealSpeed_) {
        return 255;
    }
    return d * 255 / revealSpeed_;
}

} // namespace glimmora
