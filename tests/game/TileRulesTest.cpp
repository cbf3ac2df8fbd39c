/*
 * Drives the nonogram-like grid rules without a screen: a Board wires TileRules to a recording
 * view and two simple meters, and the tests press, drag and release in tile coordinates, then read
 * back what was recorded. No animation runs by itself here. Each start carries an id, and a test
 * makes the animation land by passing that id to OnAnimationFinished. Effects that wait for a
 * landing, such as a meter filling, a mistake mark showing or a hinted tile opening, therefore
 * appear after that call and not after the release. The later tests cover the hooks a subclass can
 * override and the sizing of clue cells.
 */
#include "game/rules/TileRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace glimmora {
namespace {

// Rows of '1' and '0' (row y is the y-th string) to a column-major solution.
SolutionGrid FromRows(const std::vector<std::string>& rows) {
    // The outer vector is x and the inner one is y, so the outer size comes from the first row's
    // length. There must be at least one row, and no row may be longer than the first; a shorter
    // one leaves its missing tiles at 0.
    SolutionGrid grid(rows[0].size(), std::vector<int32_t>(rows.size(), 0));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            grid[x][y] = rows[y][x] - '0';
        }
    }
    return grid;
}

// One shape serves all the recorded callbacks, so some of them store other values in tile and
// delay; see the notes on the vectors of RecordingView.
struct Started {
    int id;
    TilePos tile;
    std::string name;
    int delay;
};

class RecordingView : public TileRulesView {
public:
    void StartTileAnimation(int id, TilePos tile, const std::string& name, int delay) override {
        // The id is kept because handing it back to OnAnimationFinished is how a test makes this
        // animation end.
        tiles.push_back({id, tile, name, delay});
    }
    void StartRevealTrail(int id, TilePos tile, int delay, bool sparkling) override {
        revealTrails.push_back({id, tile, "revealed_tile", delay});
        // Pushed together with the trail, so sparkles[i] belongs to revealTrails[i].
        sparkles.push_back(sparkling);
    }
    void StartMistakeTrail(int id, TilePos tile, const std::string& name, int delay, int slot) override {
        // The delay argument is dropped here and the slot takes its field, because the tests check
        // which mark a trail aims at.
        mistakeTrails.push_back({id, tile, name, slot});
    }
    void StartHintTrail(int id, float, float, TilePos tile, int delay, bool) override {
        hintTrails.push_back({id, tile, "revealed_tile", delay});
    }
    void StartClueIntro(int id, int kind, int line, int clue) override {
        clueIntros.push_back(id);
        introOrder.push_back({id, {kind, line}, "", clue});
    }
    void OnClueIntrosEnded() override { ++introsEnded; }
    void OnGridEnded() override { ++ended; }
    // Counts the request without changing any tool. A test that wants the tool to change has to
    // call SetToolIsMark itself, as the screen would.
    void RequestNextTool() override { ++nextTool; }
    void ShowMistakeIntro() override { ++mistakeIntros; }

    std::vector<Started> tiles;
    std::vector<Started> revealTrails;
    std::vector<bool> sparkles;
    std::vector<Started> mistakeTrails; // delay holds the meter slot
    std::vector<Started> hintTrails;
    std::vector<int> clueIntros;
    std::vector<Started> introOrder; // tile holds (kind, line), delay the clue
    int introsEnded = 0;
    int ended = 0;
    int nextTool = 0;
    int mistakeIntros = 0;
};

class HintMeter : public HintFillTarget {
public:
    void AddFill(int n) override { fill += n; }
    int fill = 0;
};

// The shown count rises when the rules call AddMark, which happens as a mistake trail lands.
// Between a mistake and its landing this meter therefore lags behind Mistakes().
class MistakeMeter : public MistakeMarkTarget {
public:
    explicit MistakeMeter(int capacity) : capacity_(capacity) {}
    void AddMark() override { ++shown; }
    int ShownMarks() const override { return shown; }
    int Capacity() const override { return capacity_; }
    int shown = 0;

private:
    int capacity_;
};

// A grid wired like the play screen wires it, enabled, with tile size 1 (pixels are tiles).
struct Board {
    // The rules keep pointers to this Board's own members, so a Board has to stay where it was
    // built; a copy would have rules that still talk to the first one's view and meters.
    explicit Board(const std::vector<std::string>& rows, int maxMistakes = 3, int maxTrails = 2)
        : rules(FromRows(rows), maxMistakes, maxTrails), mistakeMeter(maxMistakes) {
        rules.SetView(&view);
        rules.SetHintMeter(&hintMeter);
        rules.SetMistakeMeter(&mistakeMeter);
        rules.SetToggleModeOption(&toggleMode);
        rules.SetMadeMistakeFlag(&madeMistake);
        // New rules start disabled and ignore presses, so without this no test line would do
        // anything.
        rules.SetEnabled(true);
    }

    // One whole gesture. With a tile size of 1, the pixel positions passed on are the tile
    // coordinates. Code 1 is the left button and uses the current tool; -1 is the right button and
    // marks.
    void Line(int x0, int y0, int x1, int y1, int code = 1) {
        rules.OnPress(x0, y0, code);
        rules.OnPointerDragged(x1, y1);
        rules.OnRelease(x1, y1);
    }

    // Keeps the order in which animations were started, so comparing against it checks the
    // direction of a line as well as its tiles.
    std::vector<TilePos> TouchedTiles() const {
        std::vector<TilePos> touched;
        for (const Started& s : view.tiles) {
            touched.push_back(s.tile);
        }
        return touched;
    }

    // Writes clues as lengths with a star on the done ones: a done 2 followed by an open 1 gives
    // "2* 1", and a line without clues gives an empty string.
    std::string ClueText(const std::vector<ClueEntry>& clues) const {
        std::string text;
        for (const ClueEntry& c : clues) {
            text += (text.empty() ? "" : " ") + std::to_string(c.length) + (c.done ? "*" : "");
        }
        return text;
    }

    RecordingView view;
    TileRules rules;
    HintMeter hintMeter;
    MistakeMeter mistakeMeter;
    bool toggleMode = false;
    bool madeMistake = false;
};

// The filled tiles number 4 + 0 + 5 + 2 + 3 = 14, the starting value of Remaining() in the tests
// below. Row 1 is the one line without clues, and (2,0) is the hole used when a test needs a wrong
// reveal.
const std::vector<std::string> kFive = {
    "11011", //
    "00000", //
    "11111", //
    "10001", //
    "01110",
};

TEST(TileRules, CluesAreTheRunsOfEachLine) {
    Board b(kFive);
    EXPECT_EQ(b.rules.Size(), 5);
    EXPECT_EQ(b.rules.Remaining(), 14);
    // Column 0 reads 1, 0, 1, 1, 0 from top to bottom, which is a run of 1 and then a run of 2.
    EXPECT_EQ(b.ClueText(b.rules.ColumnClues(0)), "1 2");
    EXPECT_EQ(b.ClueText(b.rules.ColumnClues(2)), "1 1");
    EXPECT_EQ(b.ClueText(b.rules.RowClues(0)), "2 2");
    EXPECT_TRUE(b.rules.RowClues(1).empty());
    EXPECT_EQ(b.ClueText(b.rules.RowClues(4)), "3");
}

TEST(TileRules, ShortColumnsReadAsEmptyTiles) {
    // Each inner vector is a column, here of 3, 1 and 2 tiles. The size comes out as 3, and tiles
    // past a column's end count as empty: 3 + 1 + 1 = 5 filled tiles, and row 0 reads 1, 1, 0, a
    // single run.
    SolutionGrid ragged = {{1, 1, 1}, {1}, {0, 1}};
    TileRules rules(ragged, 3, 1);
    ASSERT_EQ(rules.Size(), 3);
    EXPECT_EQ(rules.SolutionAt(1, 2), 0);
    EXPECT_EQ(rules.Remaining(), 5);
    EXPECT_EQ(rules.RowClues(0).size(), 1u);
}

TEST(TileRules, InitHolesResolvesLinesWithoutClues) {
    Board b(kFive);
    b.rules.InitHoles();
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(b.rules.StateAt(x, 1), TileState::Resolved);
        EXPECT_EQ(b.rules.StateAt(x, 0), TileState::Untouched);
    }
    // Five starts for row 1 and none elsewhere, as every column of this grid has a clue.
    ASSERT_EQ(b.view.tiles.size(), 5u);
    EXPECT_EQ(b.view.tiles[0].name, "init_hole");
    EXPECT_EQ(b.rules.Remaining(), 14);
    EXPECT_EQ(b.rules.Mistakes(), 0);
    // Animations started by InitHoles are not waited for, unlike those a player's line starts.
    EXPECT_FALSE(b.rules.HasPendingTileAnimations());
}

TEST(TileRules, PressAndReleaseOnOneTileActsOnThatTile) {
    Board b(kFive);
    b.Line(3, 2, 3, 2);
    ASSERT_EQ(b.TouchedTiles(), (std::vector<TilePos>{{3, 2}}));
    EXPECT_EQ(b.view.tiles[0].name, "tile_solid");
    EXPECT_EQ(b.rules.Remaining(), 13);
    EXPECT_EQ(b.rules.Mode(), ActionMode::None);
}

// A line is straight along the longer of the two distances and keeps the press's other coordinate.
// From (4,4) to (1,2) the distances are 3 and 2, so it runs left along row 4 and the release's row
// is ignored. Equal distances, as from (0,0) to (3,3), go down the column.
TEST(TileRules, DragPicksTheLongerLegAndTiesGoVertical) {
    struct Case {
        TilePos press;
        TilePos release;
        std::vector<TilePos> line;
    };
    const Case cases[] = {
        {{0, 0}, {3, 3}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {{0, 0}, {3, 2}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{4, 4}, {1, 2}, {{4, 4}, {3, 4}, {2, 4}, {1, 4}}},
        {{2, 4}, {1, 0}, {{2, 4}, {2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        // Beyond the edges the line is clamped to the last row or column.
        {{1, 2}, {1, 40}, {{1, 2}, {1, 3}, {1, 4}}},
        {{2, 2}, {-30, 2}, {{2, 2}, {1, 2}, {0, 2}}},
        {{0, 3}, {99, 4}, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
    };
    for (const Case& c : cases) {
        // Marking filled tiles makes each one a mistake, up to five on a line here. A limit of 99
        // keeps the mistake limit from interfering.
        Board b(std::vector<std::string>(5, "11111"), 99);
        b.Line(c.press.x, c.press.y, c.release.x, c.release.y, -1);
        EXPECT_EQ(b.TouchedTiles(), c.line)
            << c.press.x << "," << c.press.y << " to " << c.release.x << "," << c.release.y;
    }
}

TEST(TileRules, ReleaseSkipsResolvedTilesAndDelaysOnlyTheOthers) {
    Board b(std::vector<std::string>(5, "11111"));
    b.Line(2, 0, 2, 0);
    // Clears the tile starts of the set-up press but not its reveal trail, which is why the last
    // check reads the back of revealTrails.
    b.view.tiles.clear();
    b.Line(0, 0, 4, 0);
    ASSERT_EQ(b.TouchedTiles(), (std::vector<TilePos>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
    // The delay grows by 11 for each tile acted on, not for each tile crossed. Tile (2,0) is
    // already resolved and uses no step, so (3,0) gets 22 rather than 33.
    EXPECT_EQ(b.view.tiles[1].delay, 11);
    EXPECT_EQ(b.view.tiles[2].delay, 22);
    EXPECT_EQ(b.view.tiles[3].delay, 33);
    EXPECT_EQ(b.view.revealTrails.back().delay, 33);
}

TEST(TileRules, MarkingAFilledTileIsAMistakeThatStillCountsTheTile) {
    Board b(kFive);
    b.Line(0, 0, 0, 0, -1);
    EXPECT_EQ(b.view.tiles[0].name, "tile_invalid_solid");
    EXPECT_EQ(b.rules.Mistakes(), 1);
    // The wrong tool still resolves the tile, so the count of filled tiles left drops from 14 to
    // 13. Otherwise a puzzle with such a mistake could never be completed.
    EXPECT_EQ(b.rules.Remaining(), 13);
    ASSERT_EQ(b.view.mistakeTrails.size(), 1u);
    EXPECT_EQ(b.view.mistakeTrails[0].name, "incorrectly_revealed_tile");
    EXPECT_EQ(b.view.mistakeTrails[0].delay, 0); // aimed at mark slot 0
    EXPECT_TRUE(b.view.revealTrails.empty());
    // The first mistake ever shows the notice once.
    EXPECT_EQ(b.view.mistakeIntros, 1);
    // The rules set this through the pointer given to SetMadeMistakeFlag. It belongs to the caller
    // and so can outlive a single grid.
    EXPECT_TRUE(b.madeMistake);
    b.Line(1, 0, 1, 0, -1);
    EXPECT_EQ(b.view.mistakeIntros, 1);
    // No trail has landed yet, so the meter still shows 0 marks. The slot follows the mistakes
    // made, which keeps two trails in flight from aiming at the same mark.
    EXPECT_EQ(b.view.mistakeTrails[1].delay, 1); // slot 1
}

TEST(TileRules, RevealingAHoleIsAMistakeAndLeavesRemaining) {
    Board b(kFive);
    b.Line(2, 0, 2, 0);
    EXPECT_EQ(b.view.tiles[0].name, "tile_invalid_hole");
    EXPECT_EQ(b.view.mistakeTrails[0].name, "incorrectly_revealed_hole");
    EXPECT_EQ(b.rules.Mistakes(), 1);
    // A hole was never part of the filled count, so a wrong reveal costs a mistake and leaves 14.
    EXPECT_EQ(b.rules.Remaining(), 14);
    // Marking an empty tile is quiet.
    b.Line(0, 1, 0, 1, 0);
    EXPECT_EQ(b.view.tiles[1].name, "tile_hole");
    EXPECT_EQ(b.rules.Mistakes(), 1);
}

// The filled tiles are (0,0) and (1,1), with a limit of 2. The last move reaches both end
// conditions at once, and each one reports to the view, so whoever handles OnGridEnded has to cope
// with a second call.
TEST(TileRules, LastFilledTileMarkedWithTheLastMistakeEndsTwiceAndFails) {
    Board b({"10", "01"}, 2);
    b.Line(0, 1, 0, 1); // reveal a hole: mistake 1
    b.Line(0, 0, 0, 0); // reveal a filled tile
    EXPECT_EQ(b.view.ended, 0);
    b.Line(1, 1, 1, 1, -1); // mark the last filled tile: mistake 2 of 2 and remaining 0
    EXPECT_EQ(b.rules.Mistakes(), 2);
    EXPECT_EQ(b.rules.Remaining(), 0);
    EXPECT_EQ(b.view.ended, 2);
    EXPECT_FALSE(b.rules.IsEnabled());
    // Lost only once the mistake trail has landed and the meter shows its last mark.
    EXPECT_FALSE(b.rules.IsFailed());
    for (const Started& trail : b.view.mistakeTrails) {
        // Each landing adds one mark. Failure is judged by the marks shown against the meter's
        // capacity, not by Mistakes(), which reached 2 before either trail landed.
        b.rules.OnAnimationFinished(trail.id);
    }
    EXPECT_EQ(b.mistakeMeter.shown, 2);
    EXPECT_TRUE(b.rules.IsFailed());
    // Emptying the meter after the loss shows that IsFailed does not go back to false.
    b.mistakeMeter.shown = 0;
    EXPECT_TRUE(b.rules.IsFailed()) << "the result is latched";
}

TEST(TileRules, NoMistakeMeterMeansNeverFailed) {
    Board b({"10", "01"}, 1);
    // The limit of 1 is reached and the mistake is counted, but without a meter there is no mark
    // to aim a trail at and no shown count to fail on.
    b.rules.SetMistakeMeter(nullptr);
    b.Line(1, 0, 1, 0);
    EXPECT_EQ(b.rules.Mistakes(), 1);
    EXPECT_TRUE(b.view.mistakeTrails.empty());
    EXPECT_FALSE(b.rules.IsFailed());
}

TEST(TileRules, PressesThatStartNothing) {
    struct Case {
        const char* what;
        int code;
        bool disabled;
        bool rightDisabled;
        bool atLimit;
        bool farEdge;
    };
    const Case cases[] = {
        {"grid disabled", 1, true, false, false, false},
        {"right button disabled", -1, false, true, false, false},
        {"mistake limit reached", 1, false, false, true, false},
        {"press on the far edge, outside every tile", 1, false, false, false, true},
    };
    for (const Case& c : cases) {
        Board b(kFive, c.atLimit ? 1 : 3);
        if (c.atLimit) {
            b.Line(2, 0, 2, 0); // the one allowed mistake
            b.view.tiles.clear();
        }
        // Comes after the set-up mistake on purpose. Reaching the limit disables the grid, and
        // this call enables it again for the limit case, so the refusal there comes from the limit
        // itself.
        b.rules.SetEnabled(!c.disabled);
        b.rules.SetRightButtonDisabled(c.rightDisabled);
        // Tiles cover 0 to 4, so 5 is the first position past them. A press there is refused,
        // whereas the end of a drag is clamped to the last tile.
        int at = c.farEdge ? 5 : 0;
        b.Line(at, 0, at, 0, c.code);
        EXPECT_TRUE(b.view.tiles.empty()) << c.what;
        EXPECT_EQ(b.rules.Mode(), ActionMode::None) << c.what;
    }
}

// The tool affects only the left button in these cases: code 1 reveals or marks by tool, while -1
// marks with either one.
TEST(TileRules, ButtonsChooseTheMode) {
    struct Case {
        int code;
        bool toolIsMark;
        ActionMode mode;
    };
    const Case cases[] = {
        {1, false, ActionMode::Reveal}, {1, true, ActionMode::Mark},  {0, false, ActionMode::Mark},
        {-1, false, ActionMode::Mark},  {-1, true, ActionMode::Mark},
    };
    for (const Case& c : cases) {
        Board b(kFive);
        b.rules.SetToolIsMark(c.toolIsMark);
        b.rules.OnPress(1, 1, c.code);
        // Read while the button is still down, because a release sets the mode back to None.
        EXPECT_EQ(b.rules.Mode(), c.mode) << c.code << " " << c.toolIsMark;
    }
}

TEST(TileRules, SecondButtonDuringADragCancelsIt) {
    Board b(kFive);
    b.rules.OnPress(0, 0, 1);
    // The second press ends the drag without applying it. The release that follows finds no mode
    // and must leave the whole column untouched.
    b.rules.OnPress(0, 0, -1);
    EXPECT_EQ(b.rules.Mode(), ActionMode::None);
    b.rules.OnRelease(0, 3);
    EXPECT_TRUE(b.view.tiles.empty());
}

TEST(TileRules, ToggleModeRightPressSwitchesToolAndResolvesNothing) {
    Board b(kFive);
    b.toggleMode = true;
    b.Line(0, 0, 0, 4, -1);
    // The right press asks the view for the next tool once and starts no mode, so dragging down
    // five tiles changes nothing.
    EXPECT_EQ(b.view.nextTool, 1);
    EXPECT_TRUE(b.view.tiles.empty());
    // The left button then uses whatever tool the screen chose.
    b.rules.SetToolIsMark(true);
    b.Line(0, 1, 0, 1, 1);
    EXPECT_EQ(b.view.tiles.back().name, "tile_hole");
}

TEST(TileRules, LineWithAllFilledTilesResolvedHasAllCluesDone) {
    Board b({"10101", "00000", "00000", "00000", "00000"});
    b.Line(0, 0, 0, 0);
    b.Line(2, 0, 2, 0);
    EXPECT_EQ(b.ClueText(b.rules.RowClues(0)), "1 1 1");
    b.Line(4, 0, 4, 0);
    // Once each filled tile of the line is resolved, all its clues are done, even though the holes
    // between them are still untouched.
    EXPECT_EQ(b.ClueText(b.rules.RowClues(0)), "1* 1* 1*");
    EXPECT_EQ(b.rules.StateAt(1, 0), TileState::Untouched);
}

// Clues are matched from each end inwards, and the walk stops at the first untouched tile. A run
// counts as done when its closing tile is resolved or the grid's edge ends it. With tiles 1, 2 and
// 3 resolved, the walk from the front stops at tile 0 and leaves the 2 open, while the walk from
// the back passes tile 3, meets the resolved hole at 2 and finishes the 1.
TEST(TileRules, CluesGreyFromEachEndAsFarAsResolvedWithoutAGap) {
    // Row 0 is filled, filled, empty, filled: clues 2 and 1.
    struct Case {
        std::vector<int> resolved; // tiles of row 0, in order
        const char* clues;
    };
    const Case cases[] = {
        {{0, 1}, "2 1"},      // the run's end is not known yet
        {{0, 1, 2}, "2* 1"},  // closed by the resolved empty tile
        {{3}, "2 1"},         // tile 2 might still extend the run
        {{2, 3}, "2 1*"},     // closed from the back
        {{0, 1, 3}, "2* 1*"}, // every filled tile resolved
        {{1, 2, 3}, "2 1*"},  // tile 0 open: the front run is not known
    };
    for (const Case& c : cases) {
        Board b({"1101", "0000", "0000", "0000"});
        for (int x : c.resolved) {
            // Uses the right tool for each tile, so no case makes a mistake and runs into the
            // limit.
            b.Line(x, 0, x, 0, b.rules.SolutionAt(x, 0) != 0 ? 1 : -1);
        }
        EXPECT_EQ(b.ClueText(b.rules.RowClues(0)), c.clues) << c.resolved.size();
    }
}

TEST(TileRules, ColumnCluesGreyFromTheBottom) {
    Board b({"10000", "10000", "00000", "10000", "10000"}, 9);
    // Dragging upwards makes two mistakes, within the limit of 9. The hole at (0,2) closes the
    // bottom run of 2, while the untouched tile above it leaves the upper run open.
    b.Line(0, 4, 0, 2, -1); // marks (0,4), (0,3) wrong, (0,2) right
    EXPECT_EQ(b.ClueText(b.rules.ColumnClues(0)), "2 2*");
}

TEST(TileRules, HintRevealsRandomUntouchedFilledTilesWhenTrailsLand) {
    Board b(kFive);
    // A fixed seed makes the picks repeatable. The checks do not depend on which tiles are chosen.
    b.rules.SeedRandom(7);
    b.Line(0, 0, 1, 0);
    b.rules.RevealHint(100, 200, 4);
    ASSERT_EQ(b.view.hintTrails.size(), 4u);
    std::set<std::pair<int, int>> picked;
    for (size_t k = 0; k < b.view.hintTrails.size(); ++k) {
        TilePos t = b.view.hintTrails[k].tile;
        // A picked tile stays Untouched until its trail lands, so its state cannot tell that it is
        // taken. The value 3 in the solution does that, and it is still nonzero, so the tile still
        // counts as filled.
        EXPECT_EQ(b.rules.SolutionAt(t.x, t.y), 3) << "a picked tile is flagged";
        EXPECT_EQ(b.rules.StateAt(t.x, t.y), TileState::Untouched);
        EXPECT_EQ(b.view.hintTrails[k].delay, static_cast<int>(11 * k));
        picked.insert({t.x, t.y});
    }
    EXPECT_EQ(picked.size(), 4u);
    EXPECT_EQ(picked.count({0, 0}), 0u);

    int revealTrailsBefore = static_cast<int>(b.view.revealTrails.size());
    for (const Started& trail : b.view.hintTrails) {
        b.rules.OnAnimationFinished(trail.id);
    }
    // The player's line resolved 2 and the four landed hints 4 more, leaving 8.
    EXPECT_EQ(b.rules.Remaining(), 14 - 2 - 4);
    EXPECT_EQ(b.view.tiles.back().name, "tile_solid");
    EXPECT_EQ(static_cast<int>(b.view.revealTrails.size()), revealTrailsBefore)
        << "hinted tiles feed no bulb";
    EXPECT_EQ(b.rules.Mode(), ActionMode::None);
}

TEST(TileRules, HintsNeverPickATileTwiceAndStopAtWhatIsLeft) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Board b(kFive);
        b.rules.SeedRandom(seed);
        // Three requests for 6 make 18, but only 14 filled tiles exist. The calls get 6, 6 and the
        // last 2, and they must not overlap although no trail has landed in between.
        b.rules.RevealHint(0, 0, 6);
        b.rules.RevealHint(0, 0, 6); // before the first trails land
        b.rules.RevealHint(0, 0, 6);
        std::set<std::pair<int, int>> picked;
        for (const Started& trail : b.view.hintTrails) {
            EXPECT_TRUE(picked.insert({trail.tile.x, trail.tile.y}).second) << "seed " << seed;
        }
        EXPECT_EQ(picked.size(), 14u);
        for (const Started& trail : b.view.hintTrails) {
            b.rules.OnAnimationFinished(trail.id);
        }
        EXPECT_EQ(b.rules.Remaining(), 0);
        // The fourteenth landing finishes the puzzle and reports it once.
        EXPECT_EQ(b.view.ended, 1);
        EXPECT_EQ(b.rules.Mistakes(), 0);
    }
}

TEST(TileRules, HintTrailOnATileThePlayerResolvedIsSkipped) {
    Board b({"10", "00"});
    b.rules.RevealHint(0, 0, 1);
    ASSERT_EQ(b.view.hintTrails.size(), 1u);
    // The player opens the only filled tile while the hint trail is still flying towards it, which
    // ends the puzzle.
    b.Line(0, 0, 0, 0);
    EXPECT_EQ(b.view.ended, 1);
    size_t tiles = b.view.tiles.size();
    // The late landing must not resolve the tile again. Doing so would start a second animation,
    // lower Remaining() below 0 or end the puzzle twice.
    b.rules.OnAnimationFinished(b.view.hintTrails[0].id);
    EXPECT_EQ(b.view.tiles.size(), tiles);
    EXPECT_EQ(b.rules.Remaining(), 0);
    EXPECT_EQ(b.view.ended, 1);
}

TEST(TileRules, RevealTrailsFillTheMeterAndSparkleUpToTheLimit) {
    Board b(std::vector<std::string>(4, "1111"), 3, 2);
    b.Line(0, 0, 3, 0);
    // The limit of 2 restricts sparkling, not flying: all four tiles send a trail, and the last
    // two go without sparkles.
    EXPECT_EQ(b.view.sparkles, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(b.rules.SparklingTrails(), 2);
    b.rules.OnAnimationFinished(b.view.revealTrails[0].id);
    EXPECT_EQ(b.hintMeter.fill, 1);
    // A landing gives its sparkle place back, so the next reveal sparkles again.
    EXPECT_EQ(b.rules.SparklingTrails(), 1);
    b.Line(0, 1, 0, 1);
    EXPECT_TRUE(b.view.sparkles.back());
    // Without a hint meter no trails fly.
    b.rules.SetHintMeter(nullptr);
    size_t trails = b.view.revealTrails.size();
    b.Line(0, 2, 0, 2);
    EXPECT_EQ(b.view.revealTrails.size(), trails);
}

TEST(TileRules, ClueIntrosEnableTheGridWhenTheLastEnds) {
    // Built without a Board, which would enable the rules and hide that they start disabled.
    TileRules rules(FromRows({"10", "11"}), 3, 1);
    RecordingView view;
    rules.SetView(&view);
    EXPECT_FALSE(rules.IsEnabled());
    rules.SetEnabled(true); // the screen may have enabled it: the intros come first
    rules.StartClueIntros();
    EXPECT_FALSE(rules.IsEnabled());
    // One intro per clue: columns 0 and 1 have one each, and so do rows 0 and 1. In the order
    // below, the first number is 0 for a column and 1 for a row.
    ASSERT_EQ(view.clueIntros.size(), 4u); // columns 2, 1 and rows 1, 2
    // Line by line, each column's clues before its row's.
    std::vector<TilePos> order;
    for (const Started& s : view.introOrder) {
        order.push_back(s.tile);
    }
    EXPECT_EQ(order, (std::vector<TilePos>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Lands all but the last intro. Writing k + 1 on the left avoids subtracting from an unsigned
    // size.
    for (size_t k = 0; k + 1 < view.clueIntros.size(); ++k) {
        rules.OnAnimationFinished(view.clueIntros[k]);
    }
    EXPECT_FALSE(rules.IsEnabled());
    rules.OnAnimationFinished(view.clueIntros.back());
    EXPECT_TRUE(rules.IsEnabled());
    EXPECT_EQ(view.introsEnded, 1);
}

TEST(TileRules, PendingTileAnimationsEmptyAsTheyFinish) {
    Board b(kFive);
    b.Line(0, 0, 1, 0);
    EXPECT_TRUE(b.rules.HasPendingTileAnimations());
    for (const Started& s : b.view.tiles) {
        b.rules.OnAnimationFinished(s.id);
    }
    // The two reveal trails of this line have not landed, and they are not counted: only tile
    // animations are pending here.
    EXPECT_FALSE(b.rules.HasPendingTileAnimations());
}

// The image is -1 while the pointer is outside, 0 for revealing and 1 for marking. A running mode
// decides it first, so a right press shows 1 even with the reveal tool, and the release returns it
// to the tool's image.
TEST(TileRules, CursorFollowsTheModeAndTool) {
    Board b(kFive);
    EXPECT_EQ(b.rules.CursorImage(), -1);
    b.rules.OnPointerEntered();
    EXPECT_EQ(b.rules.CursorImage(), 0);
    b.rules.OnPress(0, 0, -1);
    EXPECT_EQ(b.rules.CursorImage(), 1);
    b.rules.OnRelease(0, 0);
    EXPECT_EQ(b.rules.CursorImage(), 0);
    b.rules.SetToolIsMark(true);
    EXPECT_EQ(b.rules.CursorImage(), 1);
    b.rules.OnPointerLeft();
    EXPECT_EQ(b.rules.CursorImage(), -1);
}

// A tutorial-like grid: only one tile may be acted on, and the hooks are recorded.
class OneTileRules : public TileRules {
public:
    using TileRules::TileRules;
    // Asking the base class as well means this override can only refuse more tiles, never allow
    // one the rules would refuse.
    bool CanAct(int x, int y, int tool) override { return x == 1 && y == 2 && TileRules::CanAct(x, y, tool); }
    void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) override {
        lines.push_back({x0, y0, x1, y1, dx, dy});
    }
    void AfterRelease() override { ++afterRelease; }

    std::vector<std::vector<int>> lines;
    int afterRelease = 0;
};

TEST(TileRules, TutorialHooksNarrowAndObserveTheLine) {
    OneTileRules rules(FromRows(std::vector<std::string>(4, "1111")), 3, 1);
    RecordingView view;
    // Only a view is set, so this also runs the rules without meters, a toggle option or a mistake
    // flag.
    rules.SetView(&view);
    rules.SetEnabled(true);
    rules.OnPress(1, 0, 1);
    rules.OnRelease(1, 3);
    ASSERT_EQ(rules.lines.size(), 1u);
    // The hook gets the whole line from (1,0) to (1,3) and its step (0,1), although three of the
    // four tiles were refused.
    EXPECT_EQ(rules.lines[0], (std::vector<int>{1, 0, 1, 3, 0, 1}));
    EXPECT_EQ(rules.afterRelease, 1);
    ASSERT_EQ(view.tiles.size(), 1u);
    EXPECT_EQ(view.tiles[0].tile, (TilePos{1, 2}));
    // Refused tiles use up no delay step: (1,2) is the third tile crossed and still starts at 0.
    EXPECT_EQ(view.tiles[0].delay, 0);
    // A press that starts no mode applies nothing and calls no hook.
    rules.SetEnabled(false);
    rules.OnPress(1, 2, 1);
    rules.OnRelease(1, 2);
    EXPECT_EQ(rules.afterRelease, 1);
}

TEST(ComputeClueCell, FitsTheCluesBesideTheTiles) {
    struct Case {
        int size, tile, maxCount, offsetX, offsetY;
        int width, height;
    };
    const Case cases[] = {
        {10, 30, 8, 100, 60, 20, 12},  // five clues at most
        {15, 24, 6, 240, 300, 24, 24}, // capped by the tile size
        {15, 24, 6, 120, 60, 20, 10},  // capped by "max_number_count"
        {7, 30, 8, 100, 100, 25, 25},  // ceil(7 / 2) = 4
        {10, 30, 0, 100, 60, 30, 30},  // no constant: one cell, no division by zero
    };
    for (const Case& c : cases) {
        // The number of cells is the smaller of the given maximum and half the size rounded up,
        // since runs need a gap between them. For size 10 and maximum 8 that is 5, giving 100 / 5
        // = 20 by 60 / 5 = 12. For size 15 and maximum 6, 240 / 6 = 40 is cut to the tile size,
        // 24.
        ClueCell cell = ComputeClueCell(c.size, c.tile, c.maxCount, c.offsetX, c.offsetY);
        EXPECT_EQ(cell.width, c.width) << c.size;
        EXPECT_EQ(cell.height, c.height) << c.size;
    }
}

TEST(TileRules, MissingRulesEntryMeansTheFirstMistakeEnds) {
    // With a limit of 0, presses are allowed until the first mistake, so it plays like a limit of
    // 1.
    Board b(kFive, 0);
    b.Line(0, 0, 1, 0);
    EXPECT_EQ(b.rules.Remaining(), 12) << "a limit of 0 still lets the puzzle be played";
    b.Line(2, 0, 2, 0);
    EXPECT_EQ(b.rules.Mistakes(), 1);
    EXPECT_EQ(b.view.ended, 1);
    b.rules.OnAnimationFinished(b.view.mistakeTrails[0].id);
    EXPECT_TRUE(b.rules.IsFailed());
    // Enabling the grid again does not lift the limit. Tile (3,0) is filled, and a working press
    // would have brought Remaining() to 11.
    b.rules.SetEnabled(true);
    b.Line(3, 0, 3, 0);
    EXPECT_EQ(b.rules.Remaining(), 12) << "no press after the limit";
}

} // namespace
} // namespace glimmora
