// The play widgets' shipped scripts (build/data/properties/play_widgets.xml) running with the
// shipped constants and art: every tile shows the right picture, trails land on the meters, the
// bulbs and chances change, the tiles fade and a lost board explodes, and every image and sound
// the scripts name is one the asset catalogue registers.
#include "ShippedPlayHost.h"
#include "data/Constants.h"
#include "game/play/FlyingTile.h"
#include "game/play/HintMeter.h"
#include "game/play/MistakeMeter.h"
#include "game/play/PlayTileGrid.h"
#include "game/play/PuzzleIcon.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/PlayerState.h"
#include "script/AnimationStats.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace glimmora {
namespace {

// Builds real play widgets on the shipped scripts, constants and art, with a small puzzle of its
// own in place of the shipped ones. Time moves only through Updates and input comes only through
// Click, so each test decides how far the animations have run when it looks. What the widgets show
// is read back with Shown.
class ShippedPlayScripts : public ::testing::Test {
protected:
    static constexpr int kTile = 80;

    ShippedPlayScripts() {
        previous_ = std::filesystem::current_path();
        // Stays switched until the destructor, because the host opens an image file only when a
        // script first asks for it.
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        host_ = std::make_unique<ShippedPlayHost>(table_);
        environment_ = std::make_unique<ShippedEnvironment>(*host_, table_);
        zintra::Constants::Load(*host_);
        zintra::AnimationStats stats(table_, false);
        // Kept and asserted by each test, since a fatal assertion cannot be used in a constructor.
        loaded_ = stats.LoadAll();
        manager_.SetArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        manager_.AttachChild(root_);

        // A 5 x 5 puzzle: the top row and the left column filled.
        Catalogue::PuzzleModes& modes = catalogue_.ResetPuzzles(kGameKey);
        // One story set with one puzzle, which the tests open as set 0, puzzle 0.
        modes[kStoryMode].resize(1);
        PuzzleEntry& puzzle = modes[kStoryMode][0].emplace_back();
        // Nine filled tiles. The pattern is the same across its diagonal, so it reads alike by
        // rows and by columns.
        AppendSolutionText("11111 10000 10000 10000 10000", puzzle.solution);
        catalogue_.SetGridRules(5, {72, 72, 3, 1, 2});
        player_.platformTag = "ipad";
    }
    // Takes the widgets off the manager and runs the queued deletions while the table, host and
    // environment they were built on still exist.
    ~ShippedPlayScripts() override {
        manager_.DetachChild(root_);
        widgetHost_.ProcessPendingDeletes();
        std::filesystem::current_path(previous_);
    }

    // One round is a whole frame, a full fraction frame and then the queued deletions, so a widget
    // that retires itself is gone before the next round. The counts the tests pass are frames to
    // wait, chosen to cover an animation and not to match its exact length.
    void Updates(int count) {
        for (int i = 0; i < count; ++i) {
            manager_.TickFrame();
            manager_.TickFractionFrame(1.0f);
            widgetHost_.ProcessPendingDeletes();
        }
    }

    // Presses and releases at the centre of a tile, in the grid's own coordinates: tile 4, 4 gives
    // 4 * 80 + 40 = 360 both ways, wherever the grid was moved. Code 1 digs and -1 marks.
    static void Click(PlayTileGrid& grid, int x, int y, int code) {
        grid.OnPress(x * kTile + kTile / 2, y * kTile + kTile / 2, code);
        grid.OnRelease(x * kTile + kTile / 2, y * kTile + kTile / 2, code);
    }

    // The picture an animation shows as its object `name`, and that object's frame.
    static std::string Shown(zintra::AnimationWidget* animation, const char* name, int* frame = nullptr) {
        // Returns words instead of failing, so that a mismatch prints what was found. In these
        // cases the caller's frame keeps its earlier value.
        if (animation == nullptr) {
            return "no animation";
        }
        auto found = animation->Variables().find(name);
        // A variable that is absent, is no widget or has no image all end in the same answer
        // below.
        auto* object = found == animation->Variables().end()
                           ? nullptr
                           : dynamic_cast<zintra::DynamicWidget*>(found->second.Object());
        if (object == nullptr || object->GetImage() == nullptr) {
            return "nothing";
        }
        if (frame != nullptr) {
            *frame = object->Frame();
        }
        return object->GetImage()->Name();
    }

    std::filesystem::path previous_;
    // Declared before the host and environment, which refer to it, so that it is destroyed after
    // them. The catalogue likewise comes before the player built on it.
    zintra::AnimationTable table_;
    std::unique_ptr<ShippedPlayHost> host_;
    std::unique_ptr<ShippedEnvironment> environment_;
    bool loaded_ = false;
    zintra::test::FakeHost widgetHost_;
    zintra::WidgetManager manager_{widgetHost_};
    zintra::Widget* root_ = new zintra::Widget;
    Catalogue catalogue_;
    PlayerState player_{catalogue_};
};

TEST_F(ShippedPlayScripts, PlayAPuzzleToItsLoss) {
    ASSERT_TRUE(loaded_);
    auto* hints = new HintMeter(*environment_, 700, 100, 240, 120, catalogue_.GridRules(5), player_, nullptr);
    auto* mistakes = new MistakeMeter(*environment_, 700, 300, 240, 200, 5, 2, "ipad");
    root_->AttachChild(hints);
    root_->AttachChild(mistakes);
    auto* grid = new PlayTileGrid(*environment_, catalogue_, {kGameKey, kStoryMode, 0, 0});
    grid->SetPlayer(&player_);
    grid->Move(150, 150);
    root_->AttachChild(grid);
    grid->SetHintMeter(hints);
    grid->SetMistakeMeter(mistakes);
    // Fatal because Click works out its positions from kTile. With another tile size the clicks
    // would land on the wrong tiles.
    ASSERT_EQ(grid->Rules().TileSize(), kTile) << "from the shipped highlight art";

    // The bulbs: the first lit, the others empty.
    Updates(1);
    int frame = -1;
    EXPECT_EQ(Shown(hints, "hint_bulb1", &frame), "HintBulb");
    EXPECT_EQ(frame, 11);
    EXPECT_EQ(Shown(hints, "hint_bulb2", &frame), "HintBulb");
    EXPECT_EQ(frame, 0);

    grid->ShowClueNumbers();
    Updates(200);
    // The clicks below come only after the rules accept input again.
    ASSERT_TRUE(grid->Rules().IsEnabled()) << "the clue intros end";

    Click(*grid, 0, 0, 1);  // dug
    Click(*grid, 4, 4, -1); // marked
    Click(*grid, 1, 1, 1);  // an empty tile dug: the first mistake
    // Long enough for the tile pictures to settle. The trails to the meters get another 80 frames
    // before they are checked.
    Updates(40);
    EXPECT_EQ(Shown(grid->TileEffect(0, 0), "tile", &frame), "Tile5_ipad");
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(Shown(grid->TileEffect(4, 4), "tile", &frame), "Tile5_ipad");
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(Shown(grid->TileEffect(1, 1), "tile", &frame), "Tile5_ipad");
    EXPECT_EQ(frame, 3);
    Updates(80);
    // The meter counts bulbs from 0 and the script names them from 1, so Fill(1) belongs to
    // hint_bulb2.
    EXPECT_EQ(hints->Bulbs().Fill(1), 1) << "the reveal trail landed";
    EXPECT_EQ(Shown(hints, "hint_bulb2", &frame), "HintBulb");
    EXPECT_GT(frame, 0);
    EXPECT_EQ(mistakes->ShownMarks(), 1) << "the mistake trail landed";
    EXPECT_FALSE(grid->Rules().HasTrailsInFlight());

    hints->DoAction("hint", "0", 0);
    EXPECT_EQ(Shown(hints, "hint_bulb1", &frame), "HintBulb");
    EXPECT_EQ(frame, 0) << "a used bulb goes dark";

    // A filled tile marked: the second and last mistake, shown under the cross.
    Click(*grid, 0, 2, -1);
    Updates(40);
    EXPECT_EQ(Shown(grid->TileEffect(0, 2), "tile", &frame), "Tile5_ipad");
    // The same frame as the correctly dug tile at 0, 0: the wrong mark uncovers the filled tile,
    // and the cross is a separate object over it.
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(Shown(grid->TileEffect(0, 2), "markmiss"), "TileMiss5_ipad");
    Updates(120);
    EXPECT_FALSE(grid->Rules().HasPendingTileAnimations());
    // Checked once no tile animation is pending, and fatal because the explosion below needs a
    // lost board.
    ASSERT_TRUE(grid->IsFailed());

    grid->StartFailureEffect();
    Updates(20);
    EXPECT_TRUE(grid->IsExploding()) << "the explosion's signal came";
    int flying = 0;
    // The flying pieces are looked for beside the grid, as direct children of the root. Their
    // number equals that of the tiles clicked above.
    for (zintra::Widget* child : root_->Children()) {
        flying += dynamic_cast<FlyingTile*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(flying, 4);
    Updates(300);
    EXPECT_FALSE(grid->IsExploding());

    // Checked last because the host collects unknown names as the scripts ask for them. The
    // message is evaluated only on failure, so begin() is never read from an empty set.
    EXPECT_TRUE(host_->unknownImages.empty()) << *host_->unknownImages.begin();
    EXPECT_TRUE(host_->unknownSounds.empty()) << *host_->unknownSounds.begin();
}

TEST_F(ShippedPlayScripts, TilesFadeUnderThePictureAndNewPuzzlesTwinkle) {
    ASSERT_TRUE(loaded_);
    auto* grid = new PlayTileGrid(*environment_, catalogue_, {kGameKey, kStoryMode, 0, 0});
    grid->SetPlayer(&player_);
    root_->AttachChild(grid);
    // Enables input directly, in place of the clue intro the other test waits for.
    grid->Rules().SetEnabled(true);
    grid->InitHoles(); // nothing: every line has a clue
    Click(*grid, 0, 0, 1);
    Click(*grid, 0, 1, -1);
    Updates(40);
    grid->FadeTiles();
    Updates(40);
    // One dug and one marked tile, since both kinds must vanish from above the picture.
    for (int y : {0, 1}) {
        auto found = grid->TileEffect(0, y)->Variables().find("tile");
        auto* tile = dynamic_cast<zintra::DynamicWidget*>(found->second.Object());
        ASSERT_NE(tile, nullptr);
        EXPECT_FLOAT_EQ(tile->Opacity(), 0.0f) << y;
    }

    PuzzleEntry puzzle;
    AppendArtText("AAAA AAAA", puzzle.art);
    auto* icon = new PuzzleIcon(*environment_, 100, 100, puzzle, true, {});
    root_->AttachChild(icon);
    Updates(120);
    EXPECT_TRUE(host_->unknownImages.empty()) << *host_->unknownImages.begin();
    EXPECT_TRUE(host_->unknownSounds.empty()) << *host_->unknownSounds.begin();
    // Asks for the image directly, which shows that it is registered and readable. The empty sets
    // above would also pass if no script had requested it.
    EXPECT_NE(host_->FindImage("Sparkle"), nullptr);
}

} // namespace
} // namespace glimmora
