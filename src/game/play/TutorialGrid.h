#pragma once

#include "game/play/PlayTileGrid.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zintra {
class HyperlinkWidget;
class MenuEnvironment;
class TextImageWidget;
} // namespace zintra

namespace glimmora {

class TextboxPopup;

// The grid of the first introduction puzzles: its script ("tutorial_N", N the puzzle's number from
// 1) talks to the player in text boxes, asks for particular tiles to be dug or marked, makes them
// flash, highlights clue numbers and refuses every other move, with a notice saying why, until the
// script has ended. Then the puzzle goes on as any other.
//
// Script commands (positions count from 1): "popup" (a text image's attributes), "ok", "reveal" and
// "mark" ("group", "x1", "y1", "x2", "y2"), "do-tiles", "clear-tiles", "set-flash-groups" ("count"),
// "reset-timer", "highlight" and "unhighlight" ("col" or "row", "position"), "set" ("reveal-mode"),
// "flash" (ignored here), "add-link" and "remove-link".
class TutorialGrid : public PlayTileGrid {
public:
    // What a tile is asked for.
    enum Request { kNoRequest = 0, kRevealRequest = 1, kMarkRequest = 2 };
    // A script that waits for the player holds this wait state until the player has done it.
    static constexpr int kWaitPlayer = zintra::kWaitMusicTrack + 1;

    TutorialGrid(zintra::MenuEnvironment& menus, Catalogue& catalogue, const PuzzleRef& ref);
    ~TutorialGrid() override;

    const char* ClassName() const override { return "TutorialGrid"; }

    int RequestAt(int x, int y) const;
    int RequestsLeft() const { return requestsLeft_; }
    bool ScriptFinished() const { return scriptFinished_; }
    TextboxPopup* Popup() const { return popup_; }
    int FlashGroups() const { return flashGroups_; }
    // The flash group whose tiles show now.
    int VisibleFlashGroup() const { return flashCounter_ / kFlashTicks; }

    void OnPlayStarted() override;
    bool CanAct(int x, int y, int tool) override;
    void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) override;
    void AfterRelease() override;
    bool ClueHighlighted(int kind, int line, int clue) const override;

    int CommandHook(const zintra::AnimationCommand& command) override;
    void FinishedHook() override;
    void EmptyScriptHook() override;
    void ButtonReleased(int id) override;
    void WidgetRemoved(zintra::Widget* widget) override;

    void Tick() override;
    void AttachedToManager(zintra::WidgetManager* manager) override;
    void DetachedFromManager(zintra::WidgetManager* manager) override;
    void PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) override;

private:
    // Each flash group shows this many updates in turn.
    static constexpr int kFlashTicks = 100;

    // What the script waits for at its blocking command.
    enum class Waiting { Nothing, Ok, Tiles };

    struct TileRequest {
        int request = kNoRequest;
        unsigned groups = 0; // bit g: flash group g
    };
    struct Link {
        zintra::HyperlinkWidget* widget = nullptr;
        std::string popupText;
    };

    TileRequest& RequestOf(int x, int y) { return requests_[x * Rules().Size() + y]; }
    const TileRequest& RequestOf(int x, int y) const { return requests_[x * Rules().Size() + y]; }
    void AddRequests(const zintra::AnimationCommand& command, int request);
    void ClearRequests();
    void SetClueHighlight(const zintra::AnimationCommand& command, bool on);
    void OpenPopup(const zintra::AnimationCommand& command);
    void ClosePopup();
    void AddLink(const zintra::AnimationCommand& command);
    void RemoveLink(const std::string& id);
    // Tiles resolved some other way (a hint) no longer wait for the player.
    void DropResolvedRequests();
    void ResumeAfter(Waiting what);
    void ShowNotice(const std::string& textKey);
    void ScriptEnded();
    void PaintFlashingTiles(zintra::Graphics& g);

    zintra::MenuEnvironment& menus_;
    std::string scriptName_;
    std::vector<TileRequest> requests_; // [x * size + y]
    int requestsLeft_ = 0;
    bool scriptFinished_ = false;
    bool waitingForTiles_ = false;
    bool allAtOnce_ = false;
    Waiting waiting_ = Waiting::Nothing;
    int flashGroups_ = 2;
    int flashCounter_ = 0;
    std::set<std::tuple<int, int, int>> clueHighlights_; // (kind, line, clue)
    std::map<std::string, Link> links_;
    zintra::DynamicWidget* linkLayer_ = nullptr;
    TextboxPopup* popup_ = nullptr;
    zintra::TextImageWidget* popupText_ = nullptr;
};

} // namespace glimmora
