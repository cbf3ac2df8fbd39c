/*
 * Chooses the next puzzle to play by searching the catalogue for the first one that is unlocked
 * and not in played_. StartFrom fills that set from the profile once, and afterwards it grows only
 * through MarkPlayed, so a puzzle the profile completes later is still offered until it is marked.
 */
#include "game/autoplay/PlayOrder.h"

#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/PlayerState.h"

namespace glimmora {

void PlayOrder::StartFrom(const PlayerState& player) {
    if (started_) {
        return;
    }
    started_ = true;
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (size_t set = 0; set < player.progress[mode].size(); ++set) {
            const std::vector<PuzzleProgress>& puzzles = player.progress[mode][set].puzzles;
            for (size_t puzzle = 0; puzzle < puzzles.size(); ++puzzle) {
                if (puzzles[puzzle].completed) {
                    played_.insert({mode, static_cast<int>(set), static_cast<int>(puzzle)});
                }
            }
        }
    }
}

void PlayOrder::MarkPlayed(const PuzzleRef& puzzle) {
    played_.insert({puzzle.mode, puzzle.set, puzzle.puzzle});
}

bool PlayOrder::IsPlayed(int mode, int set, int puzzle) const {
    return played_.count({mode, set, puzzle}) != 0;
}

std::optional<PuzzleRef> PlayOrder::NextInMode(const Catalogue& catalogue, const PlayerState& player,
                                               int mode) const {
    const std::vector<SetProgress>& sets = player.progress[mode];
    int setCount = catalogue.SetCount(kGameKey, mode);
    for (int set = 0; set < setCount && set < static_cast<int>(sets.size()); ++set) {
        int count = catalogue.PuzzleCount(kGameKey, mode, set);
        // unlock is a count: 3 opens puzzles 0, 1 and 2, and 0 skips the set. Sets that the
        // profile has no progress entry for are not reached.
        for (int puzzle = 0; puzzle < count && puzzle < sets[set].unlock; ++puzzle) {
            if (!IsPlayed(mode, set, puzzle)) {
                return PuzzleRef{kGameKey, mode, set, puzzle};
            }
        }
    }
    return std::nullopt;
}

std::optional<PuzzleRef> PlayOrder::Next(const Catalogue& catalogue, const PlayerState& player) const {
    // The bonus sets are searched again on each call, so one that opens midway through a story set
    // is taken before that set goes on.
    if (std::optional<PuzzleRef> bonus = NextInMode(catalogue, player, kBonusMode)) {
        return bonus;
    }
    return NextInMode(catalogue, player, kStoryMode);
}

// Locks are ignored here, so this can be above zero while Next finds nothing to open.
int PlayOrder::Left(const Catalogue& catalogue) const {
    int left = 0;
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int set = 0; set < catalogue.SetCount(kGameKey, mode); ++set) {
            for (int puzzle = 0; puzzle < catalogue.PuzzleCount(kGameKey, mode, set); ++puzzle) {
                left += IsPlayed(mode, set, puzzle) ? 0 : 1;
            }
        }
    }
    return left;
}

} // namespace glimmora
