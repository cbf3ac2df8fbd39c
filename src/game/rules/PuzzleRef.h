#pragma once

#include <string>

namespace glimmora {

// Modes of a game key: the story sets on the world map, then the bonus sets.
inline constexpr int kStoryMode = 0;
inline constexpr int kBonusMode = 1;
inline constexpr int kModeCount = 2;

// Where a puzzle lives in the catalogue; every game screen passes puzzles around in this form.
// Sets and puzzles are counted from 0 in the order the tables list them.
struct PuzzleRef {
    std::string gameKey;
    int mode = kStoryMode;
    int set = 0;
    int puzzle = 0;

    bool operator==(const PuzzleRef&) const = default;
};

} // namespace glimmora
