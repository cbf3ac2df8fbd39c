#pragma once

#include <array>
#include <optional>
#include <string>

namespace glimmora {

// What a landing reveal trail did to a bulb: the script's "hint_bulb" and "hint_frame".
struct BulbFill {
    int bulb = 0;
    int frame = 0;    // 0-10 while filling, 11 once lit
    bool lit = false; // the bulb just became a usable hint
};

// The counting behind the hint meter: four bulbs that correctly revealed tiles fill one at a time;
// a full bulb is a hint the player may use. The number of usable hints lives in the profile so that
// the result screens and the next puzzle see it.
class HintBulbs {
public:
    static constexpr int kBulbCount = 4;
    static constexpr int kLitFrame = 11;

    // `numHints` is the profile's hint count (borrowed); every puzzle starts with exactly one lit bulb.
    HintBulbs(int fillNeeded, int tilesPerHint, int& numHints);

    // A reveal trail landed with `n` tiles; nothing happens while every bulb is lit.
    std::optional<BulbFill> AddFill(int n);
    // The player clicked bulb `bulb`: false when it is not lit or no hint is left.
    bool UseHint(int bulb);

    int Fill(int bulb) const { return bulbs_[bulb]; }
    bool IsLit(int bulb) const;
    int CurrentBulb() const { return current_; }
    int HintsUsed() const { return hintsUsed_; }
    int TilesPerHint() const { return tilesPerHint_; }
    int FillNeeded() const { return fillNeeded_; }
    int NumHints() const { return numHints_; }

    // The script's name of a bulb: "hint_bulb1" for bulb 0.
    static std::string BulbName(int bulb);

private:
    void ChooseCurrent();

    int fillNeeded_;
    int tilesPerHint_;
    int& numHints_;
    int current_ = 1;
    int hintsUsed_ = 0;
    std::array<int, kBulbCount> bulbs_{};
};

} // namespace glimmora
