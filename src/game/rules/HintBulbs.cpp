/*
 * Keeps a fill count per bulb together with the caller's count of usable hints. Landing tiles go
 * through AddFill into one chosen bulb until it reaches the needed fill and counts as a hint;
 * UseHint empties a lit bulb again, which makes it available for refilling.
 */
#include "game/rules/HintBulbs.h"

namespace glimmora {

HintBulbs::HintBulbs(int fillNeeded, int tilesPerHint, int& numHints)
    : fillNeeded_(fillNeeded), tilesPerHint_(tilesPerHint), numHints_(numHints) {
    bulbs_ = {fillNeeded_, 0, 0, 0};
    numHints_ = 1;
}

bool HintBulbs::IsLit(int bulb) const {
    return bulb >= 0 && bulb < kBulbCount && bulbs_[bulb] >= fillNeeded_;
}

void HintBulbs::ChooseCurrent() {
    // A half-filled bulb goes on filling; otherwise the first empty one starts.
    int empty = -1;
    for (int i = 0; i < kBulbCount; ++i) {
        if (bulbs_[i] > 0 && bulbs_[i] < fillNeeded_) {
            current_ = i;
            return;
        }
        if (bulbs_[i] == 0 && empty < 0) {
            empty = i;
        }
    }
    // With every bulb full there is no candidate, and the current bulb stays as it was.
    if (empty >= 0) {
        current_ = empty;
    }
}

std::optional<BulbFill> HintBulbs::AddFill(int n) {
    if (numHints_ >= kBulbCount) {
        return std::nullopt;
    }
    ChooseCurrent();
    int bulb = current_;
    // Tiles beyond the needed fill stay in this bulb and are not carried over to the next.
    bulbs_[bulb] += n;
    if (bulbs_[bulb] < fillNeeded_) {
        // Twelfths of the needed fill, rounded down: with 24 needed, 6 tiles give frame 3. At 23
        // tiles the result 11 is cut to 10, since 11 is reserved for a lit bulb.
        int frame = static_cast<int>(bulbs_[bulb] / (fillNeeded_ / 12.0));
        return BulbFill{bulb, frame < 10 ? frame : 10, false};
    }
    ++numHints_;
    ChooseCurrent();
    return BulbFill{bulb, kLitFrame, true};
}

bool HintBulbs::UseHint(int bulb) {
    if (!IsLit(bulb) || numHints_ < 1) {
        return false;
    }
    ++hintsUsed_;
    --numHints_;
    bulbs_[bulb] = 0;
    return true;
}

std::string HintBulbs::BulbName(int bulb) {
    return "hint_bulb" + std::to_string(bulb + 1);
}

} // namespace glimmora
