#pragma once

#include <optional>
#include <random>
#include <vector>

namespace glimmora {

// The timing of the picture reveal after a solved puzzle: every tile gets its own start tick, in
// random order, and fades in from transparent white over the reveal speed. The picture widget
// advances it once per update and asks each tile's tint.
class ArtReveal {
public:
    // `revealSpeed` ("art_reveal_speed") and `revealDelay` ("art_reveal_delay") are in updates.
    ArtReveal(int size, int revealSpeed, int revealDelay, std::mt19937& random);

    int Size() const { return size_; }
    int StartTick(int x, int y) const { return start_[x * size_ + y]; }
    int TickCount() const { return tick_; }
    int RevealEnd() const { return revealEnd_; }
    void Tick() { ++tick_; }

    // Nothing until the tile's start tick has passed; then the opacity 0-255 of the white tint,
    // 255 once the tile is fully in (drawn untinted).
    std::optional<int> TileOpacity(int x, int y) const;
    // True once the tick count has passed the reveal end.
    bool IsFinished() const { return revealEnd_ < tick_; }

private:
    int size_;
    int revealSpeed_;
    int revealEnd_;
    int tick_ = 0;
    std::vector<int> start_; // [x * size + y]
};

} // namespace glimmora
