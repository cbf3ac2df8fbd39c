#include "game/play/PlayTileGrid.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/PlayerState.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

class RecordingScreen : public GridScreen {
public:
    void OnGridEnded() override { ++ended; }
    void NextTool() override { ++nextTool; }
    void ShowMistakeIntro() override { ++mistakeIntros; }
    int ended = 0;
    int nextTool = 0;
    int mistakeIntros = 0;
};

// A story set of one 3 x 3 puzzle with a cross; size 3 allows two mistakes.
Catalogue CrossCatalogue() {
    Catalogue catalogue;
    Catalogue::PuzzleModes& modes = catalogue.ResetPuzzles(kGameKey);
    modes[kStoryMode].resize(1);
    PuzzleEntry& cross = modes[kStoryMode][0].emplace_back();
    AppendSolutionText("010 111 010", cross.solution);
    catalogue.SetGridRules(3, {0, 0, 4, 1, 2});
    return catalogue;
}

void Tick(PlayTileGrid& grid, int times = 1) {
    for (int i = 0; i < times; ++i) {
        grid.Tick();
    }
}

TEST(PlayTileGrid, PlaysInPixelsOnceTheClueIntrosHaveEnded) {
    Catalogue catalogue = CrossCatalogue();
    PlayTileGrid grid(catalogue, {kGameKey, kStoryMode, 0, 0}, 4);
    RecordingScreen screen;
    grid.SetScreen(&screen);
    grid.SetTileSize(40);
    EXPECT_EQ(grid.Rules().MaxMistakes(), 2);
    EXPECT_TRUE(grid.ContainsPoint(119, 119));
    EXPECT_FALSE(grid.ContainsPoint(120, 0));

    grid.ShowClueNumbers();
    grid.OnPress(50, 10, 1);
    grid.OnRelease(50, 10, 1);
    EXPECT_EQ(grid.Rules().Remaining(), 5) << "disabled until the intros end";
    Tick(grid);
    EXPECT_TRUE(grid.Rules().IsEnabled());

    // A vertical drag down the middle column, then the middle row from the right.
    grid.OnPress(45, 5, 1);
    grid.OnPointerDragged(70, 119);
    grid.OnRelease(70, 119, 1);
    EXPECT_EQ(grid.Rules().Remaining(), 2);
    EXPECT_TRUE(grid.Rules().HasPendingTileAnimations());
    Tick(grid);
    EXPECT_FALSE(grid.Rules().HasPendingTileAnimations());
    grid.OnPress(119, 60, 1);
    grid.OnRelease(0, 60, 1);
    EXPECT_EQ(grid.Rules().Remaining(), 0);
    EXPECT_EQ(screen.ended, 1);
    EXPECT_FALSE(grid.IsFailed());
}

TEST(PlayTileGrid, PlayerOptionsAndScreenCalls) {
    Catalogue catalogue = CrossCatalogue();
    PlayerState player(catalogue);
    player.MakeCurrent();
    player.toggleMode = true;
    PlayTileGrid grid(catalogue, {kGameKey, kStoryMode, 0, 0}, 4);
    RecordingScreen screen;
    grid.SetScreen(&screen);
    grid.Rules().SetEnabled(true);

    grid.OnPress(0, 0, -1);
    grid.OnRelease(0, 0, -1);
    EXPECT_EQ(screen.nextTool, 1);
    EXPECT_EQ(grid.Rules().Mistakes(), 0);

    player.toggleMode = false; // the option is read live
    grid.OnPress(1, 0, -1);    // marks a filled tile: the first mistake ever
    grid.OnRelease(1, 0, -1);
    EXPECT_EQ(grid.Rules().Mistakes(), 1);
    EXPECT_TRUE(player.madeMistake);
    EXPECT_EQ(screen.mistakeIntros, 1);
}

TEST(PlayTileGrid, HintTilesLandOnLaterUpdates) {
    Catalogue catalogue = CrossCatalogue();
    PlayTileGrid grid(catalogue, {kGameKey, kStoryMode, 0, 0}, 4);
    RecordingScreen screen;
    grid.SetScreen(&screen);
    grid.Rules().SetEnabled(true);
    grid.RevealHint(0, 0, 9);
    EXPECT_EQ(grid.Rules().Remaining(), 5);
    Tick(grid);
    EXPECT_EQ(grid.Rules().Remaining(), 0);
    EXPECT_TRUE(grid.Rules().HasPendingTileAnimations());
    Tick(grid);
    EXPECT_FALSE(grid.Rules().HasPendingTileAnimations());
    EXPECT_EQ(screen.ended, 1);
}

// The tutorial grid narrows play to the middle column.
class MiddleColumnGrid : public PlayTileGrid {
public:
    using PlayTileGrid::PlayTileGrid;
    bool CanAct(int x, int y, int tool) override { return x == 1 && PlayTileGrid::CanAct(x, y, tool); }
    void AfterRelease() override { ++releases; }
    int releases = 0;
};

TEST(PlayTileGrid, TutorialGridOverridesTheHooks) {
    Catalogue catalogue = CrossCatalogue();
    MiddleColumnGrid grid(catalogue, {kGameKey, kStoryMode, 0, 0}, 4);
    grid.Rules().SetEnabled(true);
    grid.OnPress(0, 1, 1);
    grid.OnRelease(2, 1, 1);
    EXPECT_EQ(grid.Rules().StateAt(0, 1), TileState::Untouched);
    EXPECT_EQ(grid.Rules().StateAt(1, 1), TileState::Resolved);
    EXPECT_EQ(grid.Rules().StateAt(2, 1), TileState::Untouched);
    EXPECT_EQ(grid.releases, 1);
}

} // namespace
} // namespace glimmora
