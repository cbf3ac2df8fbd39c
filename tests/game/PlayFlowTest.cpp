// The game loop end to end: the game is started in driver mode straight into a puzzle
// ("-puzzle"), the play grid is found in the widget tree, and the puzzle is played with the mouse
// from the solution in the shipped catalogue.
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/TableExpressionHost.h"
#include "game/rules/Catalogue.h"
#include "game/rules/CatalogueTables.h"
#include "game/rules/GameKey.h"

#include <gtest/gtest.h>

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

class PlayFlow : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        zintra::TableExpressionHost host;
        zintra::Constants::Load(host, &errors_);
        { glimmora::PuzzleStats puzzles(catalogue_, &errors_); }
        { glimmora::GameStats rules(catalogue_, &errors_); }
        std::filesystem::current_path(previous);
    }

    // Runs the game with its own application-data folder, which holds a player who has opened the
    // first puzzle of story set 1 and nothing more (the same at every run), and who has seen the
    // hint and mistake notices already.
    ToolRun Run(const std::string& arguments, const std::string& script, int ticks) {
        std::filesystem::path home = folder_.Path() / "home";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        std::ofstream(home / "profiles.xml")
            << "<profiles selected=\"0\"><profile name=\"Tester\"><state show-numbers=\"1\" seen-hint=\"1\" made-mistake=\"1\">"
               "<game name=\"glimmora7\"><game-state current-country=\"1\"/>"
               "<mode><set unlock=\"1\" introduced=\"1\"></set><set unlock=\"1\" introduced=\"1\"></set></mode>"
               "<mode></mode></game></state></profile></profiles>";
        std::ofstream(folder_.Path() / "script.txt") << script;
        return RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GLIMMORA_DATA_HOME='" +
                        (folder_.Path() / "home").string() + "' " + BuiltProgram("glimmora7") + " " + arguments +
                        " -driver=" + (folder_.Path() / "script.txt").string() + " -ticks=" + std::to_string(ticks) +
                        " 2>&1");
    }

    std::string Tree(const std::string& name) { return ReadFile(folder_.Path() / name); }
    std::string TreePath(const std::string& name) { return (folder_.Path() / name).string(); }

    // Driver lines that drag along every run of filled tiles, row by row, one tick a step.
    std::string SolveByRows(const glimmora::PuzzleEntry& puzzle, const Rect& grid, int& tick) {
        int size = puzzle.Size();
        float tile = static_cast<float>(grid.w) / static_cast<float>(size);
        auto centre = [&](int x, int y) {
            return std::to_string(static_cast<int>(grid.x + tile * (static_cast<float>(x) + 0.5f))) + " " +
                   std::to_string(static_cast<int>(grid.y + tile * (static_cast<float>(y) + 0.5f)));
        };
        std::string lines;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (puzzle.solution[x][y] == 0 || (x > 0 && puzzle.solution[x - 1][y] != 0)) {
                    continue;
                }
                int end = x;
                while (end + 1 < size && puzzle.solution[end + 1][y] != 0) {
                    ++end;
                }
                lines += std::to_string(tick) + " move " + centre(x, y) + "\n";
                lines += std::to_string(tick + 1) + " press left " + centre(x, y) + "\n";
                lines += std::to_string(tick + 2) + " move " + centre(end, y) + "\n";
                lines += std::to_string(tick + 3) + " release left " + centre(end, y) + "\n";
                tick += 6;
            }
        }
        return lines;
    }

    TempFolder folder_;
    zintra::ErrorList errors_;
    glimmora::Catalogue catalogue_;
};

TEST_F(PlayFlow, AnUnknownPuzzleEndsTheRunWithACleanMessage) {
    ToolRun run = Run("-puzzle=0,0,999", "", 50);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("-puzzle: the catalogue has no puzzle 0,0,999"), std::string::npos) << run.output;
}

// The first button drawn on a screen of the class (its ok button on the level screens).
std::optional<Rect> FirstButtonOf(const std::string& tree, const std::string& screenClass) {
    size_t at = tree.find("\"class\":\"" + screenClass + "\"");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return FindWidget(tree.substr(at), "ButtonWidget");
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

std::string Click(int tick, const Rect& button) {
    std::string at = std::to_string(static_cast<int>(button.x) + button.w / 2) + " " +
                     std::to_string(static_cast<int>(button.y) + button.h / 2);
    return std::to_string(tick) + " move " + at + "\n" + std::to_string(tick + 1) + " press left " + at + "\n" +
           std::to_string(tick + 2) + " release left " + at + "\n";
}

TEST_F(PlayFlow, ASolvedPuzzleIsRecordedAndUnlocksTheNext) {
    const glimmora::PuzzleRef ref{glimmora::kGameKey, 0, 1, 0};
    const glimmora::PuzzleEntry& puzzle = catalogue_.Puzzle(ref);
    ASSERT_EQ(puzzle.Size(), 10);

    // First run: find the grid once the intro is over.
    ToolRun look = Run("-puzzle=0,1,0", "1500 tree " + TreePath("play.jsonl") + "\n", 1510);
    ASSERT_EQ(look.exitCode, 0) << look.output;
    std::optional<Rect> grid = FindWidget(Tree("play.jsonl"), "PlayTileGrid");
    ASSERT_TRUE(grid) << Tree("play.jsonl");

    // Second run: the same start, then every row dragged; the level-complete screen follows.
    int tick = 1500;
    std::string solve = SolveByRows(puzzle, *grid, tick);
    int complete = tick + 1500;
    std::string script = solve + std::to_string(complete) + " tree " + TreePath("complete.jsonl") + "\n" +
                         std::to_string(complete) + " screenshot " + TreePath("complete.png") + "\n";
    ToolRun play = Run("-puzzle=0,1,0", script, complete + 10);
    ASSERT_EQ(play.exitCode, 0) << play.output;
    std::string completeTree = Tree("complete.jsonl");
    std::optional<Rect> ok = FirstButtonOf(completeTree, "LevelCompleteMenu");
    ASSERT_TRUE(ok) << completeTree;

    // Third run: continue to the puzzle selection, where the next puzzle is playable.
    int select = complete + 1000;
    script += Click(complete + 10, *ok) + std::to_string(select) + " tree " + TreePath("select.jsonl") + "\n" +
              std::to_string(select) + " screenshot " + TreePath("select.png") + "\n";
    ToolRun next = Run("-puzzle=0,1,0", script, select + 10);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(Tree("select.jsonl").find("\"class\":\"PuzzleSelectMenu\""), std::string::npos)
        << Tree("select.jsonl");

    std::vector<std::string> sets = StorySets(ReadFile(folder_.Path() / "home" / "profiles.xml"));
    ASSERT_GT(sets.size(), 1u);
    EXPECT_NE(sets[1].find("unlock=\"2\""), std::string::npos) << sets[1];
    std::regex first("<puzzle completed=\"1\" best-time=\"([0-9]+)\" without-hints=\"1\"");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(sets[1], match, first)) << sets[1];
    EXPECT_GT(std::stoi(match[1]), 0);
}

} // namespace
