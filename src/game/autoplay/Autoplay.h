#pragma once

#include "game/autoplay/InputHand.h"
#include "game/autoplay/PlayOrder.h"
#include "game/autoplay/ScreenReader.h"
#include "game/rules/PuzzleRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace zintra {
class GameApp;
class Widget;
} // namespace zintra

namespace glimmora {

class Catalogue;
class PlayTileGrid;
class PuzzlePlayer;

struct AutoplayOptions {
    int puzzleLimit = 0; // the run ends after this many solved puzzles; 0 plays to the end
    uint32_t seed = 1;
    InputHand::Pace pace = InputHand::Pace::Quick;
    // Updates a screen may stay on top without the autoplay getting anywhere before the run fails.
    int patience = 6000;
    std::string playerName = "Autoplay";
    // The screen saver's attract mode: the saver opens each puzzle (see TakePuzzleWish) and a
    // screen that keeps the autoplay waiting makes it wish for another instead of ending the run.
    bool attract = false;
    // "Yes" to the tutorial question: the autoplay then does what the tutorial's text boxes ask.
    bool takeTutorial = true;
};

// The game playing itself as a person would, through the mouse and the keyboard only
// (`-autoplay`): after every update it reads the widget tree to know the screen on top, and its
// hand sends the clicks, strokes and keys that screen asks for. It names a new player, reads the
// letters, takes the tutorial, picks the next set on the map or in the bonus list and the next
// puzzle of the set, solves each puzzle line by line, and goes on through the level screens and
// notices to the final letter and the credits. It prints one line per solved puzzle and a summary
// to standard output and ends the run: with exit code 0 at the end of the catalogue or after the
// asked number of puzzles, with exit code 1 when a screen keeps it waiting beyond its patience.
// The game's application owns it and calls it after each update.
class Autoplay {
public:
    Autoplay(zintra::GameApp& app, Catalogue& catalogue, const AutoplayOptions& options);
    ~Autoplay();

    void AfterUpdate();
    bool Finished() const { return finished_; }
    // Attract mode: true once each time the autoplay has come to a screen where it would choose
    // the next puzzle itself; the screen saver then opens one.
    bool TakePuzzleWish();
    int PuzzlesSolved() const { return solved_; }

private:
    using ScreenHandler = void (Autoplay::*)(zintra::Widget& screen);

    void Look(zintra::Widget& screen);
    // Clicks the button labelled by the text key (once per retry period); false while there is
    // none that a click would reach.
    bool Press(zintra::Widget& screen, const std::string& textKey);
    bool PressWidget(zintra::Widget& widget);
    std::optional<PuzzleRef> Target() const;
    // On the map or the bonus set list (sets of `mode`): the puzzle to choose a set for, or none
    // when the screen is to be left alone or left for the main menu (which this does).
    std::optional<PuzzleRef> SetToChoose(zintra::Widget& screen, int mode);
    // The run has done what was asked: it ends the run. True when it did.
    bool StopHere();
    // On a screen where the autoplay would choose what to play next: the run ends when it has done
    // what was asked, and in attract mode the choice goes to the screen saver. True when the
    // screen is to be left alone.
    bool AtCrossroads();
    void Finish(int exitCode, const std::string& message);
    std::string Localize(const std::string& key) const;
    PuzzleRef IdentifyPuzzle(const PlayTileGrid& grid) const;
    void ReportSolved();
    // Reports the puzzle once its grid has no tile left to find. Watched on every update: the
    // last tile may fall while strokes are still queued, and the play screen may be gone by the
    // time the hand is idle again.
    void WatchForSolved();
    int SetIndex(int mode, const std::string& setName) const;

    // One handler per screen class.
    void OnTitle(zintra::Widget& screen);
    void OnEnterName(zintra::Widget& screen);
    void OnMainMenu(zintra::Widget& screen);
    void OnLetter(zintra::Widget& screen);
    void OnFinalLetter(zintra::Widget& screen);
    void OnTutorialQuestion(zintra::Widget& screen);
    void OnMap(zintra::Widget& screen);
    void OnSetSelection(zintra::Widget& screen);
    void OnPuzzleSelection(zintra::Widget& screen);
    void OnLevelIntro(zintra::Widget& screen);
    void OnPlay(zintra::Widget& screen);
    PlayTileGrid* FindGrid(zintra::Widget& screen) const;
    void OnLevelComplete(zintra::Widget& screen);
    void OnLevelFail(zintra::Widget& screen);
    void OnPopup(zintra::Widget& screen);
    void OnCredits(zintra::Widget& screen);
    void OnPauseMenu(zintra::Widget& screen);
    void OnInfoScreen(zintra::Widget& screen);

    zintra::GameApp& app_;
    Catalogue& catalogue_;
    AutoplayOptions options_;
    ScreenReader reader_;
    InputHand hand_;
    PlayOrder order_;
    std::map<std::string, ScreenHandler> handlers_;

    int tick_ = 0;
    // The screen on top at the last look, by widget id: a new screen may take a gone one's address.
    int screenId_ = -1;
    std::string screenClass_;
    int screenSince_ = 0;
    int progressTick_ = 0;
    int lastClickTick_ = -1000000;
    bool finished_ = false;
    bool puzzleWished_ = false;
    int wishScreenId_ = -1;

    // The puzzle being played, on the play screen of widget id `playScreenId_`.
    std::unique_ptr<PuzzlePlayer> puzzle_;
    int playScreenId_ = -1;
    bool reported_ = false;
    // The least heap in use seen while it was played, sampled now and then; -1 before a sample.
    long long leastHeap_ = -1;
    std::map<std::tuple<int, int, int>, int> attempts_; // lost attempts by puzzle

    // Totals for the summary.
    int solved_ = 0;
    int solvedStory_ = 0;
    int solvedBonus_ = 0;
    int playTicks_ = 0;
    int mistakes_ = 0;
    int hints_ = 0;
    int lost_ = 0;
};

} // namespace glimmora
