#pragma once

#include "game/autoplay/GridPlanner.h"
#include "game/rules/PuzzleRef.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace glimmora {

class HintMeter;
class InputHand;
class PlayTileGrid;
class ScreenReader;
class TutorialGrid;

// The autoplay at one puzzle of the play screen: it reads the grid (the clues, and what each
// resolved tile turned out to be) and the hint meter, asks its planner for the next line and does
// it with the hand: left-button strokes along the runs to dig and, now and then, right-button
// strokes that mark empty tiles. The puzzle's dice, thrown from the seed, the puzzle and the
// attempt, decide whether a lit hint bulb gets clicked and whether one tile is dug wrongly on
// purpose, and when. The autoplay makes one per play screen.
class PuzzlePlayer {
public:
    PuzzlePlayer(const PuzzleRef& puzzle, int attempt, uint32_t seed);
    ~PuzzlePlayer();

    const PuzzleRef& Puzzle() const { return puzzle_; }
    // One look at the grid while the hand is idle, at update `tick`; true when it did something.
    bool Step(PlayTileGrid& grid, HintMeter* hints, const ScreenReader& screen, InputHand& hand, int tick);

    bool Solved() const { return solvedTick_ >= 0; }
    // The grid was seen solved at update `tick` (between looks).
    void NoteSolved(int tick) { solvedTick_ = solvedTick_ < 0 ? tick : solvedTick_; }
    // Updates from the first move the grid allowed to the last tile found; -1 until solved.
    int PlayTicks() const { return Solved() ? solvedTick_ - startTick_ : -1; }
    // Hints the meter counted, as last seen.
    int HintsUsed() const { return hintsUsed_; }
    // Mistakes the grid counted, as last seen.
    int Mistakes() const { return mistakes_; }
    // Line reasoning had nothing more, no hint could help, and the grid is still unsolved.
    bool Stuck() const { return stuck_; }

private:
    // The strokes of the next move, from the planner.
    std::vector<GridStroke> NextStrokes(PlayTileGrid& grid, bool withMarks);
    // The strokes that do what the tutorial asks for now; none while it asks for nothing.
    static std::vector<GridStroke> TutorialStrokes(const TutorialGrid& grid);
    // Clicks a lit bulb's button; false when no hint can be used now.
    bool UseHint(HintMeter* hints, const ScreenReader& screen, InputHand& hand);
    void StrokeTiles(const GridStroke& stroke, PlayTileGrid& grid, const ScreenReader& screen,
                     InputHand& hand);

    PuzzleRef puzzle_;
    std::mt19937 dice_;
    std::unique_ptr<GridPlanner> planner_;
    int lines_ = 0;      // lines worked so far
    int hintAfter_ = -1; // the line count after which a hint is used; -1 for none
    int slipAfter_ = -1; // the line count after which a wrong tile is dug; -1 for none
    int startTick_ = -1;
    int solvedTick_ = -1;
    int hintsUsed_ = 0;
    int mistakes_ = 0;
    bool stuck_ = false;
};

} // namespace glimmora
