#pragma once

#include "expr/Value.h"
#include "game/rules/PuzzleRef.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace glimmora {

class Catalogue;

// The named values scripts keep in the player's state ("player_name" among them): the global
// variables of the expression language. Not saved.
using PlayerVariables = zintra::VariableMap;

// One puzzle's record: the three stars and the best time.
struct PuzzleProgress {
    bool completed = false;
    int32_t bestTime = 0;      // whole seconds; 0 means none yet
    bool withoutHints = false; // of the most recent completion
    bool withoutMistakes = false;

    bool operator==(const PuzzleProgress&) const = default;
};

// One set's record: its puzzles, how many of them may be played (from the first; 0 is locked) and
// whether its introduction was shown.
struct SetProgress {
    std::vector<PuzzleProgress> puzzles;
    int32_t unlock = 0;
    bool introduced = false;

    bool operator==(const SetProgress&) const = default;
};

// The part of a player's state that the framework's scripts see: the play time and the script
// variables. One state is current for the whole process.
class BasicPlayerState {
public:
    BasicPlayerState() = default;
    BasicPlayerState(const BasicPlayerState&) = default;
    BasicPlayerState& operator=(const BasicPlayerState&) = default;
    // Destroying the current state leaves no current state.
    virtual ~BasicPlayerState();

    virtual void MakeCurrent();
    static BasicPlayerState* Current();

    // One update tick (10 ms) of play time.
    void AddPlayTick();
    // "Total play time: H:MM:SS" for the log.
    std::string PlayTimeText() const;

    bool started = false; // kept in the file; nothing in the game sets it
    int32_t hours = 0;
    int32_t minutes = 0;      // 0-59
    int32_t centiseconds = 0; // 0-5999
    PlayerVariables variables;
};

// What a first completion changed beyond the puzzle itself.
struct CompletionResult {
    bool firstTime = false;
    bool unlockedBonus = false; // the "unlocked_bonus" notice is due
};

// A profile's progress through the catalogue, its one-time flags, its options and its place in
// the game. The screens read and change the current one directly.
class PlayerState : public BasicPlayerState {
public:
    // A fresh profile: one record per catalogue set and puzzle of this game, and the first story
    // puzzle playable.
    explicit PlayerState(const Catalogue& catalogue);
    PlayerState(const PlayerState&) = default;
    PlayerState& operator=(const PlayerState&) = default;
    ~PlayerState() override;

    void MakeCurrent() override;
    static PlayerState* Current();

    // Sets of `mode` with a non-empty puzzle list whose puzzles are all completed.
    int CompletedSets(int mode) const;
    // Puzzles of the set whose completed flag is set; 0 for a set the progress does not hold.
    int CompletedPuzzles(int mode, int set) const;

    // Entering the story: the first time (story set 0 not introduced yet), story set 1 opens and
    // the caller shows the story introduction. Returns whether this was the first time.
    bool EnterStory();
    // Records a completed puzzle with the unlocking rules: the introduction set (story set 0)
    // leads puzzle by puzzle into story set 1; other sets open their next puzzle and, after their
    // last, the next set of the mode; the last puzzle of story set `setsBeforeExtraPuzzles` - 1
    // opens the bonus mode. The best time keeps the shortest.
    CompletionResult CompletePuzzle(int mode, int set, int puzzle, int seconds, bool withoutHints,
                                    bool withoutMistakes, int setsBeforeExtraPuzzles);

    // The record of a puzzle; the mode's set list and the set's puzzle list grow to hold it, the
    // puzzle list at least to the catalogue's count.
    PuzzleProgress& PuzzleRecord(const Catalogue& catalogue, const PuzzleRef& puzzle);

    std::array<std::vector<SetProgress>, kModeCount> progress;
    int32_t currentCountry = 0; // current set of the current mode
    std::string gameName;
    std::string gameKey;
    std::string platformTag; // suffix of device-specific art names; not saved
    bool madeMistake = false;
    bool seenHint = false;
    bool disableTips = false;
    bool toggleMode = false;
    bool showNumbers = true;
    bool seenTutorial = false;
    int32_t currentMode = 0; // not saved
    int32_t numHints = 0;
    int32_t currentPuzzle = 0; // not saved
    int32_t musicIndex = 0;    // not saved
};

} // namespace glimmora
