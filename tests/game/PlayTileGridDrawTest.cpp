/*
 * Checks what a play grid shows: the look of each resolved tile, the opacity of the clue numbers,
 * the sizes taken from its art and the plain board painted without art. The tests share a
 * one-puzzle catalogue and a set of script objects, both declared before the grid so that they are
 * destroyed after it. Play and numbers wait for the clue intros, so a grid has to be started and
 * ticked once before clicks count; StartedGrid() does this and Click() then calls the grid's
 * handlers directly. Only the last test paints and needs a device; the others read the grid's
 * state.
 */
#include "game/play/PlayTileGrid.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "support/AnimationTestSupport.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glimmora {
namespace {

// A story set of one 3 x 3 puzzle with a cross; size 3 allows two mistakes.
Catalogue CrossCatalogue() {
    Catalogue catalogue;
    Catalogue::PuzzleModes& modes = catalogue.ResetPuzzles(kGameKey);
    modes[kStoryMode].resize(1);
    PuzzleEntry& cross = modes[kStoryMode][0].emplace_back();
    AppendSolutionText("010 111 010", cross.solution);
    // The last value is the number of mistakes allowed, which the clicks in the first test use up
    // exactly.
    catalogue.SetGridRules(3, {0, 0, 4, 1, 2});
    return catalogue;
}

// Presses and releases on one tile, in pixels of a grid of `s`-pixel tiles. Without scripts each
// tile animation ends at once.
void Click(PlayTileGrid& grid, int s, int x, int y, int code) {
    // The middle of the tile: with 10-pixel tiles, tile (2, 0) is pressed at (25, 5).
    grid.OnPress(x * s + s / 2, y * s + s / 2, code);
    grid.OnRelease(x * s + s / 2, y * s + s / 2, code);
    grid.Tick();
}

// Animations without a widget tree: nothing runs, the grid only records.
struct Scripts {
    // The host and the environment refer to the table, so it is declared first and destroyed last.
    zintra::AnimationTable table;
    zintra::test::ScriptHost host{table};
    zintra::test::RecordingEnvironment environment{host, table};
};

// The tile size is set by hand because no art is loaded. The tick at the end finishes the intros,
// which have no scripts to run, and so opens the grid for play.
std::unique_ptr<PlayTileGrid> StartedGrid(Scripts& scripts, Catalogue& catalogue, int tileSize) {
    auto grid =
        std::make_unique<PlayTileGrid>(scripts.environment, catalogue, PuzzleRef{kGameKey, kStoryMode, 0, 0});
    grid->SetPlayer(nullptr);
    grid->SetTileSize(tileSize);
    grid->ShowClueNumbers();
    grid->Tick();
    return grid;
}

TEST(PlayTileGridLooks, EachResolvedTileShowsWhatTheToolFound) {
    Catalogue catalogue = CrossCatalogue();
    Scripts scripts;
    auto grid = StartedGrid(scripts, catalogue, 10);
    EXPECT_EQ(grid->NumbersOpacity(), 1.0f) << "numbers show once the intros end";
    Click(*grid, 10, 1, 0, 1);  // reveal a filled tile
    Click(*grid, 10, 0, 0, 1);  // reveal an empty tile
    Click(*grid, 10, 2, 2, -1); // mark an empty tile
    // This click has to come last, as it loses the puzzle. The wrong dig at (0, 0) was the first
    // mistake.
    Click(*grid, 10, 1, 1, -1); // mark a filled tile: the second and last mistake
    EXPECT_EQ(grid->TileLookAt(1, 0), TileLook::Solid);
    EXPECT_EQ(grid->TileLookAt(0, 0), TileLook::InvalidHole);
    EXPECT_EQ(grid->TileLookAt(1, 1), TileLook::InvalidSolid);
    EXPECT_EQ(grid->TileLookAt(2, 2), TileLook::Hole);
    EXPECT_EQ(grid->TileLookAt(2, 0), TileLook::Untouched);
    // Column 3 and column -1 lie outside the board; asking for them gives the untouched look and
    // reads no tile.
    EXPECT_EQ(grid->TileLookAt(3, 0), TileLook::Untouched);
    EXPECT_EQ(grid->TileLookAt(-1, 0), TileLook::Untouched);
}

TEST(PlayTileGridLooks, NumbersShowAfterTheIntrosAndFadeAtTheEnd) {
    Catalogue catalogue = CrossCatalogue();
    Scripts scripts;
    PlayTileGrid grid(scripts.environment, catalogue, {kGameKey, kStoryMode, 0, 0});
    grid.ShowClueNumbers();
    EXPECT_EQ(grid.NumbersOpacity(), 0.0f);
    grid.Tick();
    EXPECT_EQ(grid.NumbersOpacity(), 1.0f);
    grid.Tick();
    EXPECT_EQ(grid.NumbersOpacity(), 1.0f) << "they stay until the end sequence";

    grid.FadeOutNumbers();
    grid.Tick();
    // The fade takes 0.01 a tick, so 100 ticks would be enough. The 120 further ticks run past
    // that to show that the opacity stops at 0 and does not go negative.
    EXPECT_NEAR(grid.NumbersOpacity(), 0.99f, 1e-5);
    for (int i = 0; i < 120; ++i) {
        grid.Tick();
    }
    EXPECT_EQ(grid.NumbersOpacity(), 0.0f);
}

TEST(PlayTileGridLooks, TileSizeComesFromTheTileHighlightImage) {
    Catalogue catalogue = CrossCatalogue();
    Scripts scripts;
    PlayTileGrid grid(scripts.environment, catalogue, {kGameKey, kStoryMode, 0, 0});
    grid.SetClueMargins(60, 50, 5);
    auto highlight = std::make_unique<zintra::ImageSurface>();
    std::vector<uint32_t> pixels(24 * 24, 0xffffffff);
    highlight->SetPixels(true, pixels.data(), 24, 24);
    std::map<std::string, zintra::ImageSurface*> images = {{"G3TileHighlight_pc", highlight.get()}};
    std::vector<std::string> asked;
    // The loader notes each name it is asked for and has a picture for the tile highlight only, so
    // the 24-pixel tile can come from no other image. The grid is then 3 * 24 = 72 wide.
    grid.LoadImages(
        [&](const std::string& name) -> zintra::ImageSurface* {
            asked.push_back(name);
            auto found = images.find(name);
            return found != images.end() ? found->second : nullptr;
        },
        "pc");
    EXPECT_EQ(asked, (std::vector<std::string>{"Grid3_pc", "G3TileHighlight_pc", "G3MarkHighlight_pc",
                                               "G3CursorHighlight_pc", "GridNumbers"}));
    EXPECT_EQ(grid.Rules().TileSize(), 24);
    EXPECT_EQ(grid.Width(), 72);
    // ceil(3 / 2) = 2 clues fit each margin: 60 / 2 = 30 is wider than a tile, 50 / 2 = 25 is not.
    EXPECT_EQ(grid.ClueCellSize().width, 24);
    EXPECT_EQ(grid.ClueCellSize().height, 24);
    grid.PlaceOnScreen(600); // margin (600 - 50 - 72) / 2 = 239
    EXPECT_EQ(grid.X(), 60 + 239);
    EXPECT_EQ(grid.Y(), 50 + 239);

    PlayTileGrid bare(scripts.environment, catalogue, {kGameKey, kStoryMode, 0, 0});
    bare.SetTileSize(12);
    bare.LoadImages([](const std::string&) -> zintra::ImageSurface* { return nullptr; }, "pc");
    EXPECT_EQ(bare.Rules().TileSize(), 12) << "without the art the tile size stays";
}

class PlayTileGridDraw : public zintra::DeviceTest {};

TEST_F(PlayTileGridDraw, FallbackBoardShowsTheTileLooks) {
    Catalogue catalogue = CrossCatalogue();
    Scripts scripts;
    auto grid = StartedGrid(scripts, catalogue, 12);
    grid->SetClueMargins(8, 8, 5);
    Click(*grid, 12, 1, 0, 1); // solid
    Click(*grid, 12, 0, 0, 1); // invalid hole
    FillBackground(zintra::Color(0, 0, 0, 255));
    zintra::Graphics g;
    // The clue margins are painted left of and above the tiles, at negative coordinates, so the
    // origin moves by their 8 pixels to bring them onto the screen.
    g.Translate(8, 8);
    grid->Paint(g);
    device->Finish();
    const uint32_t kMargin = 0xffd6c8a8;
    const uint32_t kEmptyTile = 0xfff6f0de;
    const uint32_t kSolid = 0xff343c5c;
    const uint32_t kMistake = 0xffc82828;
    EXPECT_TRUE(zintra::NearArgb(Pixel(4, 4), kMargin));
    // Tile centres are the margin, whole tiles and half a tile: 8 + 24 + 6 = 38 for column 2. The
    // three tiles end at 8 + 36 = 44, so x = 60 below is well outside.
    EXPECT_TRUE(zintra::NearArgb(Pixel(8 + 24 + 6, 8 + 6), kEmptyTile)); // (2, 0) untouched
    EXPECT_TRUE(zintra::NearArgb(Pixel(8 + 12 + 6, 8 + 6), kSolid));     // (1, 0)
    EXPECT_TRUE(zintra::NearArgb(Pixel(8 + 6, 8 + 6), kMistake));        // (0, 0)
    EXPECT_TRUE(zintra::NearArgb(Pixel(60, 40), 0xff000000)) << "nothing drawn past the board";
}

} // namespace
} // namespace glimmora
