#pragma once

#include "game/play/HintMeter.h"
#include "game/play/PlayTileGrid.h"
#include "game/rules/PuzzleRef.h"
#include "menus/Menu.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zintra {
class ButtonWidget;
class DynamicWidget;
class ImageSurface;
class TextLabel;
} // namespace zintra

namespace glimmora {

class MistakeMeter;
class MyGameApp;
class PlayArtGrid;
class PlayerState;

enum class PlayScreenState { Created, Intro, Playing, Revealing, Failing, Finished };

// The screen on which one puzzle is played. Its scripts draw the look and run the intro; the
// screen builds the playing field when the intro asks ("finish-init"), owns the HUD (time, hint
// and mistake meters, tool buttons), feeds the tools to the grid, counts the time and, when the
// grid ends, runs the end sequence that leads to the level-complete or level-fail screen.
class PlayPuzzleMenu : public zintra::Menu, public GridScreen, public HintMeterScreen {
public:
    PlayPuzzleMenu(MyGameApp& app, const PuzzleRef& puzzle);
    ~PlayPuzzleMenu() override;

    const char* ClassName() const override { return "PlayPuzzleMenu"; }

    PlayScreenState State() const { return state_; }
    const PuzzleRef& Puzzle() const { return puzzle_; }
    // Elapsed playing time in update ticks (hundredths of a second).
    int Time() const { return time_; }
    PlayTileGrid* Grid() const { return grid_; }
    HintMeter* Hints() const { return hintMeter_; }
    MistakeMeter* Mistakes() const { return mistakeMeter_; }
    int ToolCount() const { return static_cast<int>(tools_.size()); }
    int CurrentTool() const { return currentTool_; }

    void SelectTool(int tool);
    // Ends the puzzle now, as a solved or lost grid does.
    void EndPuzzle();

    // The script.
    int CommandHook(const zintra::AnimationCommand& command) override;
    void FinishedHook() override;
    // A script that is not defined ends at once.
    void EmptyScriptHook() override { FinishedHook(); }
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void ButtonPressed(int id) override;

    void Update(float dt) override;
    void OnCharTyped(unsigned char character) override;
    void OnPress(int x, int y, int code) override;
    void OnFocusGained() override;
    void WidgetRemoved(zintra::Widget* widget) override;

    // GridScreen
    void OnGridEnded() override;
    void NextTool() override;
    void ShowMistakeIntro() override;
    // The tool's cursor over the grid while custom cursors are on; -1 the default pointer.
    void ShowGridCursor(int cursor) override;
    // The level-fail screen waits until every tile the explosion threw off has left the screen.
    void AdoptFlyingTile(zintra::DynamicWidget* tile) override;

    // HintMeterScreen
    void RevealHints(float x, float y, int tiles) override;
    void ShowHintIntro() override;
    void SaveProfiles() override;

private:
    struct ToolEntry {
        zintra::ButtonWidget* button = nullptr;
        zintra::TextLabel* label = nullptr;
        zintra::ImageSurface* cursor = nullptr; // may be null: the default pointer stays
    };

    void StartIntro();
    void FinishInit(const zintra::AnimationCommand& command);
    // The HUD at (x, y), the tool buttons at (mX, mY) and the grid, all hidden.
    void BuildPlayingField(int x, int y, int mX, int mY);
    void MakeTimeLabel(int x, int y);
    void MakeMeters(int x, int y);
    void MakeTools(int mX, int mY);
    void AddTool(const std::string& image, const std::string& cursor, const std::string& text, int buttonX,
                 int buttonY, int labelX, int labelY);
    void MakeGrid();
    void AddStill(const zintra::AnimationCommand& command, bool hud);
    // The widgets drawn into a screen-sized picture shown by a new still child, with the screen's
    // own drawing under them when asked.
    zintra::DynamicWidget* FreezeToStill(const std::vector<zintra::Widget*>& widgets, bool withScreen);
    void UpdatePlaying();
    void UpdateRevealing();
    void UpdateFailing();
    void ShowTime();
    void RecordCompletion();
    void ShowLevelFail();
    void AddToHud(zintra::Widget* widget);
    bool ToggleMode() const;
    // C(name): the integer constant of that name followed by the platform tag.
    int PlatformConstant(const std::string& name) const;
    std::string Localize(const std::string& key) const;

    MyGameApp& app_;
    PuzzleRef puzzle_;
    PlayerState* player_;
    std::string platformTag_;
    PlayScreenState state_ = PlayScreenState::Created;
    PlayTileGrid* grid_ = nullptr;
    PlayArtGrid* artGrid_ = nullptr;
    zintra::TextLabel* timeLabel_ = nullptr;
    HintMeter* hintMeter_ = nullptr;
    MistakeMeter* mistakeMeter_ = nullptr;
    std::vector<ToolEntry> tools_;
    std::vector<zintra::Widget*> hud_;
    std::set<zintra::Widget*> flyingTiles_;
    zintra::DynamicWidget* backdrop_ = nullptr;
    int time_ = 0;
    int gridSize_ = 0;
    int currentTool_ = 0;
    bool revealShown_ = true;
    bool firstCompletion_ = false;
    bool introSet_ = false;
    bool noHints_ = false;
    bool waitingForNumbers_ = false;
    int failingTicks_ = 0;
    bool sawFlyingTiles_ = false;
    bool showsToolCursor_ = false;
    std::string typed_;
};

} // namespace glimmora
