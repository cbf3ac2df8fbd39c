/*
 * Plays a 3 x 3 puzzle on TutorialGrid under short tutorial scripts and checks which moves the
 * script lets through. A test writes its scripts with Define, opens a puzzle with Start, moves
 * with Line and lets Ticks carry the script on. The script halts at do-tiles or ok until the
 * player has done what it waits for, so the messages it prints show how far it has come. Refused
 * moves open notices, which TestMenus keeps as dialogs and the fixture identifies by their text
 * keys.
 */
#include "game/play/TutorialGrid.h"

#include "controls/ButtonWidget.h"
#include "controls/HyperlinkWidget.h"
#include "game/play/TextboxPopup.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "menus/ConfirmMenu.h"
#include "menus/MenuEnvironment.h"
#include "support/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace glimmora {
namespace {

// Text keys come back as they are, so that a notice shows which key it was opened with.
class KeyHost : public zintra::test::ScriptHost {
public:
    using ScriptHost::ScriptHost;
    // Without this the notices would hold translated text, and Notices() could not be compared
    // with keys.
    std::string Localize(const std::string& key) const override { return key; }
};

// The application's side for menus: a dialog registry on the manager.
class TestMenus : public zintra::MenuEnvironment {
public:
    TestMenus(zintra::ExpressionHost& host, zintra::AnimationTable& table, zintra::WidgetManager& manager)
        : MenuEnvironment(host, table), manager_(manager) {}
    void AddDialog(zintra::Widget* widget) override {
        dialogs.insert(widget);
        manager_.AttachChild(widget);
    }
    bool RemoveDialog(zintra::Widget* widget) override {
        // A widget that is not registered, or was already removed, is reported with false and left
        // alone, so removing twice is harmless.
        if (dialogs.erase(widget) == 0) {
            return false;
        }
        // Set before the removal, because leaving the parent is the moment this setting takes
        // effect. The tests call ProcessPendingDeletes afterwards to carry out the deletes.
        widget->SetDeleteWhenRemoved(true);
        widget->RemoveFromParent();
        return true;
    }
    zintra::Widget* CreateMenuButton(float x, float y, const std::string& label) override {
        auto* button = new zintra::ButtonWidget(*this, x, y, "", label, true);
        button->Resize(60, 20);
        // Centres the 60 x 20 button on the given point.
        button->Move(x - 30, y - 10);
        return button;
    }
    void Print(const std::string& message) override { printed.push_back(message); }
    zintra::WidgetContainer* ScreenRoot() override { return &manager_; }

    // Returns a separate list, so a caller can close what it finds while RemoveDialog erases from
    // the set. The order follows pointer values and says nothing about which dialog opened first.
    template <typename T> std::vector<T*> Open() const {
        std::vector<T*> found;
        for (zintra::Widget* widget : dialogs) {
            if (auto* typed = dynamic_cast<T*>(widget)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    std::set<zintra::Widget*> dialogs;
    std::vector<std::string> printed;

private:
    zintra::WidgetManager& manager_;
};

// A 3 x 3 cross (the middle row and column filled) played on a tutorial grid of 40-pixel tiles
// inside a screen; the tutorial script is given by each test.
class TutorialFixture : public ::testing::Test {
protected:
    static constexpr int kTile = 40;

    TutorialFixture() {
        manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600});
        Catalogue::PuzzleModes& modes = catalogue.ResetPuzzles(kGameKey);
        modes[kStoryMode].resize(1);
        // Eight equal puzzles, so one Define can hold up to eight scripts, each played on the same
        // cross.
        for (int i = 0; i < 8; ++i) {
            AppendSolutionText("010 111 010", modes[kStoryMode][0].emplace_back().solution);
        }
        catalogue.SetGridRules(3, {60, 60, 4, 1, 2});
    }

    ~TutorialFixture() override {
        // The menus are closed and deleted here, while the manager, host and tables they refer to
        // still exist; the members go after this body has run.
        menus.CloseAllMenus();
        host.ProcessPendingDeletes();
    }

    // Loads the scripts of the tutorials: "tutorial_N" is the script of puzzle N - 1.
    void Define(const std::vector<std::string>& tutorials) {
        std::string definitions = "<animations><animation name=\"notice_menu\"/>";
        for (size_t i = 0; i < tutorials.size(); ++i) {
            // Script names count from 1 and puzzles from 0, so tutorials[0] becomes "tutorial_1"
            // and Start(0) plays it.
            definitions += "<animation name=\"tutorial_" + std::to_string(i + 1) + "\">" + tutorials[i] +
                           "</animation>";
        }
        TempFolder::Write("properties/animations.xml", definitions + "</animations>");
        zintra::AnimationStats stats(table, false);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(stats.LoadAll());
    }

    // Starts play of puzzle `puzzle` on a new tutorial grid in a new screen, closing the last.
    TutorialGrid& Start(int puzzle) {
        // Closes the last screen together with the grid attached to it, so a reference from an
        // earlier Start must not be used after this.
        menus.CloseAllMenus();
        host.ProcessPendingDeletes();
        screen = new zintra::Menu(menus, nullptr, false, false);
        zintra::Menu::Show(screen);
        grid = new TutorialGrid(menus, catalogue, {kGameKey, kStoryMode, 0, puzzle});
        grid->SetPlayer(nullptr);
        // The image lookup finds nothing, so the grid plays without pictures.
        grid->LoadImages([](const std::string&) -> zintra::ImageSurface* { return nullptr; }, "pc");
        grid->SetTileSize(kTile);
        grid->Move(100, 50);
        screen->AttachChild(grid);
        // Needs the grid to be in its screen already. The script runs at once up to its first
        // wait, which is why tests can read messages and requests without a tick.
        grid->OnPlayStarted();
        return *grid;
    }

    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            manager.TickFrame();
            manager.TickFractionFrame(1.0f);
            host.ProcessPendingDeletes();
        }
    }

    // A press, drag and release from one tile to another (tile coordinates from 0).
    void Line(int x0, int y0, int x1, int y1, int code = 1) {
        // Aims at the middle of a tile: tile 2 gives 2 * 40 + 20 = 100. Positions are relative to
        // the grid, so its place at (100, 50) is not added.
        grid->OnPress(x0 * kTile + kTile / 2, y0 * kTile + kTile / 2, code);
        grid->OnPointerDragged(x1 * kTile + kTile / 2, y1 * kTile + kTile / 2);
        grid->OnRelease(x1 * kTile + kTile / 2, y1 * kTile + kTile / 2, code);
    }

    // The text keys of the notices open now.
    std::vector<std::string> Notices() const {
        std::vector<std::string> keys;
        for (zintra::NoticeMenu* notice : menus.Open<zintra::NoticeMenu>()) {
            keys.push_back(notice->Variables()["title"].ToString());
        }
        return keys;
    }

    void CloseNotices() {
        for (zintra::NoticeMenu* notice : menus.Open<zintra::NoticeMenu>()) {
            notice->Close();
        }
        host.ProcessPendingDeletes();
    }

    // Hands over the messages and empties the list, so each call returns what was printed since
    // the one before.
    std::vector<std::string> Printed() { return std::exchange(menus.printed, {}); }

    TempFolder folder;
    zintra::AnimationTable table;
    // The order of these members matters: the script host refers to the table, the manager to the
    // host, and the menus to all three, so each must be built after what it uses and destroyed
    // before it.
    KeyHost scriptHost{table};
    zintra::test::FakeHost host;
    zintra::WidgetManager manager{host};
    TestMenus menus{scriptHost, table, manager};
    Catalogue catalogue;
    zintra::Menu* screen = nullptr;
    TutorialGrid* grid = nullptr;
};

// Scripts count tiles from 1 while RequestAt and the expected tables count from 0. A value of 1
// asks for a reveal, 2 for a mark and 0 for nothing. Spans may run backwards, as y1="3" to y2="1"
// does. Where two requests share a tile, four tiles are named but 3 are left, and the shared one
// ends as a mark. A span to x2="5" keeps only the two tiles inside the grid.
TEST_F(TutorialFixture, RequestsCoverTheirSpanOnceAndSkipTilesOutsideTheGrid) {
    struct Case {
        const char* commands;
        std::vector<std::vector<int>> expected; // [y][x]
        int left;
    };
    const std::vector<Case> cases = {
        // x2 and y2 default to x1 and y1: a row, a column, a single tile.
        {R"s(<reveal x1="1" y1="2" x2="3"/>)s", {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, 3},
        {R"s(<mark x1="3" y1="3" y2="1"/>)s", {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}}, 3},
        {R"s(<reveal x1="2" y1="1"/>)s", {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}, 1},
        // The same tile asked twice counts once and takes the later request.
        {R"s(<reveal x1="1" y1="2" x2="2"/><mark x1="2" y1="2" x2="3"/>)s", {{0, 0, 0}, {1, 2, 2}, {0, 0, 0}}, 3},
        // Tiles outside the grid are not asked for.
        {R"s(<reveal x1="2" y1="2" x2="5"/>)s", {{0, 0, 0}, {0, 1, 1}, {0, 0, 0}}, 2},
    };
    std::vector<std::string> scripts;
    for (const Case& c : cases) {
        scripts.push_back(std::string(c.commands) + "<do-tiles/>");
    }
    Define(scripts);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].commands);
        // Each case is a puzzle of its own, so no requests carry over from the one before.
        TutorialGrid& tutorial = Start(static_cast<int>(i));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(tutorial.RequestAt(x, y), cases[i].expected[y][x]) << x << "," << y;
            }
        }
        EXPECT_EQ(tutorial.RequestsLeft(), cases[i].left);
    }
}

TEST_F(TutorialFixture, OnlyRequestedTilesMayBeDoneWithTheirToolUntilTheScriptEnds) {
    Define({R"s(<print message="literal(start)"/>
               <reveal x1="2" y1="2"/><do-tiles/>
               <print message="literal(dug)"/>
               <reveal x1="1" y1="2" x2="3"/><mark x1="1" y1="1"/><do-tiles/>
               <print message="literal(done)"/>)s"});
    TutorialGrid& tutorial = Start(0);
    // The marks below use the right button, whose presses are ignored while it is disabled.
    tutorial.Rules().SetRightButtonDisabled(false);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"start"}));

    // An untouched tile that is not asked for, then the asked tile with the other tool.
    Line(0, 0, 0, 0);
    // The two refusals have different notices: one for a tile that was not asked for, one for an
    // asked tile with the wrong tool. Neither resolves the tile or uses up its request.
    EXPECT_EQ(Notices(), (std::vector<std::string>{"blank_tile_title"}));
    CloseNotices();
    EXPECT_EQ(tutorial.Rules().StateAt(0, 0), TileState::Untouched);
    Line(1, 1, 1, 1, -1);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"incorrect_tile_title"}));
    CloseNotices();
    EXPECT_EQ(tutorial.Rules().StateAt(1, 1), TileState::Untouched);
    EXPECT_EQ(tutorial.RequestsLeft(), 1);

    Line(1, 1, 1, 1);
    // Resolving the last asked tile does not move the script on by itself; it passes do-tiles on
    // the next tick.
    Ticks(1);
    EXPECT_EQ(tutorial.Rules().StateAt(1, 1), TileState::Resolved);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"dug"}));
    // The dug middle tile is not asked for again; a line over it passes.
    EXPECT_EQ(tutorial.RequestAt(1, 1), TutorialGrid::kNoRequest);
    // The second reveal names three tiles, but the middle one is already resolved. The two others
    // and the mark make 3.
    EXPECT_EQ(tutorial.RequestsLeft(), 3);
    // Crossing the resolved middle tile opens no notice, so a row can be drawn in one go.
    Line(0, 1, 2, 1);
    Line(0, 0, 0, 0, -1);
    Ticks(1);
    EXPECT_EQ(tutorial.RequestsLeft(), 0);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"done"}));
    EXPECT_TRUE(tutorial.ScriptFinished());

    // Afterwards every move counts as in any puzzle, the mistakes too.
    Line(2, 2, 2, 2);
    EXPECT_EQ(tutorial.Rules().StateAt(2, 2), TileState::Resolved);
    // Tile (2,2) is a hole, and revealing it is the first mistake counted. The two moves refused
    // earlier cost nothing.
    EXPECT_EQ(tutorial.Rules().Mistakes(), 1);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(TutorialFixture, AllAtOnceRefusesAShortLineWithoutANotice) {
    Define({R"s(<set reveal-mode="all"/><reveal x1="1" y1="2" x2="3"/><do-tiles/>)s"});
    TutorialGrid& tutorial = Start(0);
    // Covers two of the three asked tiles. In this mode such a line is refused as a whole, so even
    // the tiles it covers stay untouched and all 3 requests remain.
    Line(0, 1, 1, 1);
    EXPECT_EQ(tutorial.Rules().StateAt(0, 1), TileState::Untouched);
    EXPECT_EQ(tutorial.RequestsLeft(), 3);
    EXPECT_TRUE(Notices().empty());
    Line(0, 1, 2, 1);
    Ticks(1);
    EXPECT_EQ(tutorial.RequestsLeft(), 0);
    EXPECT_TRUE(tutorial.ScriptFinished());
}

TEST_F(TutorialFixture, FlashGroupsTakeTurnsOfAHundredUpdates) {
    Define({R"s(<reveal group="0" x1="1" y1="2"/><reveal group="1" x1="3" y1="2"/><do-tiles/>)s"});
    TutorialGrid& tutorial = Start(0);
    EXPECT_EQ(tutorial.FlashGroups(), 2);
    std::vector<int> seen;
    // Samples before each step of 50 updates. Group 0 is seen at 0 and 50, group 1 at 100 and 150,
    // and at 200 the turn goes back to group 0.
    for (int update = 0; update < 400; update += 50) {
        seen.push_back(tutorial.VisibleFlashGroup());
        Ticks(50);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}));
}

TEST_F(TutorialFixture, ATextBoxWaitsForItsOkAndClosesOnIt) {
    Define({R"s(<popup text="hello" x="10" y="20" width="200"/><print message="literal(shown)"/>
               <ok/><print message="literal(closed)"/>
               <add-link id="more" text="more" x="400" y="500" width="200" popup-text="help"/>)s"});
    TutorialGrid& tutorial = Start(0);
    // The popup command does not hold the script, so the message after it is already printed; the
    // ok command is what waits.
    EXPECT_EQ(Printed(), (std::vector<std::string>{"shown"}));
    TextboxPopup* popup = tutorial.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->X(), 10) << "placed where the text image would stand";
    ASSERT_NE(popup->OkButton(), nullptr);
    EXPECT_FALSE(popup->OkButton()->IsDisabled()) << "the script waits on its ok";
    EXPECT_FALSE(tutorial.ScriptFinished());
    EXPECT_FALSE(screen->IsSuspended()) << "the puzzle goes on under its text boxes";

    // Releases the button through the grid, which is the one that closes the box and lets the
    // script go on at the next tick.
    tutorial.ButtonReleased(popup->OkButton()->Id());
    Ticks(1);
    EXPECT_EQ(tutorial.Popup(), nullptr);
    EXPECT_TRUE(menus.Open<TextboxPopup>().empty());
    EXPECT_EQ(Printed(), (std::vector<std::string>{"closed"}));

    // The link stays after the script, and opens its notice.
    EXPECT_TRUE(tutorial.ScriptFinished());
    zintra::HyperlinkWidget* link = nullptr;
    // The link is not a direct child of the screen but sits one container deeper, so the search
    // goes down two levels.
    for (zintra::Widget* child : screen->Children()) {
        for (zintra::Widget* inner : child->Children()) {
            if (auto* found = dynamic_cast<zintra::HyperlinkWidget*>(inner)) {
                link = found;
            }
        }
    }
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Label(), "more");
    tutorial.ButtonReleased(link->Id());
    // The link's popup-text "help" becomes the title key "help_title".
    EXPECT_EQ(Notices(), (std::vector<std::string>{"help_title"}));
}

} // namespace
} // namespace glimmora
