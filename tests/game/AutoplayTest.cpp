// The autoplay: its reasoning on every shipped puzzle, the order in which it plays the catalogue,
// and the game played by it end to end in driver mode.
#include "support/ShippedCatalogue.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include "data/ErrorReporter.h"
#include "game/autoplay/GridPlanner.h"
#include "game/autoplay/PlayOrder.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/PlayerState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using glimmora::Cell;
using glimmora::GridPlanner;
using glimmora::GridStroke;
using glimmora::PuzzleRef;
using glimmora::TilePos;

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        ReadShippedCatalogue(catalogue_, &errors_);
        std::filesystem::current_path(previous);
    }

    std::vector<PuzzleRef> AllPuzzles() {
        std::vector<PuzzleRef> puzzles;
        for (int mode = 0; mode < glimmora::kModeCount; ++mode) {
            for (int set = 0; set < catalogue_.SetCount(glimmora::kGameKey, mode); ++set) {
                for (int puzzle = 0; puzzle < catalogue_.PuzzleCount(glimmora::kGameKey, mode, set);
                     ++puzzle) {
                    puzzles.push_back({glimmora::kGameKey, mode, set, puzzle});
                }
            }
        }
        return puzzles;
    }

    zintra::ErrorList errors_;
    glimmora::Catalogue catalogue_;
};

// A grid that answers strokes as the game's rules do, for the planner alone: the tool reaches
// every untouched tile of the line and the tile then shows what it is.
struct SimulatedGrid {
    int size = 0;
    std::vector<bool> filled; // row-major
    std::vector<Cell> shown;
    int wrongDigs = 0;
    int wrongMarks = 0;

    void Apply(const GridStroke& stroke) {
        ASSERT_TRUE(stroke.from.x == stroke.to.x || stroke.from.y == stroke.to.y) << "strokes are straight";
        int dx = stroke.to.x > stroke.from.x ? 1 : (stroke.to.x < stroke.from.x ? -1 : 0);
        int dy = stroke.to.y > stroke.from.y ? 1 : (stroke.to.y < stroke.from.y ? -1 : 0);
        for (TilePos at = stroke.from;; at = {at.x + dx, at.y + dy}) {
            int i = at.y * size + at.x;
            if (shown[i] == Cell::Unknown) {
                wrongDigs += !stroke.mark && !filled[i] ? 1 : 0;
                wrongMarks += stroke.mark && filled[i] ? 1 : 0;
                shown[i] = filled[i] ? Cell::Filled : Cell::Empty;
            }
            if (at == stroke.to) {
                break;
            }
        }
    }
    int FilledLeft() const {
        int left = 0;
        for (size_t i = 0; i < filled.size(); ++i) {
            left += filled[i] && shown[i] == Cell::Unknown ? 1 : 0;
        }
        return left;
    }
};

GridPlanner PlannerFor(const glimmora::Mask& mask, int size) {
    std::vector<glimmora::Clue> rows;
    std::vector<glimmora::Clue> columns;
    for (int i = 0; i < size; ++i) {
        std::vector<bool> row(size);
        std::vector<bool> column(size);
        for (int j = 0; j < size; ++j) {
            row[j] = mask[i * size + j];
            column[j] = mask[j * size + i];
        }
        rows.push_back(glimmora::ClueOfLine(row));
        columns.push_back(glimmora::ClueOfLine(column));
    }
    return GridPlanner(rows, columns);
}

TEST_F(AutoplayTest, ThePlannerSolvesEveryShippedPuzzleWithoutAWrongTile) {
    std::vector<PuzzleRef> puzzles = AllPuzzles();
    ASSERT_TRUE(errors_.messages.empty()) << errors_.messages.front();
    ASSERT_EQ(puzzles.size(), 134u);
    for (const PuzzleRef& ref : puzzles) {
        SCOPED_TRACE(std::to_string(ref.mode) + "," + std::to_string(ref.set) + "," +
                     std::to_string(ref.puzzle));
        const glimmora::PuzzleEntry& puzzle = catalogue_.Puzzle(ref);
        SimulatedGrid grid;
        grid.size = puzzle.Size();
        grid.filled.resize(static_cast<size_t>(grid.size) * grid.size);
        for (int y = 0; y < grid.size; ++y) {
            for (int x = 0; x < grid.size; ++x) {
                grid.filled[y * grid.size + x] = puzzle.solution[x][y] != 0;
            }
        }
        grid.shown.assign(grid.filled.size(), Cell::Unknown);
        GridPlanner planner = PlannerFor(grid.filled, grid.size);
        int lines = 0;
        for (;; ++lines) {
            planner.See(grid.shown);
            // Where a deliberate mistake would dig is always an empty tile.
            if (std::optional<TilePos> slip = planner.KnownEmptyTile(static_cast<uint32_t>(lines))) {
                EXPECT_FALSE(grid.filled[slip->y * grid.size + slip->x]);
                EXPECT_EQ(grid.shown[slip->y * grid.size + slip->x], Cell::Unknown);
            }
            std::vector<GridStroke> strokes = planner.NextLine(lines % 2 == 0);
            if (strokes.empty()) {
                break;
            }
            for (const GridStroke& stroke : strokes) {
                grid.Apply(stroke);
            }
        }
        EXPECT_EQ(grid.FilledLeft(), 0) << "stuck after " << lines << " lines";
        EXPECT_EQ(grid.wrongDigs, 0);
        EXPECT_EQ(grid.wrongMarks, 0);
        EXPECT_FALSE(planner.Confused());
    }
}

TEST(GridPlanner, WaitsForTheGridWhereLineReasoningIsStuck) {
    // Two filled tiles on a diagonal: every line reads "1", so reasoning alone cannot tell which
    // diagonal it is until a tile is shown (as a hint shows it).
    GridPlanner planner({{1}, {1}}, {{1}, {1}});
    planner.See(std::vector<Cell>(4, Cell::Unknown));
    EXPECT_TRUE(planner.NextLine(true).empty());
    EXPECT_EQ(planner.PendingDigs(), 0);
    EXPECT_FALSE(planner.KnownEmptyTile(0));

    planner.See({Cell::Filled, Cell::Unknown, Cell::Unknown, Cell::Unknown});
    std::vector<GridStroke> strokes = planner.NextLine(true);
    ASSERT_FALSE(strokes.empty());
    std::vector<GridStroke> digs;
    for (const GridStroke& stroke : strokes) {
        if (!stroke.mark) {
            digs.push_back(stroke);
        }
    }
    EXPECT_EQ(digs, (std::vector<GridStroke>{{false, {1, 1}, {1, 1}}}));
    EXPECT_TRUE(planner.KnownEmptyTile(0).has_value());
}

TEST(GridPlanner, StrokesCoverARunFromItsFirstUntouchedTileToItsLast) {
    // The top row reads "3 1" over five tiles: ###.# with its second tile already dug. The long
    // run is one stroke over its untouched ends, the short run another, and the marks go over
    // the one empty tile. The other rows are empty.
    GridPlanner planner({{3, 1}, {}, {}, {}, {}}, {{1}, {1}, {1}, {}, {1}});
    std::vector<Cell> shown(25, Cell::Unknown);
    shown[1] = Cell::Filled;
    planner.See(shown);
    EXPECT_EQ(
        planner.NextLine(true),
        (std::vector<GridStroke>{{false, {0, 0}, {2, 0}}, {false, {4, 0}, {4, 0}}, {true, {3, 0}, {3, 0}}}));
    // Without marks, and with the row done, nothing is left to dig anywhere.
    shown[0] = shown[2] = shown[4] = Cell::Filled;
    planner.See(shown);
    EXPECT_TRUE(planner.NextLine(false).empty());
    EXPECT_EQ(planner.PendingDigs(), 0);
}

TEST_F(AutoplayTest, ThePlayOrderTakesOpenBonusSetsFirstAndPlaysTheIntroductionSetItSkipped) {
    glimmora::PlayerState player(catalogue_);
    const int introCount = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, 0);
    auto completeSet = [&](int mode, int set) {
        for (glimmora::PuzzleProgress& puzzle : player.progress[mode][set].puzzles) {
            puzzle.completed = true;
        }
        player.progress[mode][set].unlock = static_cast<int>(player.progress[mode][set].puzzles.size());
    };
    glimmora::PlayOrder order;
    order.StartFrom(player); // a new player
    ASSERT_EQ(order.Next(catalogue_, player), (PuzzleRef{glimmora::kGameKey, 0, 0, 0}));

    // "No" to the tutorial marks the introduction set solved: the autoplay still plays it first.
    completeSet(glimmora::kStoryMode, 0);
    player.progress[glimmora::kStoryMode][1].unlock = 1;
    EXPECT_EQ(order.Next(catalogue_, player), (PuzzleRef{glimmora::kGameKey, 0, 0, 0}));
    for (int puzzle = 0; puzzle < introCount; ++puzzle) {
        order.MarkPlayed({glimmora::kGameKey, 0, 0, puzzle});
    }
    EXPECT_EQ(order.Next(catalogue_, player), (PuzzleRef{glimmora::kGameKey, 0, 1, 0}));

    // A puzzle the set has not opened yet waits; an open bonus set goes first.
    order.MarkPlayed({glimmora::kGameKey, 0, 1, 0});
    EXPECT_EQ(order.Next(catalogue_, player), std::nullopt);
    player.progress[glimmora::kStoryMode][1].unlock = 2;
    player.progress[glimmora::kBonusMode][0].unlock = 1;
    EXPECT_EQ(order.Next(catalogue_, player), (PuzzleRef{glimmora::kGameKey, 1, 0, 0}));

    // What the profile had completed before the autoplay first saw it counts as played.
    glimmora::PlayOrder resumed;
    resumed.StartFrom(player);
    resumed.StartFrom(glimmora::PlayerState(catalogue_)); // only the first look counts
    EXPECT_EQ(resumed.Next(catalogue_, player), (PuzzleRef{glimmora::kGameKey, 1, 0, 0}));
    EXPECT_EQ(resumed.Left(catalogue_), 134 - introCount);
}

// ---- End to end, in driver mode ----

class AutoplayRun : public AutoplayTest {
protected:
    // Runs the game by autoplay with an application-data folder of its own holding `profiles`
    // (none: a first start) and, when given, a driver script besides.
    ToolRun Run(const std::string& arguments, const std::string& profiles, const std::string& script = "") {
        std::filesystem::path home = folder_.Path() / "home";
        std::filesystem::create_directories(home);
        if (!profiles.empty()) {
            std::ofstream(home / "profiles.xml") << profiles;
        }
        std::ofstream(folder_.Path() / "script.txt") << script;
        return RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GLIMMORA_DATA_HOME='" +
                        home.string() + "' " + BuiltProgram("glimmora7") +
                        " -driver=" + (folder_.Path() / "script.txt").string() + " " + arguments + " 2>&1");
    }
    std::string SavedProfiles() {
        std::ifstream in(folder_.Path() / "home" / "profiles.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder_;
};

// The per-puzzle lines of a run, as "MODE SET PUZZLE".
std::vector<std::string> SolvedLines(const std::string& output) {
    std::vector<std::string> solved;
    std::regex line("autoplay: (story|bonus) set (\\d+) puzzle (\\d+) completed in [0-9.]+ s, \\d+ mistakes, "
                    "\\d+ hints\n");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
        solved.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    }
    return solved;
}

std::vector<std::string> Expected(const std::string& mode, int set, int count) {
    std::vector<std::string> lines;
    for (int puzzle = 0; puzzle < count; ++puzzle) {
        lines.push_back(mode + " " + std::to_string(set) + " " + std::to_string(puzzle));
    }
    return lines;
}

TEST_F(AutoplayRun, AFirstStartNamesAPlayerReadsTheLetterAndPlaysTheIntroductionSet) {
    // Name entry, the letter, "yes" to the tutorial, whose text boxes and requests it follows
    // through the first puzzles, then the rest of the introduction set.
    const int count = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, 0);
    ToolRun run = Run("-autoplay=" + std::to_string(count), "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(SolvedLines(run.output), Expected("story", 0, count)) << run.output;
    EXPECT_NE(run.output.find("autoplay: " + std::to_string(count) + " puzzles solved (" +
                              std::to_string(count) + " story, 0 bonus)"),
              std::string::npos)
        << run.output;
    std::string profiles = SavedProfiles();
    EXPECT_NE(profiles.find("<profile name=\"Autoplay\">"), std::string::npos) << profiles.substr(0, 300);
    EXPECT_NE(profiles.find("seen-tutorial=\"1\""), std::string::npos);
}

TEST_F(AutoplayRun, ACountrySetIsPlayedThroughToTheMapThatOpensTheNext) {
    const int introCount = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, 0);
    const int count = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, 1);
    // A player who has done the introduction set and has the first country open.
    std::string profiles = "<profiles selected=\"0\"><profile name=\"Tester\"><state show-numbers=\"1\" "
                           "seen-hint=\"1\" made-mistake=\"1\" seen-tutorial=\"1\"><game name=\"glimmora7\">"
                           "<game-state current-country=\"1\"/><mode><set unlock=\"" +
                           std::to_string(introCount) + "\" introduced=\"1\">";
    for (int puzzle = 0; puzzle < introCount; ++puzzle) {
        profiles += "<puzzle completed=\"1\" best-time=\"30\"/>";
    }
    profiles += "</set><set unlock=\"1\" introduced=\"1\"></set></mode><mode></mode></game></state></profile>"
                "</profiles>";
    ToolRun run = Run("-autoplay=" + std::to_string(count) + " -seed=7", profiles);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(SolvedLines(run.output), Expected("story", 1, count)) << run.output;
    EXPECT_NE(run.output.find("autoplay: stopped after " + std::to_string(count) + " puzzles as asked"),
              std::string::npos)
        << run.output;

    std::string saved = SavedProfiles();
    std::vector<std::string> sets;
    for (size_t at = saved.find("<set "); at != std::string::npos; at = saved.find("<set ", at + 1)) {
        sets.push_back(saved.substr(at, saved.find("</set>", at) - at));
    }
    ASSERT_GT(sets.size(), 2u) << saved;
    EXPECT_EQ(sets[1].find("completed=\"0\""), std::string::npos) << "every puzzle of the country is solved";
    EXPECT_NE(sets[2].find("unlock=\"1\""), std::string::npos) << "the next country is open";
}

TEST_F(AutoplayRun, APuzzleWhoseLastTileFallsWhileStrokesAreQueuedIsCounted) {
    // Mexico's second puzzle is solved before the hand has finished its strokes, and the level
    // end screen is up by the time it is idle again; unnoticed, the autoplay played it again and
    // again.
    const int mexico = 8;
    std::string profiles = "<profiles selected=\"0\"><profile name=\"Tester\"><state show-numbers=\"1\" "
                           "seen-hint=\"1\" made-mistake=\"1\" seen-tutorial=\"1\"><game name=\"glimmora7\">"
                           "<game-state current-country=\"" +
                           std::to_string(mexico) + "\"/><mode>";
    for (int set = 0; set <= mexico; ++set) {
        int count = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, set);
        int completed = set < mexico ? count : 1;
        profiles += "<set unlock=\"" + std::to_string(std::min(completed + 1, count)) + "\" introduced=\"1\">";
        for (int puzzle = 0; puzzle < completed; ++puzzle) {
            profiles += "<puzzle completed=\"1\" best-time=\"30\"/>";
        }
        profiles += "</set>";
    }
    profiles += "</mode><mode></mode></game></state></profile></profiles>";
    ToolRun run = Run("-autoplay=1 -seed=1 -ticks=6000", profiles);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(SolvedLines(run.output), std::vector<std::string>{"story 8 1"}) << run.output;
}

TEST_F(AutoplayRun, AScreenItCannotAnswerEndsTheRunNamingTheScreen) {
    // The script clicks Players at every update until the main menu shows it, before the autoplay
    // (which looks at a screen a few updates first) chooses Play: the autoplay has no answer for
    // the player selection and gives up after its patience of 60 s. The tick limit only ends a run
    // that went elsewhere.
    std::string script;
    for (int tick = 1; tick < 1200; ++tick) {
        script += std::to_string(tick) + " click Players\n";
    }
    std::string profiles = "<profiles selected=\"0\"><profile name=\"Tester\"><state/></profile></profiles>";
    ToolRun run = Run("-autoplay -ticks=9000", profiles, script);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("autoplay: error: PlayerSelectMenu kept the autoplay waiting for 60 s"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("autoplay: 0 puzzles solved"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("driver: ticks="), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" exit=1\n"), std::string::npos) << run.output;
}

TEST_F(AutoplayRun, TheScreenSaverPlaysRandomPuzzlesForAPlayerItNeverSaves) {
    // No title, no menus: the saver opens puzzles itself and the autoplay solves them; the
    // player's own profile stays as it was on disk.
    std::string profiles = "<profiles selected=\"0\"><profile name=\"Tester\"><state/></profile></profiles>";
    ToolRun run = Run("-screensaver -autoplay=2", profiles);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> solved = SolvedLines(run.output);
    EXPECT_EQ(solved.size(), 2u) << run.output;
    EXPECT_EQ(run.output.find("autoplay: error"), std::string::npos) << run.output;
    EXPECT_EQ(SavedProfiles(), profiles);
}

TEST_F(AutoplayRun, ABadPuzzleCountIsRefused) {
    ToolRun run = Run("-autoplay=many", "");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("-autoplay: expected a number of puzzles, got 'many'"), std::string::npos)
        << run.output;
}

} // namespace
