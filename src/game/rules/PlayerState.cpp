/*
 * Keeps a profile's play time and progress and applies the rules by which finishing one puzzle
 * opens others. The constructor sizes the progress lists from the catalogue, CompletePuzzle then
 * changes records and unlock counts in them, and the counting methods only read them. Which state
 * is current is held in two file-level pointers, one per class; MakeCurrent sets them and the
 * destructors clear them, so neither keeps pointing at a destroyed object.
 */
#include "game/rules/PlayerState.h"

#include <algorithm>

#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"

#include <cstdio>

namespace glimmora {

namespace {

// The process-wide current states; the main thread sets and reads them.
BasicPlayerState* currentBasic = nullptr;
PlayerState* currentPlayer = nullptr;

} // namespace

BasicPlayerState::~BasicPlayerState() {
    if (currentBasic == this) {
        currentBasic = nullptr;
    }
}

void BasicPlayerState::MakeCurrent() {
    currentBasic = this;
}

BasicPlayerState* BasicPlayerState::Current() {
    return currentBasic;
}

void BasicPlayerState::AddPlayTick() {
    ++centiseconds;
    // 6000 hundredths make a minute. At 0 hours, 59 minutes and 5999, one tick gives 6000, which
    // carries to 60 minutes and from there to 1 hour, 0 minutes and 0 centiseconds.
    if (centiseconds >= 6000) {
        ++minutes;
        centiseconds -= 6000;
        if (minutes >= 60) {
            ++hours;
            minutes -= 60;
        }
    }
}

std::string BasicPlayerState::PlayTimeText() const {
    char text[64];
    // Hundredths are cut off, not rounded: 1 hour, 5 minutes and 1299 centiseconds give "1:05:12".
    std::snprintf(text, sizeof text, "Total play time: %d:%02d:%02d", hours, minutes, centiseconds / 100);
    return text;
}

PlayerState::PlayerState(const Catalogue& catalogue) : gameName(kGameKey), gameKey(kGameKey) {
    for (int mode = 0; mode < kModeCount; ++mode) {
        int sets = catalogue.PuzzleSetCount(kGameKey, mode);
        progress[mode].resize(sets);
        for (int set = 0; set < sets; ++set) {
            progress[mode][set].puzzles.resize(catalogue.PuzzleCount(kGameKey, mode, set));
        }
    }
    if (!progress[kStoryMode].empty()) {
        progress[kStoryMode][0].unlock = 1;
    }
}

PlayerState::~PlayerState() {
    if (currentPlayer == this) {
        currentPlayer = nullptr;
    }
}

void PlayerState::MakeCurrent() {
    // The base call keeps both pointers on the same object; without it BasicPlayerState::Current()
    // would still return the previous state.
    BasicPlayerState::MakeCurrent();
    currentPlayer = this;
}

PlayerState* PlayerState::Current() {
    return currentPlayer;
}

int PlayerState::CompletedSets(int mode) const {
    int count = 0;
    for (const SetProgress& set : progress[mode]) {
        // An empty list starts as false, because the loop below would leave a true untouched and
        // count a set without puzzles as completed.
        bool all = !set.puzzles.empty();
        for (const PuzzleProgress& puzzle : set.puzzles) {
            all = all && puzzle.completed;
        }
        count += all ? 1 : 0;
    }
    return count;
}

int PlayerState::CompletedPuzzles(int mode, int set) const {
    if (set < 0 || set >= static_cast<int>(progress[mode].size())) {
        return 0;
    }
    int count = 0;
    for (const PuzzleProgress& puzzle : progress[mode][set].puzzles) {
        count += puzzle.completed ? 1 : 0;
    }
    return count;
}

bool PlayerState::EnterStory() {
    std::vector<SetProgress>& story = progress[kStoryMode];
    // The introduced flag is only read here, so the answer stays true until something else sets
    // it.
    if (story.empty() || story[0].introduced) {
        return false;
    }
    if (story.size() > 1) {
        story[1].unlock = 1;
    }
    return true;
}

CompletionResult PlayerState::CompletePuzzle(int mode, int set, int puzzle, int seconds, bool withoutHints,
                                             bool withoutMistakes, int setsBeforeExtraPuzzles) {
    CompletionResult result;
    if (mode < 0 || mode >= kModeCount || set < 0 || set >= static_cast<int>(progress[mode].size())) {
        return result;
    }
    std::vector<SetProgress>& sets = progress[mode];
    SetProgress& setProgress = sets[set];
    int count = static_cast<int>(setProgress.puzzles.size());
    if (puzzle < 0 || puzzle >= count) {
        return result;
    }
    PuzzleProgress& record = setProgress.puzzles[puzzle];
    // 0 stands for no time yet, so it needs its own test; compared as a number it would beat every
    // real time.
    if (record.bestTime == 0 || record.bestTime > seconds) {
        record.bestTime = seconds;
    }
    record.withoutHints = withoutHints;
    record.withoutMistakes = withoutMistakes;
    // A replay may improve the time and rewrites the two stars above, but it must stop here, or
    // each replay would raise unlock counts again.
    if (record.completed) {
        return result;
    }
    record.completed = true;
    result.firstTime = true;
    bool last = puzzle == count - 1;

    if (mode == kStoryMode && set == 0) {
        // The introduction set leads puzzle by puzzle into the story.
        if (!last) {
            currentPuzzle = puzzle + 1;
            // unlock is a count from the first puzzle: finishing puzzle 0 gives 2, so puzzles 0
            // and 1 are playable.
            setProgress.unlock = puzzle + 2;
        } else if (sets.size() > 1) {
            sets[1].unlock = 1;
            currentCountry = 1;
        }
    } else {
        // Only the furthest open puzzle opens another. With 10 puzzles and unlock 3, finishing
        // puzzle 2 gives 4, while finishing puzzle 0 or 1 changes nothing.
        if (puzzle == setProgress.unlock - 1 && setProgress.unlock < count) {
            ++setProgress.unlock;
        }
        if (last && set + 1 < static_cast<int>(sets.size())) {
            ++sets[set + 1].unlock;
        }
    }
    if (mode == kStoryMode && last && set == setsBeforeExtraPuzzles - 1 && !progress[kBonusMode].empty()) {
        ++progress[kBonusMode][0].unlock;
        result.unlockedBonus = true;
    }
    return result;
}

PuzzleProgress& PlayerState::PuzzleRecord(const Catalogue& catalogue, const PuzzleRef& puzzle) {
    std::vector<SetProgress>& sets = progress[puzzle.mode];
    if (static_cast<int>(sets.size()) <= puzzle.set) {
        sets.resize(static_cast<size_t>(puzzle.set) + 1);
    }
    SetProgress& set = sets[puzzle.set];
    // The count covers the asked puzzle even beyond the catalogue: 5 listed puzzles and index 7
    // give max(5, 8) = 8. The reference returned below is good only until one of these lists grows
    // again.
    int count = std::max(catalogue.PuzzleCount(puzzle.gameKey, puzzle.mode, puzzle.set), puzzle.puzzle + 1);
    if (static_cast<int>(set.puzzles.size()) < count) {
        set.puzzles.resize(static_cast<size_t>(count));
    }
    return set.puzzles[puzzle.puzzle];
}

} // namespace glimmora
