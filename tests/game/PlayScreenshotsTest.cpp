// Pictures of the play widgets with the shipped scripts and art, for a person to look at: the clue
// intro, trails, a drag, a lit bulb, a hint, the picture reveal, a lost board exploding and the
// thumbnails. Not run by the test suite; run it by hand:
//
//   GLIMMORA_SHOTS=/tmp/shots SDL_VIDEODRIVER=offscreen build/test/tests/test_game \
//       --gtest_also_run_disabled_tests --gtest_filter='*PlayScreenshots*'
#include "ShippedPlayHost.h"
#include "support/ShippedCatalogue.h"

#include "animation/RectWidget.h"
#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "game/play/HintMeter.h"
#include "game/play/MistakeMeter.h"
#include "game/play/PlayArtGrid.h"
#include "game/play/PlayTileGrid.h"
#include "game/play/PuzzleIcon.h"
#include "game/play/SmallGrid.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/MyLocalization.h"
#include "game/rules/PlayerState.h"
#include "support/DeviceFixture.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace glimmora {
namespace {

// The hint meter takes its screen in its constructor, before there is a grid to reveal on. This
// stand-by is given to the meter first and pointed at the grid afterwards; a hint that comes while
// no grid is set is dropped.
class ForwardingHints : public HintMeterScreen {
public:
    void RevealHints(float x, float y, int tiles) override {
        if (grid != nullptr) {
            grid->RevealHint(x, y, tiles);
        }
    }
    PlayTileGrid* grid = nullptr;
};

class PlayScreenshots : public zintra::DeviceTest {
protected:
    // When the variable is missing the set-up stops before out_ is filled. TearDown() still runs
    // for a skipped test, so the empty out_ is what tells it that nothing was started.
    void SetUp() override {
        const char* out = std::getenv("GLIMMORA_SHOTS");
        if (out == nullptr) {
            GTEST_SKIP() << "GLIMMORA_SHOTS names the folder for the pictures";
        }
        out_ = out;
        std::filesystem::create_directories(out_);
        Start(1024, 768, 1024, 768);
        previous_ = std::filesystem::current_path();
        // Relative file names resolve against the shipped data from here on. The old folder is
        // kept in previous_ because the working directory belongs to the whole process and other
        // tests follow.
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        host_ = std::make_unique<ShippedPlayHost>(table_);
        environment_ = std::make_unique<ShippedEnvironment>(*host_, table_);
        environment_->device = device.get();
        // This has to come before the catalogue's palette is set and before the tests build their
        // art, as both look up constants.
        zintra::Constants::Load(*host_, &errors_);
        zintra::AnimationStats stats(table_, false, &errors_);
        stats.LoadAll();
        ReadShippedCatalogue(catalogue_, &errors_);
        { MyLocalization texts(catalogue_, &errors_); }
        // The palette needs host_ for its image and the loaded constants for its number of shades.
        catalogue_.SetPalette({dynamic_cast<zintra::Image*>(host_->FindImage("ArtTiles")),
                               zintra::Constants::Lookup("shades").ToInt()});
        player_.platformTag = "ipad";
        player_.showNumbers = true;
        player_.seenHint = true;
        // With this set, the mistakes made on purpose below do not count as the player's first,
        // which would ask the screen for its introduction.
        player_.madeMistake = true;
        manager_.SetArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        manager_.AttachChild(root_);
    }
    void TearDown() override {
        if (!out_.empty()) {
            // The tree is detached and the pending deletes run while the environment, the host and
            // the device still exist; DeviceTest::TearDown() comes last for that reason.
            manager_.DetachChild(root_);
            widgetHost_.ProcessPendingDeletes();
            std::filesystem::current_path(previous_);
        }
        DeviceTest::TearDown();
    }

    // One round is one game tick: the whole tick, a full fraction of a frame, then the deletes
    // that the two have queued. The counts passed by the tests are therefore ticks, and a widget
    // queued for deletion is gone before the next round.
    void Updates(int count) {
        for (int i = 0; i < count; ++i) {
            manager_.TickFrame();
            manager_.TickFractionFrame(1.0f);
            widgetHost_.ProcessPendingDeletes();
        }
    }

    // Painting does not advance the widgets, so a picture shows the state left by the last
    // Updates() or input call. The Graphics lives in its own block and is gone before Finish() and
    // the reading of the pixels.
    void Shot(const std::string& name) {
        {
            zintra::Graphics g;
            zintra::FlagPair flags;
            root_->PaintTree(flags, g);
        }
        device->Finish();
        zintra::ImageSurface* screen = device->DrawBuffer();
        EXPECT_TRUE(zintra::WritePng(out_ + "/" + name + ".png", screen->GetPixels(), screen->Width(),
                                     screen->Height()));
    }

    // The play screen's layout: the side panel with the meters on the left, the board on the right.
    PlayTileGrid* Scene(const PuzzleRef& ref) {
        // Children attached later lie in front, so the background goes in first and the panel
        // before its meters.
        root_->AttachChild(new zintra::RectWidget(0, 0, 1024, 768, zintra::Color(238, 214, 178)));
        auto* panel = new zintra::DynamicWidget(
            12, 84, dynamic_cast<zintra::Image*>(host_->FindImage("hud_back_ipad")), 1.0f);
        root_->AttachChild(panel);
        int size = catalogue_.Puzzle(ref).Size();
        hints_ =
            new HintMeter(*environment_, 22, 110, 240, 120, catalogue_.GridRules(size), player_, &forward_);
        mistakes_ = new MistakeMeter(*environment_, 22, 260, 240, 200, size,
                                     catalogue_.GridRules(size).mistakes, "ipad");
        root_->AttachChild(hints_);
        root_->AttachChild(mistakes_);
        auto* grid = new PlayTileGrid(*environment_, catalogue_, ref);
        grid->SetPlayer(&player_);
        // The board keeps its own y and ends 12 pixels short of the right edge: a grid 700 pixels
        // wide would start at 1024 - 12 - 700 = 312.
        grid->Move(static_cast<float>(1024 - 12 - grid->Width()), grid->Y());
        root_->AttachChild(grid);
        grid->SetHintMeter(hints_);
        grid->SetMistakeMeter(mistakes_);
        // This closes the circle: the grid already knows its meters, and from here the hint meter
        // reaches the grid through forward_.
        forward_.grid = grid;
        return grid;
    }

    // Rows first to last (exclusive) played without a mistake.
    static void PlayRows(PlayTileGrid& grid, const PuzzleEntry& puzzle, int first, int last) {
        // The solution is indexed by column first. Code 1 digs and -1 marks, so choosing the code
        // from the solution gives the right tool for each tile.
        for (int y = first; y < last; ++y) {
            for (int x = 0; x < puzzle.Size(); ++x) {
                Click(grid, x, y, puzzle.solution[x][y] != 0 ? 1 : -1);
            }
        }
    }

    // The point is the middle of the tile in the grid's own pixels: with 24-pixel tiles, column 3
    // gives 3 * 24 + 12 = 84. The handlers are called directly, so the grid's place on the screen
    // plays no part.
    static void Click(PlayTileGrid& grid, int x, int y, int code) {
        int s = grid.Rules().TileSize();
        grid.OnPress(x * s + s / 2, y * s + s / 2, code);
        grid.OnRelease(x * s + s / 2, y * s + s / 2, code);
    }

    // The first story puzzle of a size.
    PuzzleRef FirstOfSize(int size) {
        // Sets and puzzles are searched in catalogue order. If no puzzle has the size, the very
        // first story puzzle is returned, so callers read the real size from the puzzle instead of
        // relying on the one they asked for.
        for (int set = 0; set < catalogue_.PuzzleSetCount(kGameKey, kStoryMode); ++set) {
            for (int index = 0; index < catalogue_.PuzzleCount(kGameKey, kStoryMode, set); ++index) {
                if (catalogue_.Puzzle(kGameKey, kStoryMode, set, index).Size() == size) {
                    return {kGameKey, kStoryMode, set, index};
                }
            }
        }
        return {kGameKey, kStoryMode, 0, 0};
    }

    std::string out_;
    std::filesystem::path previous_;
    zintra::ErrorList errors_;
    // The host is built on the table and the environment on both. Members are destroyed in reverse
    // order, so this order keeps each alive for as long as something uses it.
    zintra::AnimationTable table_;
    std::unique_ptr<ShippedPlayHost> host_;
    std::unique_ptr<ShippedEnvironment> environment_;
    zintra::test::FakeHost widgetHost_;
    zintra::WidgetManager manager_{widgetHost_};
    zintra::Widget* root_ = new zintra::Widget;
    Catalogue catalogue_;
    PlayerState player_{catalogue_};
    ForwardingHints forward_;
    HintMeter* hints_ = nullptr;
    MistakeMeter* mistakes_ = nullptr;
};

TEST_F(PlayScreenshots, DISABLED_PlayWidgets) {
    PuzzleRef ref = FirstOfSize(10);
    PlayTileGrid* grid = Scene(ref);
    const PuzzleEntry& puzzle = catalogue_.Puzzle(ref);
    int size = puzzle.Size();
    grid->ShowClueNumbers();
    Updates(70);
    Shot("01_clue_intro");
    // Together with the 70 ticks before the picture this gives the intros 220 ticks; the grid
    // takes no play until they have ended.
    Updates(150);

    // The first rows played: filled tiles dug, empty ones marked, one mistake.
    PlayRows(*grid, puzzle, 0, 4);
    // Row 5 lies below the rows just played, so its tiles are still untouched. The break keeps
    // this to a single mistake.
    for (int x = 0; x < size; ++x) {
        if (puzzle.solution[x][5] == 0) {
            Click(*grid, x, 5, 1);
            break;
        }
    }
    Updates(30);
    Shot("02_trails");
    Updates(150);
    // A drag down a column with the mouse, as the player makes it.
    int s = grid->Rules().TileSize();
    // The drag goes through the widget manager, which works in screen pixels, so the grid's
    // position is added here. It runs down the middle of column 3 from row 6 to row 9, the last
    // row of a ten-tile board.
    int gx = static_cast<int>(grid->X()) + 3 * s + s / 2;
    int gy = static_cast<int>(grid->Y());
    manager_.PointerMoved(gx, gy + 6 * s + s / 2);
    manager_.ButtonPressed(1, gx, gy + 6 * s + s / 2);
    manager_.PointerMoved(gx, gy + 9 * s + s / 2);
    // The picture is taken between press and release, while the line is still being drawn.
    Shot("03_drag");
    manager_.ButtonReleased(1, gx, gy + 9 * s + s / 2);
    Updates(150);
    Shot("04_bulbs");
    hints_->DoAction("hint", "0", 0);
    Updates(25);
    Shot("05_hint_trails");
    Updates(150);

    // The rest dug; then the picture comes in over the board.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (puzzle.solution[x][y] != 0) {
                Click(*grid, x, y, 1);
            }
        }
    }
    Updates(200);
    // The pointer is still over the board after the drag, so its highlight is taken away before
    // the picture comes in.
    grid->OnPointerLeft();
    grid->FadeOutNumbers();
    // A fixed seed gives the reveal the same random numbers in each run, so pictures from two runs
    // can be compared.
    std::mt19937 random(7);
    auto* art = new PlayArtGrid(puzzle.art, catalogue_.Palette(), s,
                                zintra::Constants::Lookup("art_reveal_speed").ToInt(),
                                zintra::Constants::Lookup("art_reveal_delay").ToInt(), random);
    art->CoverPlayGrid(*grid);
    root_->AttachChild(art);
    Updates(110);
    Shot("06_reveal");
    // The length of the reveal depends on the speed and delay constants, so the test waits for the
    // art's own flag and not for a fixed number of ticks.
    while (!art->IsRevealFinished()) {
        Updates(1);
    }
    Updates(60);
    Shot("07_revealed");
}

TEST_F(PlayScreenshots, DISABLED_LostBoard) {
    PuzzleRef ref = FirstOfSize(20);
    PlayTileGrid* grid = Scene(ref);
    const PuzzleEntry& puzzle = catalogue_.Puzzle(ref);
    int size = puzzle.Size();
    grid->ShowClueNumbers();
    Updates(220);
    PlayRows(*grid, puzzle, 0, 6);
    Updates(120);
    grid->OnPointerEntered();
    // Three pixels inside tile (7, 9), to have the hover highlight in the picture.
    grid->OnPointerMoved(7 * grid->Rules().TileSize() + 3, 9 * grid->Rules().TileSize() + 3);
    Shot("08_twenty_playing");
    grid->OnPointerLeft();
    int mistakes = 0;
    // Both loops check the limit, so the digging stops in the middle of a row once the last
    // allowed mistake is made. Counting from zero is right because the six rows before were played
    // without one.
    for (int y = 6; y < size && mistakes < grid->Rules().MaxMistakes(); ++y) {
        for (int x = 0; x < size && mistakes < grid->Rules().MaxMistakes(); ++x) {
            if (puzzle.solution[x][y] == 0) {
                Click(*grid, x, y, 1);
                ++mistakes;
            }
        }
    }
    Updates(150);
    // The explosion pictures mean nothing on a board that has not been lost, so the test ends here
    // if it has not.
    ASSERT_TRUE(grid->IsFailed());
    grid->FadeOutNumbers();
    grid->StartFailureEffect();
    Updates(14);
    Shot("09_explosion");
    Updates(25);
    Shot("10_tiles_flying");
}

TEST_F(PlayScreenshots, DISABLED_Thumbnails) {
    root_->AttachChild(new zintra::RectWidget(0, 0, 1024, 768, zintra::Color(238, 214, 178)));
    float x = 40;
    // Each size gets a column 160 pixels wide, starting at x = 40, 200, 360 and 520: the open
    // puzzle on top, the completed one below it and the icon at the bottom.
    for (int size : {5, 10, 15, 20}) {
        PuzzleRef ref = FirstOfSize(size);
        const PuzzleEntry& puzzle = catalogue_.Puzzle(ref);
        root_->AttachChild(
            new SmallArtGrid(*environment_, puzzle.art, catalogue_.Palette(), x, 40, false, kGameKey));
        root_->AttachChild(
            new SmallArtGrid(*environment_, puzzle.art, catalogue_.Palette(), x, 200, true, kGameKey));
        // An icon is placed by its centre and the small grids by their left edge, hence the 60
        // pixels added. Size 10 alone is passed as not new, so the row shows icons with and
        // without sparkles.
        root_->AttachChild(
            new PuzzleIcon(*environment_, x + 60, 400, puzzle, size != 10, catalogue_.Palette()));
        x += 160;
    }
    Updates(90);
    Shot("11_thumbnails");
}

} // namespace
} // namespace glimmora
