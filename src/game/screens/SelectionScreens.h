#pragma once

#include "menus/Menu.h"

#include <string>
#include <vector>

namespace zintra {
class AnimationWidget;
class ButtonWidget;
class TextLabel;
} // namespace zintra

namespace glimmora {

class MyGameApp;
class PlayerState;
class SmallArtGrid;
struct SetProgress;

// The puzzles of one set as buttons: completed ones with their picture, the playable ones as
// "current", the rest locked. Hovering shows a preview with the name, best time and stars; a click
// on a playable button opens the puzzle. Opened right after a completion it also records the
// completion, unlocks the next puzzle and, after the set's last puzzle, leads on to the map.
class PuzzleSelectMenu : public zintra::Menu {
public:
    // `focusPuzzle` is the puzzle just completed (or to point at), -1 for none.
    PuzzleSelectMenu(MyGameApp& app, const std::string& gameKey, int mode, int set, int focusPuzzle,
                     bool defaultTransition);

    const char* ClassName() const override { return "PuzzleSelectMenu"; }
    zintra::Menu* CreateScreenTransition() override;

    int CommandHook(const zintra::AnimationCommand& command) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void AnimationSignal(int id, const std::string& message) override;
    void ButtonEntered(int id) override;
    void ButtonLeft(int id) override;
    void ButtonReleased(int id) override;

    int Shown() const { return shown_; }
    int PlayableCount() const { return playableCount_; }
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }

private:
    struct PuzzleButton {
        int index = 0;
        int size = 0;
        std::string name;
        zintra::ButtonWidget* button = nullptr;
        SmallArtGrid* previewGrid = nullptr; // on the preview, shown while this puzzle's is; null when locked
        int bestTime = -1; // seconds; -1 for not completed
    };

    void MakePuzzleButton(int index, float x, float y, float previewX, float previewY);
    void CreatePreview(const zintra::AnimationCommand& command);
    void SetPuzzleImages(const zintra::AnimationCommand& command);
    void PuzzleLoadingDone();
    void ShowInformation(int index);
    void DisplayPreview();
    void CompleteFocusPuzzle();
    void SetUp();
    void Refresh();
    void PlayStarText(const std::string& textKey);
    void OpenPuzzle(int index);
    PuzzleButton* ButtonWithId(int id);
    bool IsCompleted(int index) const;
    SetProgress* Progress() const;
    std::string Prefix() const { return mode_ == 0 ? "story" : "bonus"; }

    MyGameApp& app_;
    std::string gameKey_;
    int mode_;
    int set_;
    int focusPuzzle_;
    bool defaultTransition_;
    int shown_ = -1;
    int playableCount_ = 0;
    int highestCompleted_ = 0;
    int lowestOpen_ = 0;
    int completedSet_ = -1;
    int completedStorySets_ = 0;
    std::vector<PuzzleButton> buttons_;
    std::vector<zintra::Widget*> buttonExtras_; // icons, preview grids and the new-puzzle flash
    std::string incompleteImage_ = "ui_Puzzle_Incomplete";
    std::string completeImage_ = "ui_Puzzle_Complete";
    std::string currentImage_ = "ui_Puzzle_Current";
    std::string flashImage_;
    zintra::AnimationWidget* preview_ = nullptr;
    zintra::TextLabel* nameLabel_ = nullptr;
    zintra::TextLabel* timeLabel_ = nullptr;
    zintra::AnimationWidget* stars_ = nullptr;
};

// The story sets as countries on the world map; a click on an unlocked country opens its set.
class MapMenu : public zintra::Menu {
public:
    MapMenu(MyGameApp& app, const std::string& gameKey, bool skipAnimation);

    const char* ClassName() const override { return "MapMenu"; }
    zintra::Menu* CreateScreenTransition() override;

    void AttachedToManager(zintra::WidgetManager* manager) override;
    int CommandHook(const zintra::AnimationCommand& command) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void ButtonEntered(int id) override;
    void ButtonReleased(int id) override;

    // One entry per "set-item", null where the set has no place on the map.
    const std::vector<zintra::ButtonWidget*>& SetButtons() const { return setButtons_; }

private:
    void SetItem(int index, std::string buttonName);
    void ShowSetName(const std::string& name);
    int SetOfButton(int id) const;

    MyGameApp& app_;
    std::string gameKey_;
    bool skipAnimation_;
    std::vector<zintra::ButtonWidget*> setButtons_;
};

// The bonus sets in columns of menu buttons, with an info text for the hovered set.
class SelectSetMenu : public zintra::Menu {
public:
    SelectSetMenu(MyGameApp& app, const std::string& gameKey, int mode, bool bonusComplete);

    const char* ClassName() const override { return "SelectSetMenu"; }

    int CommandHook(const zintra::AnimationCommand& command) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void ButtonEntered(int id) override;
    void ButtonReleased(int id) override;
    void PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) override;

    const std::string& InfoText() const { return infoText_; }
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }

private:
    // The player has opened the set (its unlock is not 0).
    bool IsOpen(int set) const;
    void SetColumn(const zintra::AnimationCommand& command);
    void UpdateInfo(int set);
    int SetOfButton(int id) const;

    MyGameApp& app_;
    std::string gameKey_;
    int mode_;
    int selected_ = -1;
    std::vector<zintra::Widget*> buttons_;
    int infoX_ = 0;
    int infoY_ = 0;
    int infoWidth_ = 200;
    std::string infoFont_ = "tiny";
    std::string infoText_;
    int completedStorySets_ = 0;
};

// The story entry of the main menu's "play": the introduction the first time, otherwise the set
// the player is in, or the map once every story set is done.
void EnterStory(MyGameApp& app);

} // namespace glimmora
