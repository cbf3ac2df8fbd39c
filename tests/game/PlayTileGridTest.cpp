#include "game/play/PlayTileGrid.h"
#include "game/play/FlyingTile.h"
#include "game/play/HintMeter.h"
#include "game/play/MistakeMeter.h"
#include "game/play/TrailWidget.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/PlayerState.h"
#include "support/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glimmora {
namespace {

class RecordingScreen : public GridScreen {
public:
    void OnGridEnded() override { ++ended; }
    void NextTool() override { ++nextTool; }
    void ShowMistakeIntro() override { ++mistakeIntros; }
    void ShowGridCursor(int cursor) override { cursors.push_back(cursor); }
    void AdoptFlyingTile(zintra::DynamicWidget* tile) override {
        flying.push_back(tile);
        flyingFrom.push_back({tile->X(), tile->Y()});
    }
    int ended = 0;
    int nextTool = 0;
    int mistakeIntros = 0;
    std::vector<int> cursors;
    std::vector<zintra::DynamicWidget*> flying; // deleted once off the screen
    std::vector<zintra::FPoint> flyingFrom;
};

// The tile, intro and trail scripts of the tests: each shows its picture and ends after a few
// ticks, so that ends can be waited for.
const char* const kScripts = R"(
    <animation name="tile_solid"><wait-for time="delay"/><add image="tile" id="tile"/>
        <wait-for time="5"/></animation>
    <animation name="tile_hole"><wait-for time="delay"/><add image="tile" id="tile"/>
        <wait-for time="5"/></animation>
    <animation name="tile_invalid_hole"><wait-for time="delay"/><add image="tile" id="tile"/>
        <wait-for time="5"/></animation>
    <animation name="tile_invalid_solid"><wait-for time="delay"/><add image="tile" id="tile"/>
        <add image="tile" id="markmiss"/><wait-for time="5"/></animation>
    <animation name="intro_number"><wait-for time="delay"/></animation>
    <animation name="revealed_tile"><wait-for time="delay + 4"/></animation>
    <animation name="incorrectly_revealed_hole"><wait-for time="delay + 4"/></animation>
    <animation name="incorrectly_revealed_tile"><wait-for time="delay + 4"/></animation>
    <animation name="fade_tile"><print message="tile_image + literal( ) + tile_size + literal( ) + Gdim
        + literal( ) + tile_x + literal( ) + tile_y"/></animation>
)";

class PlayGrid : public zintra::test::ScriptFixture {
protected:
    static constexpr int kTile = 40;

    PlayGrid() {
        // A story set of one 3 x 3 puzzle with a cross; size 3 allows two mistakes.
        Catalogue::PuzzleModes& modes = catalogue.ResetPuzzles(kGameKey);
        modes[kStoryMode].resize(1);
        PuzzleEntry& cross = modes[kStoryMode][0].emplace_back();
        AppendSolutionText("010 111 010", cross.solution);
        catalogue.SetGridRules(3, {60, 60, 4, 1, 2});
        std::vector<uint32_t> pixels(8 * 8, 0xff808080);
        tileImage.SetPixels(true, pixels.data(), 8, 8);
        tileImage.SetName("tile");
        scriptHost.images["tile"] = &tileImage;
    }

    // A grid at (100, 50) with 40-pixel tiles, in the tree, playable at once.
    PlayTileGrid* AddGrid() {
        auto* grid = new PlayTileGrid(environment, catalogue, {kGameKey, kStoryMode, 0, 0});
        grid->SetPlayer(nullptr);
        grid->LoadImages([](const std::string&) -> zintra::ImageSurface* { return nullptr; }, "pc");
        grid->SetTileSize(kTile);
        grid->Move(100, 50);
        grid->SetScreen(&screen);
        root->AttachChild(grid);
        grid->Rules().SetEnabled(true);
        return grid;
    }

    // A hint meter (four correct tiles a bulb) and a mistake meter (two chances) beside the grid.
    std::pair<HintMeter*, MistakeMeter*> AddMeters(PlayTileGrid& grid) {
        auto* hints = new HintMeter(environment, 500, 100, 240, 80, {0, 0, 4, 1, 2}, player, nullptr);
        auto* mistakes = new MistakeMeter(environment, 500, 300, 240, 200, 3, 2, "pc");
        root->AttachChild(hints);
        root->AttachChild(mistakes);
        grid.SetHintMeter(hints);
        grid.SetMistakeMeter(mistakes);
        return {hints, mistakes};
    }

    // Whole update ticks as the game runs them: the tick, then the frame's update.
    void Updates(int count) {
        for (int i = 0; i < count; ++i) {
            ++environment.tick;
            manager.TickFrame();
            manager.TickFractionFrame(1.0f);
            host.ProcessPendingDeletes();
        }
    }

    // A press and release in tile coordinates, from one tile to another.
    static void Line(PlayTileGrid& grid, int x0, int y0, int x1, int y1, int code = 1) {
        grid.OnPress(x0 * kTile + kTile / 2, y0 * kTile + kTile / 2, code);
        grid.OnPointerDragged(x1 * kTile + kTile / 2, y1 * kTile + kTile / 2);
        grid.OnRelease(x1 * kTile + kTile / 2, y1 * kTile + kTile / 2, code);
    }

    template <typename T> static std::vector<T*> ChildrenOf(zintra::WidgetContainer& parent) {
        std::vector<T*> found;
        for (zintra::Widget* child : parent.Children()) {
            if (auto* typed = dynamic_cast<T*>(child)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    Catalogue catalogue;
    PlayerState player{catalogue};
    RecordingScreen screen;
    zintra::ImageSurface tileImage;
};

TEST_F(PlayGrid, TilesAreChildAnimationsThatCompletionWaitsFor) {
    Define(kScripts);
    PlayTileGrid* grid = AddGrid();
    Line(*grid, 1, 0, 1, 2); // the middle column, three filled tiles
    std::vector<int> delays;
    for (int y = 0; y < 3; ++y) {
        zintra::AnimationWidget* effect = grid->TileEffect(1, y);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->Parent(), grid);
        EXPECT_EQ(effect->CurrentDefinition()->name, "tile_solid");
        EXPECT_FLOAT_EQ(effect->X(), 60);
        EXPECT_FLOAT_EQ(effect->Y(), static_cast<float>(40 * y + 20)) << "centred on its tile";
        EXPECT_EQ(effect->Variables()["dim"].ToInt(), 3);
        EXPECT_EQ(effect->Variables()["c_device"].ToString(), "pc");
        delays.push_back(effect->Variables()["delay"].ToInt());
    }
    EXPECT_EQ(delays, (std::vector<int>{0, 11, 22}));
    EXPECT_EQ(grid->TileEffect(0, 0), nullptr);

    Line(*grid, 2, 1, 0, 1); // the middle row: the last two filled tiles
    EXPECT_EQ(grid->Rules().Remaining(), 0);
    EXPECT_EQ(screen.ended, 1);
    EXPECT_TRUE(grid->Rules().HasPendingTileAnimations());
    Updates(25);
    EXPECT_TRUE(grid->Rules().HasPendingTileAnimations()) << "the third tile waits 22 ticks, then 5";
    Updates(5);
    EXPECT_FALSE(grid->Rules().HasPendingTileAnimations());
    EXPECT_EQ(grid->TileEffect(0, 1)->CurrentDefinition()->name, "tile_solid");
    EXPECT_EQ(grid->TileLookAt(0, 1), TileLook::Solid);
}

TEST_F(PlayGrid, ClueNumbersComeInLineByLineAndThenPlayBegins) {
    Define(kScripts);
    PlayTileGrid* grid = AddGrid();
    grid->SetClueMargins(60, 60, 8); // two clue cells of 30 pixels fit each margin
    grid->ShowClueNumbers();
    EXPECT_FALSE(grid->Rules().IsEnabled());
    EXPECT_EQ(grid->NumbersOpacity(), 0.0f);
    auto intros = ChildrenOf<zintra::AnimationWidget>(*grid);
    ASSERT_EQ(intros.size(), 6u) << "one per clue: 1, 3, 1 down and across";
    // Column 0's clue, then row 0's: each centred in the cell next to the tiles.
    EXPECT_EQ(intros[0]->Variables()["x"].ToInt(), 5);
    EXPECT_EQ(intros[0]->Variables()["y"].ToInt(), -30);
    EXPECT_EQ(intros[1]->Variables()["x"].ToInt(), -30);
    EXPECT_EQ(intros[1]->Variables()["y"].ToInt(), 5);
    // The middle column's clue 3 is cell 2 of the normal digit row.
    EXPECT_EQ(intros[2]->Variables()["frame"].ToInt(), 25 + 2);
    int lastDelay = 0;
    for (zintra::AnimationWidget* intro : intros) {
        int delay = intro->Variables()["delay"].ToInt();
        EXPECT_GE(delay, 10);
        EXPECT_LT(delay, 160);
        lastDelay = std::max(lastDelay, delay);
    }
    Updates(lastDelay);
    EXPECT_FALSE(grid->Rules().IsEnabled());
    Updates(2);
    EXPECT_TRUE(grid->Rules().IsEnabled());
    EXPECT_EQ(grid->NumbersOpacity(), 1.0f);
    EXPECT_TRUE(ChildrenOf<zintra::AnimationWidget>(*grid).empty()) << "the intros make way for the numbers";
}

TEST_F(PlayGrid, TrailsFlyBetweenTilesAndMetersAndLandThere) {
    Define(kScripts);
    PlayTileGrid* grid = AddGrid();
    auto [hints, mistakes] = AddMeters(*grid);

    Line(*grid, 1, 0, 1, 0); // a filled tile: a trail to the hint meter
    Line(*grid, 0, 0, 0, 0); // an empty tile dug: a trail to the mistake meter's first chance
    auto trails = ChildrenOf<TrailWidget>(*grid);
    ASSERT_EQ(trails.size(), 2u);
    zintra::VariableMap& reveal = trails[0]->Variables();
    EXPECT_EQ(trails[0]->CurrentDefinition()->name, "revealed_tile");
    EXPECT_FLOAT_EQ(reveal["source_x"].ToReal(), 100 + 60) << "screen pixels";
    EXPECT_FLOAT_EQ(reveal["source_y"].ToReal(), 50 + 20);
    EXPECT_FLOAT_EQ(reveal["target_x"].ToReal(), hints->FillPointX());
    EXPECT_FLOAT_EQ(reveal["target_y"].ToReal(), hints->FillPointY());
    EXPECT_FLOAT_EQ(trails[0]->X(), -100) << "the trail's own pixels are the screen's";
    zintra::VariableMap& mistake = trails[1]->Variables();
    EXPECT_EQ(trails[1]->CurrentDefinition()->name, "incorrectly_revealed_hole");
    EXPECT_FLOAT_EQ(mistake["target_x"].ToReal(), mistakes->SlotPoint(0).x);
    EXPECT_FLOAT_EQ(mistake["target_y"].ToReal(), mistakes->SlotPoint(0).y);

    EXPECT_EQ(hints->Bulbs().Fill(1), 0);
    EXPECT_EQ(mistakes->ShownMarks(), 0);
    Updates(6);
    EXPECT_EQ(hints->Bulbs().Fill(1), 1) << "the reveal trail landed";
    EXPECT_EQ(mistakes->ShownMarks(), 1) << "the mistake trail landed";
    EXPECT_TRUE(ChildrenOf<TrailWidget>(*grid).empty());

    // A hint brings two tiles from the bulb; each is revealed as its trail lands.
    grid->RevealHint(520, 150, 2);
    trails = ChildrenOf<TrailWidget>(*grid);
    ASSERT_EQ(trails.size(), 2u);
    EXPECT_FLOAT_EQ(trails[1]->Variables()["source_x"].ToReal(), 520);
    EXPECT_EQ(trails[1]->Variables()["delay"].ToInt(), 11);
    EXPECT_EQ(grid->Rules().Remaining(), 4);
    Updates(6);
    EXPECT_EQ(grid->Rules().Remaining(), 3);
    Updates(12);
    EXPECT_EQ(grid->Rules().Remaining(), 2);
    EXPECT_EQ(hints->Bulbs().Fill(1), 1) << "hinted tiles feed no bulb";
    root->DetachChild(grid);
    root->DetachChild(hints);
    root->DetachChild(mistakes);
}

// Without the data's scripts play still runs to its end: effects end at once and resolved tiles
// are drawn plain.
TEST_F(PlayGrid, MissingScriptsStillPlayThrough) {
    PlayTileGrid* grid = AddGrid();
    auto [hints, mistakes] = AddMeters(*grid);
    grid->ShowClueNumbers();
    Updates(2);
    EXPECT_TRUE(grid->Rules().IsEnabled());
    Line(*grid, 1, 0, 1, 2);
    Line(*grid, 0, 0, 0, 0);
    Line(*grid, 2, 2, 2, 2);
    Updates(2);
    EXPECT_FALSE(grid->Rules().HasPendingTileAnimations());
    EXPECT_FALSE(grid->Rules().HasTrailsInFlight());
    EXPECT_EQ(hints->Bulbs().Fill(1), 3);
    EXPECT_EQ(mistakes->ShownMarks(), 2);
    EXPECT_TRUE(grid->IsFailed());
    EXPECT_EQ(grid->TileLookAt(1, 1), TileLook::Solid);
    EXPECT_EQ(grid->TileLookAt(0, 0), TileLook::InvalidHole);
}

TEST_F(PlayGrid, RevealedPictureFadesEachTileOnce) {
    Define(kScripts);
    PlayTileGrid* grid = AddGrid();
    Line(*grid, 1, 0, 1, 0, 1);  // dug
    Line(*grid, 1, 1, 1, 1, -1); // a filled tile marked: the tile and its cross
    Updates(20);
    Printed();
    grid->FadeTiles();
    grid->FadeTiles();
    Updates(1);
    // The tile size falls back to the grid's own without the "tileSize3" constant.
    // Once for each part of a tile: the dug tile, then the marked one's tile and cross.
    EXPECT_EQ(Printed(), (zintra::test::Lines{"20:tile 40 3 1 0", "20:tile 40 3 1 1", "20:tile 40 3 1 1"}));
}

TEST_F(PlayGrid, CursorFollowsHoverAndTool) {
    PlayTileGrid* grid = AddGrid();
    grid->OnPointerEntered();
    grid->Rules().SetToolIsMark(true);
    grid->Rules().SetToolIsMark(true);
    grid->OnPointerLeft();
    EXPECT_EQ(screen.cursors, (std::vector<int>{0, 1, -1}));
}

// How a lost puzzle ends: the mistake meter's explosion tells the grid to explode.
struct ExplosionCase {
    const char* name;
    const char* script; // the "explosion" animation's commands
    bool withMeter;
    int ticksToExplode;
};

const ExplosionCase kExplosions[] = {
    {"on the script's signal", R"(<wait-for time="3"/><signal message="explode"/><wait-for time="40"/>)",
     true, 3},
    {"when the script ends without its signal", R"(<wait-for time="8"/>)", true, 8},
    {"at once without a mistake meter", "", false, 0},
};

TEST_F(PlayGrid, LostPuzzleShakesTheBoardAndThrowsItsTilesOff) {
    for (const ExplosionCase& c : kExplosions) {
        SCOPED_TRACE(c.name);
        Define(std::string(kScripts) + R"(<animation name="explosion">)" + c.script + "</animation>");
        screen.flying.clear();
        screen.flyingFrom.clear();
        PlayTileGrid* grid = AddGrid();
        MistakeMeter* meter = nullptr;
        if (c.withMeter) {
            meter = new MistakeMeter(environment, 500, 300, 240, 200, 3, 2, "pc");
            root->AttachChild(meter);
            grid->SetMistakeMeter(meter);
        }
        Line(*grid, 1, 0, 1, 2);
        Updates(30);
        grid->StartFailureEffect();
        Updates(c.ticksToExplode - 1 > 0 ? c.ticksToExplode - 1 : 0);
        if (c.ticksToExplode > 0) {
            EXPECT_FALSE(grid->IsExploding());
            Updates(1);
        }
        ASSERT_TRUE(grid->IsExploding());
        ASSERT_EQ(screen.flying.size(), 3u);
        for (zintra::DynamicWidget* tile : screen.flying) {
            EXPECT_EQ(tile->Parent(), root) << "beside the grid, on the screen";
            EXPECT_NE(dynamic_cast<FlyingTile*>(tile)->VelocityX(), 0.0f);
        }
        EXPECT_FLOAT_EQ(screen.flyingFrom[0].x, 100 + 60) << "it starts where its tile was";
        EXPECT_FLOAT_EQ(screen.flyingFrom[0].y, 50 + 20);
        EXPECT_FALSE(grid->TileEffect(1, 0)->IsVisible());
        Updates(3);
        EXPECT_LT(grid->X(), grid->RestX()) << "the board jolts away from the meter";
        Updates(60);
        EXPECT_FALSE(grid->IsExploding());
        EXPECT_FLOAT_EQ(grid->X(), 100);
        EXPECT_FLOAT_EQ(grid->Y(), 50);
        Updates(200);
        EXPECT_TRUE(ChildrenOf<FlyingTile>(*root).empty()) << "every tile has left the screen";
        grid->StartFailureEffect(); // once only
        EXPECT_FALSE(grid->IsExploding());
        root->DetachChild(grid);
        if (meter != nullptr) {
            root->DetachChild(meter);
        }
        host.ProcessPendingDeletes();
    }
}

TEST_F(PlayGrid, PlayerOptionsAndScreenCalls) {
    PlayTileGrid* grid = AddGrid();
    grid->SetPlayer(&player);
    player.toggleMode = true;
    grid->OnPress(0, 0, -1);
    grid->OnRelease(0, 0, -1);
    EXPECT_EQ(screen.nextTool, 1);
    EXPECT_EQ(grid->Rules().Mistakes(), 0);

    player.toggleMode = false; // the option is read live
    player.madeMistake = false;
    grid->OnPress(kTile + 1, 0, -1); // marks a filled tile: the first mistake ever
    grid->OnRelease(kTile + 1, 0, -1);
    EXPECT_EQ(grid->Rules().Mistakes(), 1);
    EXPECT_TRUE(player.madeMistake);
    EXPECT_EQ(screen.mistakeIntros, 1);
}

// The tutorial grid narrows play to the middle column.
class MiddleColumnGrid : public PlayTileGrid {
public:
    using PlayTileGrid::PlayTileGrid;
    bool CanAct(int x, int y, int tool) override { return x == 1 && PlayTileGrid::CanAct(x, y, tool); }
    void AfterRelease() override { ++releases; }
    int releases = 0;
};

TEST_F(PlayGrid, TutorialGridOverridesTheHooks) {
    auto grid =
        std::make_unique<MiddleColumnGrid>(environment, catalogue, PuzzleRef{kGameKey, kStoryMode, 0, 0});
    grid->SetTileSize(kTile);
    grid->Rules().SetEnabled(true);
    Line(*grid, 0, 1, 2, 1);
    EXPECT_EQ(grid->Rules().StateAt(0, 1), TileState::Untouched);
    EXPECT_EQ(grid->Rules().StateAt(1, 1), TileState::Resolved);
    EXPECT_EQ(grid->Rules().StateAt(2, 1), TileState::Untouched);
    EXPECT_EQ(grid->releases, 1);
}

} // namespace
} // namespace glimmora
