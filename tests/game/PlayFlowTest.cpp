// The game loop end to end: the game is started in driver mode straight into a puzzle
// ("-puzzle") and the screens that follow the puzzle are driven with the mouse.
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/TableExpressionHost.h"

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
        std::filesystem::current_path(previous);
    }

    // Runs the game with its own application-data folder, which holds a player who has opened the
    // first puzzle of story set 1 and nothing more (the same at every run), and who has seen the
    // hint and mistake notices already.
    ToolRun Run(const std::string& arguments, const std::string& script, int ticks) {
        std::filesystem::path home = folder_.Path() / "home";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        std::ofstream(home / "profiles.xml") << "<profiles selected=\"0\"><profile name=\"Tester\"><state "
                                                "show-numbers=\"1\" seen-hint=\"1\" made-mistake=\"1\">"
                                                "<game name=\"glimmora7\"><game-state current-country=\"1\"/>"
                                                "<mode><set unlock=\"1\" introduced=\"1\"></set><set "
                                                "unlock=\"1\" introduced=\"1\"></set></mode>"
                                                "<mode></mode></game></state></profile></profiles>";
        std::ofstream(folder_.Path() / "script.txt") << script;
        return RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GLIMMORA_DATA_HOME='" +
                        (folder_.Path() / "home").string() + "' " + BuiltProgram("glimmora7") + " " +
                        arguments + " -driver=" + (folder_.Path() / "script.txt").string() +
                        " -ticks=" + std::to_string(ticks) + " 2>&1");
    }

    std::string Tree(const std::string& name) { return ReadFile(folder_.Path() / name); }
    std::string TreePath(const std::string& name) { return (folder_.Path() / name).string(); }

    TempFolder folder_;
    zintra::ErrorList errors_;
};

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

} // namespace
