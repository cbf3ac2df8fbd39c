#pragma once

#include "game/PuzzleRef.h"
#include "game/TileRules.h"
#include "widgets/Widget.h"

#include <memory>
#include <vector>

namespace glimmora {

class Catalogue;
class PlayerState;

// What the grid tells the play screen.
class GridScreen {
public:
    virtual ~GridScreen() = default;
    // The puzzle is complete or the mistake limit is reached; may come twice from one tile.
    virtual void OnGridEnded() {}
    // Toggle mode: a right press on the grid switches to the next tool.
    virtual void NextTool() {}
    // The player's first mistake ever: the "mistake_intro" notice.
    virtual void ShowMistakeIntro() {}
};

// The playable puzzle grid as a widget: it feeds the mouse, in its own pixels, to the tile rules
// and reports what they decide to the play screen. The tutorial grid derives from it and narrows
// play through the hooks.
//
// Tiles, trails and clue intros have no look of their own yet: each effect the rules start
// counts as finished at the grid's next update, so play, hints and completion run as they will
// once the animations exist.
class PlayTileGrid : public zintra::Widget {
public:
    // Copies the puzzle's solution and takes the mistake limit for its size from the catalogue.
    // `maxTrails` is the constant "max_trails_count". The grid starts disabled.
    PlayTileGrid(Catalogue& catalogue, const PuzzleRef& ref, int maxTrails);
    ~PlayTileGrid() override;

    const char* ClassName() const override { return "PlayTileGrid"; }

    TileRules& Rules();
    const TileRules& Rules() const;
    // Borrowed; may be null.
    void SetScreen(GridScreen* screen) { screen_ = screen; }
    // The profile whose "toggle-mode" option and "made-mistake" flag play reads; the current
    // player's at construction. Borrowed; may be null.
    void SetPlayer(PlayerState* player);
    // Sizes the widget to the tile area.
    void SetTileSize(int pixels);

    // Script command of the play screen: every line without clues is resolved as empty.
    void InitHoles();
    // Shows the clue numbers; the grid enables itself when their intros have ended.
    void ShowClueNumbers();
    void RevealHint(float px, float py, int n);
    bool IsFailed();

    // Tutorial hooks.
    virtual void OnPlayStarted() {}
    // True when `tool` (kRevealTool, kMarkTool) shares a bit with the current mode.
    virtual bool CanAct(int x, int y, int tool);
    virtual void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) {}
    virtual void AfterRelease() {}

    void Tick() override;
    void OnPress(int x, int y, int code) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerMoved(int x, int y) override;
    void OnPointerDragged(int x, int y) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;

private:
    class HookedRules;
    class EffectsView;

    std::unique_ptr<HookedRules> rules_;
    std::unique_ptr<EffectsView> view_;
    GridScreen* screen_ = nullptr;
    std::vector<int> finishing_; // effects that end at the next update
};

} // namespace glimmora
