// The game loop end to end: the game is started in driver mode straight into a puzzle
// ("-puzzle") and the screens that follow the puzzle are driven with the mouse.
#include "support/ShippedCatalogue.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/TableExpressionHost.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rect {
    float x = 0;
    float y = 0;
    int w = 0;
    int h = 0;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first widget of the class in a widget tree dump.
std::optional<Rect> FindWidget(const std::string& tree, const std::string& className) {
    std::regex line("\\{\"level\":\\d+,\"class\":\"" + className +
                    "\",\"name\":\"[^\"]*\",\"x\":([-0-9.e]+),\"y\":([-0-9.e]+),\"w\":(\\d+),\"h\":(\\d+)");
    std::smatch match;
    if (!std::regex_search(tree, match, line)) {
        return std::nullopt;
    }
    return Rect{std::stof(match[1]), std::stof(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

const std::string kNewTraveller =
    "<profiles selected=\"0\"><profile name=\"Tester\"><state show-numbers=\"1\" seen-hint=\"1\" "
    "made-mistake=\"1\"><game name=\"glimmora7\"><game-state current-country=\"1\"/><mode><set "
    "unlock=\"1\" introduced=\"1\"></set><set unlock=\"1\" introduced=\"1\"></set></mode><mode></mode>"
    "</game></state></profile></profiles>";

class PlayFlow : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        zintra::TableExpressionHost host;
        zintra::Constants::Load(host, &errors_);
        ReadShippedCatalogue(catalogue_, &errors_);
        std::filesystem::current_path(previous);
    }

    // Runs the game with its own application-data folder holding `profiles` (by default a player
    // who has opened the first puzzle of story set 1 and nothing more, and who has seen the hint
    // and mistake notices already; empty: no profiles file, a first start).
    ToolRun Run(const std::string& arguments, const std::string& script, int ticks,
                const std::string& profiles = kNewTraveller) {
        std::filesystem::path home = folder_.Path() / "home";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        if (!profiles.empty()) {
            std::ofstream(home / "profiles.xml") << profiles;
        }
        std::ofstream(folder_.Path() / "script.txt") << script;
        return RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GLIMMORA_DATA_HOME='" +
                        (folder_.Path() / "home").string() + "' " + BuiltProgram("glimmora7") + " " +
                        arguments + " -driver=" + (folder_.Path() / "script.txt").string() +
                        " -ticks=" + std::to_string(ticks) + " 2>&1");
    }

    // A player who has completed the first `completedSets` story sets (every puzzle, 30 seconds
    // each) and the first `solvedInNext` puzzles of the next, which is open up to the puzzle after
    // them, and who has the first bonus set open.
    std::string ProfileWithStory(int completedSets, int currentCountry, int solvedInNext = 0) {
        std::string text = "<profiles selected=\"0\"><profile name=\"Tester\"><state show-numbers=\"1\" "
                           "seen-hint=\"1\" made-mistake=\"1\"><game name=\"glimmora7\"><game-state "
                           "current-country=\"" +
                           std::to_string(currentCountry) + "\"/>";
        for (int mode : {glimmora::kStoryMode, glimmora::kBonusMode}) {
            text += "<mode>";
            int sets = catalogue_.SetCount(glimmora::kGameKey, mode);
            for (int set = 0; set < sets; ++set) {
                int count = catalogue_.PuzzleCount(glimmora::kGameKey, mode, set);
                bool story = mode == glimmora::kStoryMode;
                int solved = story && set < completedSets ? count : (story && set == completedSets ? solvedInNext : 0);
                bool open = set <= (story ? completedSets : 0);
                int unlock = open ? std::min(solved + 1, count) : 0;
                text += "<set unlock=\"" + std::to_string(unlock) + "\" introduced=\"" + (open ? "1" : "0") +
                        "\">";
                for (int puzzle = 0; puzzle < count; ++puzzle) {
                    text += puzzle < solved ? "<puzzle completed=\"1\" best-time=\"30\" without-hints=\"1\" "
                                              "without-mistakes=\"1\"/>"
                                            : "<puzzle completed=\"0\"/>";
                }
                text += "</set>";
            }
            text += "</mode>";
        }
        return text + "</game></state></profile></profiles>";
    }

    std::string Tree(const std::string& name) { return ReadFile(folder_.Path() / name); }
    std::string TreePath(const std::string& name) { return (folder_.Path() / name).string(); }

    // Where the play grid of the first puzzle of story set 1 lies once its clue numbers are in:
    // a short run that only dumps the tree. The grid is already enabled then.
    Rect PlayGrid() {
        ToolRun run = Run("-puzzle=0,1,0", "400 tree " + TreePath("grid.jsonl") + "\n", 405);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::string tree = Tree("grid.jsonl");
        EXPECT_TRUE(std::regex_search(tree, std::regex("\"class\":\"PlayTileGrid\".*\"disabled\":false")))
            << "the clue numbers are still coming in";
        std::optional<Rect> grid = FindWidget(tree, "PlayTileGrid");
        EXPECT_TRUE(grid) << tree;
        return grid.value_or(Rect{});
    }

    const glimmora::PuzzleEntry& FirstPuzzleOfSet1() {
        return catalogue_.Puzzle({glimmora::kGameKey, glimmora::kStoryMode, 1, 0});
    }

    TempFolder folder_;
    zintra::ErrorList errors_;
    glimmora::Catalogue catalogue_;
};

// Driver-script lines that drag with `button` from tile (x0, y) to tile (x1, y) of the grid,
// starting at `tick`; returns the tick after the drag.
int Drag(std::string& script, const Rect& grid, int size, int x0, int x1, int y, int tick,
         const std::string& button = "left") {
    int tile = grid.w / size;
    int px0 = static_cast<int>(grid.x) + x0 * tile + tile / 2;
    int px1 = static_cast<int>(grid.x) + x1 * tile + tile / 2;
    int py = static_cast<int>(grid.y) + y * tile + tile / 2;
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    script += std::to_string(tick) + " move " + at(px0, py) + "\n";
    script += std::to_string(tick + 1) + " press " + button + " " + at(px0, py) + "\n";
    script += std::to_string(tick + 2) + " move " + at(px1, py) + "\n";
    script += std::to_string(tick + 3) + " release " + button + " " + at(px1, py) + "\n";
    return tick + 6;
}

TEST_F(PlayFlow, AnUnknownPuzzleEndsTheRunWithACleanMessage) {
    ToolRun run = Run("-puzzle=0,0,999", "", 50);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("-puzzle: the catalogue has no puzzle 0,0,999"), std::string::npos)
        << run.output;
}

// The "<set .../>" lines of the story mode in profiles.xml, then its puzzle lines, set by set.
std::vector<std::string> StorySets(const std::string& profiles) {
    std::vector<std::string> sets;
    size_t mode = profiles.find("<mode>");
    size_t end = profiles.find("</mode>", mode);
    for (size_t at = profiles.find("<set ", mode); at < end; at = profiles.find("<set ", at + 1)) {
        sets.push_back(profiles.substr(at, profiles.find("</set>", at) - at));
    }
    return sets;
}

TEST_F(PlayFlow, ACompletedPuzzleIsRecordedAndUnlocksTheNext) {
    // The puzzle is completed with the developer code once its intro is over; the level-complete
    // screen's Continue button (placed by its script at the middle of the screen's lower part)
    // leads to the puzzle selection.
    std::string script = "1000 type " + zintra::Constants::Lookup("developer_code_complete").ToString() +
                         "\n" + "1900 tree " + TreePath("complete.jsonl") + "\n" +
                         "2200 move 512 637\n2201 press left 512 637\n2202 release left 512 637\n" +
                         "2800 tree " + TreePath("select.jsonl") + "\n";
    ToolRun run = Run("-puzzle=0,1,0", script, 2810);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string complete = Tree("complete.jsonl");
    EXPECT_NE(complete.find("\"class\":\"LevelCompleteMenu\""), std::string::npos) << complete;
    EXPECT_TRUE(FindWidget(complete, "PlayArtGrid")) << "the picture is revealed";
    EXPECT_NE(Tree("select.jsonl").find("\"class\":\"PuzzleSelectMenu\""), std::string::npos)
        << Tree("select.jsonl");

    std::vector<std::string> sets = StorySets(ReadFile(folder_.Path() / "home" / "profiles.xml"));
    ASSERT_GT(sets.size(), 1u);
    EXPECT_NE(sets[1].find("unlock=\"2\""), std::string::npos) << sets[1];
    std::regex first(
        "<puzzle completed=\"1\" best-time=\"([0-9]+)\" without-hints=\"1\" without-mistakes=\"1\"");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(sets[1], match, first)) << sets[1];
    EXPECT_GT(std::stoi(match[1]), 0);
}

TEST_F(PlayFlow, APuzzleDugOutByDraggingAlongItsRowsIsSolved) {
    const glimmora::PuzzleEntry& puzzle = FirstPuzzleOfSet1();
    const int size = puzzle.Size();
    ASSERT_EQ(size, 10);
    Rect grid = PlayGrid();
    ASSERT_EQ(grid.w, grid.h);

    // Every run of filled tiles of every row, dug out with one left-button drag.
    std::string script;
    int tick = 420;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!puzzle.solution[x][y]) {
                continue;
            }
            int end = x;
            while (end + 1 < size && puzzle.solution[end + 1][y]) {
                ++end;
            }
            tick = Drag(script, grid, size, x, end, y, tick);
            x = end;
        }
    }
    script += std::to_string(tick + 100) + " tree " + TreePath("revealing.jsonl") + "\n";
    script += std::to_string(tick + 1200) + " click Continue\n";
    script += std::to_string(tick + 1800) + " tree " + TreePath("select.jsonl") + "\n";
    ToolRun run = Run("-puzzle=0,1,0", script, tick + 1810);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;

    std::string revealing = Tree("revealing.jsonl");
    EXPECT_TRUE(FindWidget(revealing, "PlayArtGrid")) << "the solved grid shows its picture";
    EXPECT_NE(revealing.find("\"class\":\"LevelCompleteMenu\""), std::string::npos) << revealing;
    EXPECT_NE(Tree("select.jsonl").find("\"class\":\"PuzzleSelectMenu\""), std::string::npos);
    std::vector<std::string> sets = StorySets(ReadFile(folder_.Path() / "home" / "profiles.xml"));
    ASSERT_GT(sets.size(), 1u);
    EXPECT_NE(sets[1].find("<puzzle completed=\"1\""), std::string::npos) << sets[1];
    EXPECT_NE(sets[1].find("without-mistakes=\"1\""), std::string::npos) << "no tile was dug wrongly";
    EXPECT_NE(sets[1].find("unlock=\"2\""), std::string::npos) << sets[1];
}

TEST_F(PlayFlow, ALostPuzzleExplodesAndCanBeTriedAgain) {
    const glimmora::PuzzleEntry& puzzle = FirstPuzzleOfSet1();
    const int size = puzzle.Size();
    Rect grid = PlayGrid();
    const int chances = catalogue_.GridRules(size).mistakes;
    ASSERT_GT(chances, 0);

    // Digging empty tiles, one at a time, until the chances are gone.
    std::string script;
    int tick = 420;
    int mistakes = 0;
    for (int y = 0; y < size && mistakes < chances; ++y) {
        for (int x = 0; x < size && mistakes < chances; ++x) {
            if (!puzzle.solution[x][y]) {
                Drag(script, grid, size, x, x, y, tick);
                tick += 80; // the mistake's trail lands on the meter before the next
                ++mistakes;
            }
        }
    }
    script += std::to_string(tick + 700) + " tree " + TreePath("failed.jsonl") + "\n";
    script += std::to_string(tick + 710) + " click Try Again\n";
    script += std::to_string(tick + 1000) + " tree " + TreePath("again.jsonl") + "\n";
    ToolRun run = Run("-puzzle=0,1,0", script, tick + 1010);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;

    std::string failed = Tree("failed.jsonl");
    EXPECT_NE(failed.find("\"class\":\"LevelFailMenu\""), std::string::npos) << failed;
    EXPECT_EQ(failed.find("\"class\":\"FlyingTile\""), std::string::npos) << "every thrown tile has gone";
    std::string again = Tree("again.jsonl");
    EXPECT_EQ(again.find("\"class\":\"LevelFailMenu\""), std::string::npos) << again;
    EXPECT_NE(again.find("\"class\":\"PlayPuzzleMenu\""), std::string::npos) << again;
    std::vector<std::string> sets = StorySets(ReadFile(folder_.Path() / "home" / "profiles.xml"));
    ASSERT_GT(sets.size(), 1u);
    EXPECT_EQ(sets[1].find("completed=\"1\""), std::string::npos) << "a lost puzzle is not solved";
}

TEST_F(PlayFlow, TheMenuButtonPausesThePuzzleAndRestartAsksFirst) {
    std::string script = "400 click Menu\n500 tree " + TreePath("paused.jsonl") + "\n" +
                         "510 click Resume\n600 tree " + TreePath("resumed.jsonl") + "\n" +
                         "610 click No Such Button\n" + "620 click Menu\n700 click Restart\n" +
                         "800 tree " + TreePath("confirm.jsonl") + "\n";
    ToolRun run = Run("-puzzle=0,1,0", script, 810);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("line 5: no visible, enabled widget 'No Such Button' to click"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("'Menu' to click"), std::string::npos) << run.output;
    EXPECT_NE(Tree("paused.jsonl").find("\"class\":\"OptionsMenu\""), std::string::npos) << Tree("paused.jsonl");
    std::string resumed = Tree("resumed.jsonl");
    EXPECT_EQ(resumed.find("\"class\":\"OptionsMenu\""), std::string::npos) << resumed;
    EXPECT_NE(resumed.find("\"class\":\"PlayPuzzleMenu\""), std::string::npos) << resumed;
    EXPECT_NE(Tree("confirm.jsonl").find("\"class\":\"ConfirmRestartPuzzle\""), std::string::npos)
        << Tree("confirm.jsonl");
}

TEST_F(PlayFlow, AFirstStartAsksForANameThatKeepsOnlyLettersAndSpaces) {
    // A space first, digits and punctuation are refused; Enter makes the profile.
    std::string script = std::string("700 click play_game_btn\n") + "760 tree " + TreePath("entry.jsonl") + "\n" +
                         "770 char 32\n780 type Ann 7 Lee!\n790 screenshot " + TreePath("entry.png") + "\n" +
                         "800 key 13\n1400 tree " + TreePath("menu.jsonl") + "\n";
    ToolRun run = Run("", script, 1410, "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
    EXPECT_NE(Tree("entry.jsonl").find("\"class\":\"EnterNameMenu\""), std::string::npos) << Tree("entry.jsonl");
    std::string menu = Tree("menu.jsonl");
    EXPECT_EQ(menu.find("EnterNameMenu"), std::string::npos) << menu;
    EXPECT_NE(menu.find("\"class\":\"MainMenu\""), std::string::npos) << menu;
    std::string profiles = ReadFile(folder_.Path() / "home" / "profiles.xml");
    EXPECT_NE(profiles.find("<profile name=\"Ann  Lee\">"), std::string::npos) << profiles.substr(0, 300);
}

TEST_F(PlayFlow, ThePlayerSelectionNamesAFreeRowAndDeletesAfterAsking) {
    // A free row takes letters and spaces (the digit is refused) and Enter commits it; then the
    // first player is chosen and deleted through the confirmation (whose button is "Delete" too).
    std::string script = std::string("700 click play_game_btn\n1400 click Players\n") +
                         "1700 click - Empty -\n1710 type Bob 2\n1720 char 13\n1800 tree " +
                         TreePath("named.jsonl") + "\n1810 click Tester\n1820 click Delete\n" +
                         "1900 tree " + TreePath("confirm.jsonl") + "\n1900 click Delete\n2000 tree " +
                         TreePath("deleted.jsonl") + "\n";
    ToolRun run = Run("", script, 2010);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
    EXPECT_NE(Tree("named.jsonl").find("\"class\":\"ProfileNameWidget\""), std::string::npos);
    EXPECT_NE(Tree("named.jsonl").find("\"text\":\"Bob \""), std::string::npos) << Tree("named.jsonl");
    EXPECT_NE(Tree("confirm.jsonl").find("\"class\":\"ConfirmDeleteMenu\""), std::string::npos);
    std::string deleted = Tree("deleted.jsonl");
    EXPECT_EQ(deleted.find("Tester"), std::string::npos) << deleted;
    EXPECT_EQ(deleted.find("ConfirmDeleteMenu"), std::string::npos) << deleted;
    std::string profiles = ReadFile(folder_.Path() / "home" / "profiles.xml");
    EXPECT_NE(profiles.find("<profile name=\"Bob \">"), std::string::npos) << profiles.substr(0, 400);
    EXPECT_EQ(profiles.find("Tester"), std::string::npos) << "the deleted player is gone from the file";
}

TEST_F(PlayFlow, ANewPlayerGetsTheFirstLetterAndTheTutorialQuestion) {
    // A first start: a name, Play, the letter's OK, then the question's answer.
    struct Case {
        const char* answer;
        const char* screen;
        bool introductionSolved;
        const char* shown; // also on the screen after the answer
    };
    const Case cases[] = {{"No", "PuzzleSelectMenu", true, "PuzzleSelectMenu"},
                          {"Yes", "PlayPuzzleMenu", false, "TextboxPopup"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string script = std::string("700 click play_game_btn\n760 type Robin\n770 key 13\n1400 click Play\n") +
                             "1700 tree " + TreePath("letter.jsonl") + "\n1710 click OK\n1800 tree " +
                             TreePath("question.jsonl") + "\n1810 click " + c.answer + "\n2600 tree " +
                             TreePath("after.jsonl") + "\n";
        ToolRun run = Run("", script, 2610, "");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
        EXPECT_NE(Tree("letter.jsonl").find("\"class\":\"StoryIntroMenu\""), std::string::npos);
        EXPECT_NE(Tree("letter.jsonl").find("Dear Robin,"), std::string::npos) << "the letter names the player";
        EXPECT_NE(Tree("question.jsonl").find("\"class\":\"ConfirmTutorialMenu\""), std::string::npos);
        std::string after = Tree("after.jsonl");
        EXPECT_NE(after.find(std::string("\"class\":\"") + c.screen + "\""), std::string::npos) << after;
        EXPECT_NE(after.find(std::string("\"class\":\"") + c.shown + "\""), std::string::npos) << after;
        std::string profiles = ReadFile(folder_.Path() / "home" / "profiles.xml");
        EXPECT_NE(profiles.find("seen-tutorial=\"1\""), std::string::npos);
        std::vector<std::string> sets = StorySets(profiles);
        ASSERT_GT(sets.size(), 1u);
        EXPECT_NE(sets[0].find("introduced=\"1\""), std::string::npos) << sets[0];
        EXPECT_EQ(sets[0].find("completed=\"0\"") == std::string::npos, c.introductionSolved) << sets[0];
        EXPECT_NE(sets[1].find("unlock=\"1\""), std::string::npos) << sets[1];
    }
}

// One step of a tutorial, as a player who reads its text boxes does it: a drag over tiles (from 1,
// as the text boxes count them), a click on a button by its text, or a look at the screen.
struct TutorialStep {
    enum Kind { kDrag, kClick, kLook } kind = kLook;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text; // kClick: the button; kDrag: the mouse button
};

TutorialStep Dig(int x0, int y0, int x1, int y1) {
    return {TutorialStep::kDrag, x0, y0, x1, y1, "left"};
}
TutorialStep Mark(int x0, int y0, int x1, int y1) {
    return {TutorialStep::kDrag, x0, y0, x1, y1, "right"};
}
TutorialStep Click(const std::string& text) {
    return {TutorialStep::kClick, 0, 0, 0, 0, text};
}
TutorialStep Look() {
    return {TutorialStep::kLook, 0, 0, 0, 0, ""};
}

TEST_F(PlayFlow, TheTutorialsArePlayedThroughByDoingWhatTheyAsk) {
    struct Case {
        int puzzle;
        std::vector<TutorialStep> steps;
        const char* refusal; // the title of the notice a refused move gets
    };
    const Case cases[] = {
        // The heart: a tile nobody asked for is refused; row 2 one tile and then by a drag, row 3,
        // the middle of row 4; the rest alone.
        {0,
         {Click("ok"), Dig(1, 1, 1, 1), Look(), Click("OK"), Dig(1, 2, 1, 2), Dig(2, 2, 5, 2), Dig(1, 3, 5, 3),
          Click("ok"), Dig(2, 4, 4, 4), Click("ok"), Dig(2, 1, 2, 1), Dig(4, 1, 4, 1), Dig(3, 5, 3, 5)},
         "Not Yet"},
        // The tree: column 3 and row 3 by drags; the dig tool on tiles asked to be marked is
        // refused; the marks with the right button; the link to the hint help; row 2 alone.
        {1,
         {Dig(3, 1, 3, 5), Dig(1, 3, 5, 3), Dig(4, 1, 5, 1), Look(), Click("OK"), Mark(1, 1, 2, 1),
          Mark(4, 1, 5, 1), Mark(1, 4, 2, 4), Mark(1, 5, 2, 5), Mark(4, 4, 5, 4), Mark(4, 5, 5, 5),
          Click("How do hints work?"), Click("OK"), Click("ok"), Click("ok"), Dig(2, 2, 4, 2)},
         "Other Tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puzzle);
        // The grid of a 5 x 5 puzzle, once play has begun.
        std::string arguments = "-puzzle=0,0," + std::to_string(c.puzzle);
        ASSERT_EQ(Run(arguments, "470 tree " + TreePath("start.jsonl") + "\n", 475).exitCode, 0);
        std::optional<Rect> grid = FindWidget(Tree("start.jsonl"), "TutorialGrid");
        ASSERT_TRUE(grid) << Tree("start.jsonl");
        std::string script;
        int tick = 480;
        for (const TutorialStep& step : c.steps) {
            if (step.kind == TutorialStep::kDrag) {
                int tile = grid->w / 5;
                auto at = [&](int x, int y) {
                    return std::to_string(static_cast<int>(grid->x) + (x - 1) * tile + tile / 2) + " " +
                           std::to_string(static_cast<int>(grid->y) + (y - 1) * tile + tile / 2);
                };
                script += std::to_string(tick) + " move " + at(step.x0, step.y0) + "\n";
                script += std::to_string(tick + 1) + " press " + step.text + " " + at(step.x0, step.y0) + "\n";
                script += std::to_string(tick + 2) + " move " + at(step.x1, step.y1) + "\n";
                script += std::to_string(tick + 3) + " release " + step.text + " " + at(step.x1, step.y1) + "\n";
            } else if (step.kind == TutorialStep::kClick) {
                script += std::to_string(tick) + " click " + step.text + "\n";
            } else {
                script += std::to_string(tick) + " tree " + TreePath("refused.jsonl") + "\n";
            }
            // Text boxes and notices open and close with a short fade.
            tick += 40;
        }
        script += std::to_string(tick + 400) + " tree " + TreePath("end.jsonl") + "\n";
        ToolRun run = Run(arguments, script, tick + 410);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
        std::string refused = Tree("refused.jsonl");
        EXPECT_NE(refused.find("\"class\":\"NoticeMenu\""), std::string::npos) << refused;
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        std::string end = Tree("end.jsonl");
        EXPECT_NE(end.find("\"class\":\"LevelCompleteMenu\""), std::string::npos) << end;
        std::vector<std::string> sets = StorySets(ReadFile(folder_.Path() / "home" / "profiles.xml"));
        ASSERT_FALSE(sets.empty());
        EXPECT_NE(sets[0].find("completed=\"1\""), std::string::npos) << sets[0];
    }
}

TEST_F(PlayFlow, TheLastPuzzleOfTheStoryBringsTheFinalLetterAndTheCredits) {
    const int last = catalogue_.SetCount(glimmora::kGameKey, glimmora::kStoryMode) - 1;
    const int count = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, last);
    std::string code = zintra::Constants::Lookup("developer_code_complete").ToString();
    std::string script = "600 type " + code + "\n1700 click Continue\n2200 tree " + TreePath("letter.jsonl") +
                         "\n2210 click OK\n2600 tree " + TreePath("credits.jsonl") + "\n";
    ToolRun run = Run("-puzzle=0," + std::to_string(last) + "," + std::to_string(count - 1), script, 2610,
                      ProfileWithStory(last, last, count - 1));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
    EXPECT_NE(Tree("letter.jsonl").find("\"class\":\"StoryFinalMenu\""), std::string::npos)
        << Tree("letter.jsonl");
    EXPECT_NE(Tree("letter.jsonl").find("Dear Tester,"), std::string::npos);
    EXPECT_NE(Tree("credits.jsonl").find("\"class\":\"CreditsMenu\""), std::string::npos)
        << Tree("credits.jsonl");
}

// From the title: the play button, then a button of the main menu (by their name or text).
std::string FromTheMainMenu(const std::string& button) {
    return "700 click play_game_btn\n1400 click " + button + "\n";
}

TEST_F(PlayFlow, TheMainMenuLeadsWhereThePlayerIsInTheGame) {
    const int storySets = catalogue_.SetCount(glimmora::kGameKey, glimmora::kStoryMode);
    ASSERT_GT(storySets, 3);
    struct Case {
        const char* what;
        const char* button;
        int completedSets;
        const char* screen;
    };
    const Case cases[] = {
        {"the next country's puzzles", "Play", 2, "PuzzleSelectMenu"},
        {"the map once every country is done", "Play", storySets, "MapMenu"},
        {"the bonus sets", "Bonus Puzzles", 2, "SelectSetMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = FromTheMainMenu(c.button) + "2200 tree " + TreePath("where.jsonl") + "\n";
        ToolRun run = Run("", script, 2210, ProfileWithStory(c.completedSets, 0));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
        std::string tree = Tree("where.jsonl");
        EXPECT_NE(tree.find(std::string("\"class\":\"") + c.screen + "\""), std::string::npos) << tree;
    }
}

TEST_F(PlayFlow, TheLastPuzzleOfACountryLeadsToTheMapAndOpensTheNext) {
    const int count = catalogue_.PuzzleCount(glimmora::kGameKey, glimmora::kStoryMode, 1);
    // Set 1 with every puzzle but the last completed; set 2 still closed.
    std::string profiles = ProfileWithStory(1, 1, count - 1);
    std::string code = zintra::Constants::Lookup("developer_code_complete").ToString();
    std::string script = "1000 type " + code + "\n2200 click Continue\n3400 tree " + TreePath("map.jsonl") + "\n";
    ToolRun run = Run("-puzzle=0,1," + std::to_string(count - 1), script, 3410, profiles);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("to click"), std::string::npos) << run.output;
    EXPECT_NE(Tree("map.jsonl").find("\"class\":\"MapMenu\""), std::string::npos) << Tree("map.jsonl");
    std::string saved = ReadFile(folder_.Path() / "home" / "profiles.xml");
    std::vector<std::string> sets = StorySets(saved);
    ASSERT_GT(sets.size(), 2u);
    EXPECT_EQ(sets[1].find("completed=\"0\""), std::string::npos) << "every puzzle of set 1 is solved";
    EXPECT_NE(sets[2].find("unlock=\"1\""), std::string::npos) << sets[2];
}

} // namespace
