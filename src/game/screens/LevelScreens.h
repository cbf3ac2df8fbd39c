#pragma once

#include "game/rules/PuzzleRef.h"
#include "menus/Menu.h"
#include "widgets/CheckboxListener.h"

#include <string>

namespace zintra {
class Widget;
} // namespace zintra

namespace glimmora {

class MyGameApp;
class PlayArtGrid;
class PlayerState;

// What the complete and fail screens share: the puzzle's name, time, mistakes and hints as script
// variables ("puzzle_name", "puzzle_time", "puzzle_mistakes", "puzzle_hints"), and the ok and quit
// buttons their scripts place with "add-status-button".
class LevelStatusMenu : public zintra::Menu {
public:
    LevelStatusMenu(MyGameApp& app, const std::string& animation, const PuzzleRef& puzzle, int seconds,
                    int mistakes, int hintsUsed);

    const PuzzleRef& Puzzle() const { return puzzle_; }

    // The ok and quit buttons.
    virtual void Continue() = 0;
    virtual void Quit() = 0;

    int CommandHook(const zintra::AnimationCommand& command) override;
    void ButtonReleased(int id) override;

protected:
    // Closes every open menu (this one and the play screen below) and opens `next`.
    void Replace(zintra::Menu* next);

    MyGameApp& app_;
    PuzzleRef puzzle_;

private:
    zintra::Widget* okButton_ = nullptr;
    zintra::Widget* quitButton_ = nullptr;
};

// After a completed puzzle: the picture, the time and the stars. It records the result (the star
// flags, and in the introduction set the completion and the way on) and its ok button leads to the
// next screen, which unlocks what the completion opened.
class LevelCompleteMenu : public LevelStatusMenu {
public:
    // Takes the art grid over from the play screen.
    LevelCompleteMenu(MyGameApp& app, PlayerState& player, const PuzzleRef& puzzle, int seconds, int mistakes,
                      int hintsUsed, PlayArtGrid* artGrid, bool firstCompletion);

    const char* ClassName() const override { return "LevelCompleteMenu"; }

    void Continue() override;
    void Quit() override {}

    int CommandHook(const zintra::AnimationCommand& command) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void AnimationSignal(int id, const std::string& message) override;
    void Update(float dt) override;

    int NextPuzzle() const { return nextPuzzle_; }
    int NextSet() const { return nextSet_; }

private:
    static std::string AnimationFor(MyGameApp& app, const PuzzleRef& puzzle);
    void TakeArtGrid(PlayArtGrid* artGrid);
    void RecordIntroductionSet();
    void RecordStars(int mistakes, int hintsUsed);
    void OnEvent(const std::string& event);
    void SummaryShown();
    bool IsLastOfSet() const;

    PlayerState& player_;
    PlayArtGrid* artGrid_ = nullptr;
    bool firstCompletion_;
    bool introductionSet_;
    int nextPuzzle_ = -1;
    int nextSet_ = -1;
    bool waitingForArt_ = false;
};

// After a lost puzzle: retry (ok) or back to the puzzle selection or the bonus sets (quit).
class LevelFailMenu : public LevelStatusMenu {
public:
    LevelFailMenu(MyGameApp& app, const PuzzleRef& puzzle, int seconds, int mistakes, int hintsUsed);

    const char* ClassName() const override { return "LevelFailMenu"; }

    void Continue() override;
    void Quit() override;
};

// Before the first puzzles of the introduction set: its script ("intro_SET_PUZZLE", counted from 1)
// explains the puzzle, a check box turns these tips off, and the end of the script (or its "ok")
// opens the puzzle.
class LevelIntroMenu : public zintra::Menu, public zintra::CheckboxListener {
public:
    LevelIntroMenu(MyGameApp& app, const PuzzleRef& puzzle);

    const char* ClassName() const override { return "LevelIntroMenu"; }

    void AttachedToManager(zintra::WidgetManager* manager) override;
    void DetachedFromManager(zintra::WidgetManager* manager) override;
    int CommandHook(const zintra::AnimationCommand& command) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void FinishedHook() override;
    void EmptyScriptHook() override { FinishedHook(); }
    void CheckboxChanged(int id, bool checked) override;

private:
    MyGameApp& app_;
    PuzzleRef puzzle_;
    bool closing_ = false;
};

} // namespace glimmora
