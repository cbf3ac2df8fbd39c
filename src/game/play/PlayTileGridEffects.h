#pragma once

// The play grid's private helpers, shared by its source files.
#include "game/play/PlayTileGrid.h"

namespace glimmora {

// The rules with their hooks handed to the widget, so that a tutorial grid overrides the widget.
class PlayTileGrid::HookedRules : public TileRules {
public:
    HookedRules(PlayTileGrid& grid, SolutionGrid solution, int maxMistakes, int maxTrails)
        : TileRules(std::move(solution), maxMistakes, maxTrails), grid_(grid) {}

    bool CanAct(int x, int y, int tool) override { return grid_.CanAct(x, y, tool); }
    bool BaseCanAct(int x, int y, int tool) { return TileRules::CanAct(x, y, tool); }
    void OnPlayStarted() override { grid_.OnPlayStarted(); }
    void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) override {
        grid_.OnLineApplied(x0, y0, x1, y1, dx, dy);
    }
    void AfterRelease() override { grid_.AfterRelease(); }

private:
    PlayTileGrid& grid_;
};

// What the rules start, shown as child animations of the grid, and what they tell the screen.
class PlayTileGrid::EffectsView : public TileRulesView {
public:
    explicit EffectsView(PlayTileGrid& grid) : grid_(grid) {}

    void StartTileAnimation(int id, TilePos tile, const std::string& name, int delay) override;
    void StartRevealTrail(int id, TilePos tile, int delay, bool sparkling) override;
    void StartMistakeTrail(int id, TilePos tile, const std::string& name, int delay, int slot) override;
    void StartHintTrail(int id, float fromX, float fromY, TilePos tile, int delay, bool sparkling) override;
    void StartClueIntro(int id, int kind, int line, int clue) override;
    void OnClueIntrosEnded() override { grid_.EndClueIntros(); }
    void OnGridEnded() override;
    void RequestNextTool() override;
    void ShowMistakeIntro() override;
    void UpdateCursor() override { grid_.ReportCursor(); }
    void Repaint() override { grid_.Invalidate(); }

private:
    // The centre of a tile on the screen.
    zintra::FPoint TileCentre(TilePos tile) const;
    void StartTrail(int id, const std::string& name, zintra::FPoint from, zintra::FPoint to, int delay,
                    bool sparkling);

    PlayTileGrid& grid_;
};

} // namespace glimmora
