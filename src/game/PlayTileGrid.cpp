/*
 * Joins the tile rules to a widget. Pointer events go down to rules_, and the answers come back by
 * two ways: HookedRules passes the rules' hooks to the grid's virtual methods, and EffectsView
 * receives the effects to show and the notices for the play screen. Effect ids gather in
 * finishing_ until Tick reports them to the rules as finished.
 */
#include "game/PlayTileGrid.h"

#include "game/Catalogue.h"
#include "game/PlayerState.h"

namespace glimmora {

// The rules with their hooks handed to the widget, so that a tutorial grid overrides the widget.
class PlayTileGrid::HookedRules : public TileRules {
public:
    HookedRules(PlayTileGrid& grid, SolutionGrid solution, int maxMistakes, int maxTrails)
        : TileRules(std::move(solution), maxMistakes, maxTrails), grid_(grid) {}

    // A permission question goes from the rules to the grid's virtual CanAct, where a derived grid
    // may narrow it, and from there to BaseCanAct.
    bool CanAct(int x, int y, int tool) override { return grid_.CanAct(x, y, tool); }
    // The qualified call skips the override above; a plain CanAct would go back to the grid and
    // recurse without end.
    bool BaseCanAct(int x, int y, int tool) { return TileRules::CanAct(x, y, tool); }
    void OnPlayStarted() override { grid_.OnPlayStarted(); }
    void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) override {
        grid_.OnLineApplied(x0, y0, x1, y1, dx, dy);
    }
    void AfterRelease() override { grid_.AfterRelease(); }

private:
    PlayTileGrid& grid_;
};

// Until tiles and trails are drawn, every effect ends at the next update.
class PlayTileGrid::EffectsView : public TileRulesView {
public:
    explicit EffectsView(PlayTileGrid& grid) : grid_(grid) {}

    void StartTileAnimation(int id, TilePos, const std::string&, int) override { Finish(id); }
    void StartRevealTrail(int id, TilePos, int, bool) override { Finish(id); }
    void StartMistakeTrail(int id, TilePos, const std::string&, int, int) override { Finish(id); }
    void StartHintTrail(int id, float, float, TilePos, int, bool) override { Finish(id); }
    void StartClueIntro(int id, int, int, int) override { Finish(id); }
    void OnGridEnded() override {
        // The screen is borrowed and optional, so without one the notices are dropped.
        if (grid_.screen_ != nullptr) {
            grid_.screen_->OnGridEnded();
        }
    }
    void RequestNextTool() override {
        if (grid_.screen_ != nullptr) {
            grid_.screen_->NextTool();
        }
    }
    void ShowMistakeIntro() override {
        if (grid_.screen_ != nullptr) {
            grid_.screen_->ShowMistakeIntro();
        }
    }
    void Repaint() override { grid_.Invalidate(); }

private:
    // Only queues the id. Reporting it here would call back into the rules while they are still
    // starting the effect.
    void Finish(int id) { grid_.finishing_.push_back(id); }

    PlayTileGrid& grid_;
};

PlayTileGrid::PlayTileGrid(Catalogue& catalogue, const PuzzleRef& ref, int maxTrails) {
    const PuzzleEntry& puzzle = catalogue.Puzzle(ref);
    int maxMistakes = catalogue.GridRules(puzzle.Size()).mistakes;
    // rules_ has to exist before the calls below, since SetPlayer and SetTileSize both go through
    // it.
    rules_ = std::make_unique<HookedRules>(*this, puzzle.solution, maxMistakes, maxTrails);
    view_ = std::make_unique<EffectsView>(*this);
    rules_->SetView(view_.get());
    SetPlayer(PlayerState::Current());
    SetMouseVisible(true);
    SetTileSize(1);
}

// Defined here because HookedRules and EffectsView are incomplete in the header, and unique_ptr
// needs the full types to delete them.
PlayTileGrid::~PlayTileGrid() = default;

TileRules& PlayTileGrid::Rules() {
    return *rules_;
}

const TileRules& PlayTileGrid::Rules() const {
    return *rules_;
}

void PlayTileGrid::InitHoles() {
    rules_->InitHoles();
}

void PlayTileGrid::ShowClueNumbers() {
    rules_->StartClueIntros();
}

void PlayTileGrid::RevealHint(float px, float py, int n) {
    rules_->RevealHint(px, py, n);
}

bool PlayTileGrid::IsFailed() {
    return rules_->IsFailed();
}

void PlayTileGrid::SetTileSize(int pixels) {
    rules_->SetTileSize(pixels);
    // The size is read back from the rules, so the widget matches the tile size they hold: 30
    // pixels on a grid of 10 makes a side of 300.
    int side = rules_->TileSize() * rules_->Size();
    Resize(side, side);
}

void PlayTileGrid::SetPlayer(PlayerState* player) {
    // The rules get addresses inside the player, so the player has to outlive their use or be
    // replaced through another call here. Null detaches both.
    rules_->SetToggleModeOption(player != nullptr ? &player->toggleMode : nullptr);
    rules_->SetMadeMistakeFlag(player != nullptr ? &player->madeMistake : nullptr);
}

bool PlayTileGrid::CanAct(int x, int y, int tool) {
    return rules_->BaseCanAct(x, y, tool);
}

void PlayTileGrid::Tick() {
    // Landing effects may start new ones (a hint trail starts its tile); those end next time.
    std::vector<int> now;
    // The swap leaves finishing_ empty for ids added during the loop. Looping over finishing_
    // itself would break as soon as such a push_back moved its storage.
    now.swap(finishing_);
    for (int id : now) {
        rules_->OnAnimationFinished(id);
    }
}

void PlayTileGrid::OnPress(int x, int y, int code) {
    rules_->OnPress(x, y, code);
}

void PlayTileGrid::ReleaseNotice(int x, int y) {
    rules_->OnRelease(x, y);
}

void PlayTileGrid::OnPointerMoved(int x, int y) {
    rules_->OnPointerMoved(x, y);
}

void PlayTileGrid::OnPointerDragged(int x, int y) {
    rules_->OnPointerDragged(x, y);
}

void PlayTileGrid::OnPointerEntered() {
    rules_->OnPointerEntered();
}

void PlayTileGrid::OnPointerLeft() {
    rules_->OnPointerLeft();
}

} // namespace glimmora
