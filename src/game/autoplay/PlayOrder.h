#pragma once

#include "game/rules/PuzzleRef.h"

#include <optional>
#include <set>
#include <tuple>

namespace glimmora {

class Catalogue;
class PlayerState;

// The autoplay's list of what is left to play and in which order: a bonus set as soon as one is
// open, otherwise the story sets in their order; in a set, the lowest puzzle left. A puzzle
// counts as played once the autoplay has solved it, or when the player had completed it before
// the autoplay first saw the profile: the introduction set that a "no" to the tutorial marks
// solved is still played.
class PlayOrder {
public:
    // The profile's completed puzzles count as played; only the first call counts.
    void StartFrom(const PlayerState& player);
    bool Started() const { return started_; }
    void MarkPlayed(const PuzzleRef& puzzle);
    bool IsPlayed(int mode, int set, int puzzle) const;

    // The next puzzle to play that the player can open now (its set open and the puzzle within
    // the set's unlocked ones); none when nothing is left that can be opened.
    std::optional<PuzzleRef> Next(const Catalogue& catalogue, const PlayerState& player) const;
    // Catalogue puzzles not played yet.
    int Left(const Catalogue& catalogue) const;

private:
    std::optional<PuzzleRef> NextInMode(const Catalogue& catalogue, const PlayerState& player,
                                        int mode) const;

    bool started_ = false;
    std::set<std::tuple<int, int, int>> played_;
};

} // namespace glimmora
