// Black-box tests of "datatool grid-sim": scripts in, board text out.
#include "support/ToolRun.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both output streams are merged, because the tests look for error messages as well as for board
// text.
ToolRun RunGridSim(const std::string& script) {
    // One file per test process: ctest runs the tests side by side.
    std::string path = testing::TempDir() + "grid_sim_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + ".txt";
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the shell opens it.
    std::ofstream(path, std::ios::binary) << script;
    ToolRun run = RunShell(BuiltProgram("datatool") + " grid-sim < '" + path + "' 2>&1");
    std::remove(path.c_str());
    return run;
}

// A final newline adds no empty last line, so the number of lines can be compared exactly.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Rows are y and characters are x, with '1' for a filled tile. The last row is empty on purpose,
// to cover a clue line without numbers. The board must stay square, since its row count is also
// used as its width.
const std::vector<std::string> kHouse = {
    "000000111000000", //
    "000001111100000", //
    "000011111110000", //
    "000111111111000", //
    "001111111111100", //
    "011111111111110", //
    "111111111111111", //
    "011100000001110", //
    "011101110101110", //
    "011101010101110", //
    "011101110101110", //
    "011100000001110", //
    "011111111111110", //
    "011111111111110", //
    "000000000000000",
};

TEST(GridSim, WholePuzzlePlayedToCompletion) {
    const int size = static_cast<int>(kHouse.size());
    int filled = 0;
    std::ostringstream script;
    script << "size " << size << "\n";
    for (const std::string& row : kHouse) {
        script << row << "\n";
        for (char c : row) {
            filled += c == '1';
        }
    }
    // The limit of 4 leaves room for the two deliberate mistakes below. The holes command marks
    // the empty last row, as the second board shows.
    script << "mistakes 4\nshow\nholes\n";
    script << "press 0 0 1\nrelease 0 0\n";             // reveals an empty tile: mistake 1
    script << "press 7 6 -1\ndrag 7 6\nrelease 7 6\n";  // marks a filled tile: mistake 2, tile counted
    // The drag wanders to row 8, but the line stays on the row where it started, so tiles 4 to 10
    // of row 7 are marked.
    script << "press 4 7 0\ndrag 10 8\nrelease 10 7\n"; // middle button marks the empty run of row 7
    script << "show\nhint 5\n";
    // Dig out every run, row by row, with drags along the run.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // A run starts at a filled tile whose left neighbour is empty or off the board. Row 8
            // gives the runs 1-3, 5-7, 9 and 11-13, which match its clues 3 3 1 3.
            if (kHouse[y][x] == '1' && (x == 0 || kHouse[y][x - 1] == '0')) {
                int end = x;
                while (end + 1 < size && kHouse[y][end + 1] == '1') {
                    ++end;
                }
                script << "press " << x << " " << y << " 1\ndrag " << end << " " << y << "\nrelease " << end
                       << " " << y << "\n";
            }
        }
    }
    script << "show\n";

    ToolRun result = RunGridSim(script.str());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> lines = Lines(result.output);
    // Each show prints the rows, one status line, then the column clues and the row clues: 15 + 1
    // + 30 = 46 lines, three times over. The indexes below all count from the start of such a
    // block.
    const size_t block = size + 1 + 2 * size;
    ASSERT_EQ(lines.size(), 3 * block) << result.output;

    // Before play: nothing touched, clues listed, nothing done.
    for (int y = 0; y < size; ++y) {
        EXPECT_EQ(lines[y], std::string(size, '.'));
    }
    EXPECT_EQ(lines[size], "remaining=" + std::to_string(filled) + " mistakes=0 failed=0 ended=0");
    // Column 0 is filled only in row 6, so its one clue is 1.
    EXPECT_EQ(lines[size + 1], "c0: 1");
    EXPECT_EQ(lines[size + 1 + size + 8], "r8: 3 3 1 3");
    EXPECT_EQ(lines[size + 1 + size + 14], "r14: ");

    // After the holes and the mistakes.
    const size_t second = block;
    EXPECT_EQ(lines[second + 0], "x..............");
    // Marking the filled tile (7,6) as empty revealed it instead, at the cost of a mistake.
    EXPECT_EQ(lines[second + 6], ".......#.......");
    EXPECT_EQ(lines[second + 7], "....xxxxxxx....");
    EXPECT_EQ(lines[second + 14], std::string(size, 'x'));
    // That one revealed tile is why remaining has dropped by one before any digging.
    EXPECT_EQ(lines[second + size],
              "remaining=" + std::to_string(filled - 1) + " mistakes=2 failed=0 ended=0");
    EXPECT_EQ(lines[second + size + 1 + size + 14], "r14: ");

    // Complete: every filled tile dug out, every clue done, no more mistakes.
    const size_t last = 2 * block;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Comparing the two conditions checks both directions: filled tiles must be dug out
            // and empty ones must not. An empty tile may be marked or untouched.
            EXPECT_EQ(lines[last + y][x] == '#', kHouse[y][x] == '1') << "tile " << x << "," << y;
        }
    }
    // Digging again over the tile already revealed by mistake has not raised the count of 2.
    EXPECT_EQ(lines[last + size], "remaining=0 mistakes=2 failed=0 ended=1");
    for (size_t k = last + size + 1; k < lines.size(); ++k) {
        // The label up to the colon is skipped, and each number left must carry the star of a
        // finished clue. A line without numbers passes.
        std::istringstream clueWords(lines[k].substr(lines[k].find(':') + 1));
        std::string word;
        while (clueWords >> word) {
            EXPECT_EQ(word.back(), '*') << lines[k];
        }
    }
    EXPECT_EQ(lines[last + size + 1 + size + 8], "r8: 3* 3* 1* 3*");
}

TEST(GridSim, ToolsToggleModeAndTheMistakeLimit) {
    // Of the five filled tiles only (0,2) is dug out, leaving 4. Tile (2,1) is filled and lies on
    // the last drag, yet stays untouched because the line had already ended. Row 2 has its clue
    // finished, while column 0 still waits for its other tile.
    ToolRun result = RunGridSim("size 3\n"
                                "110\n"
                                "011\n"
                                "100\n"
                                "rightdisabled on\n"
                                "press 2 0 -1\n"
                                "release 2 0\n"
                                "tool mark\n"
                                "press 2 0 1\n"
                                "release 2 0\n"
                                "toggle on\n"
                                "press 0 2 -1\n"
                                "release 0 2\n"
                                "press 0 2 1\n"
                                "release 0 2\n"
                                "mistakes 1\n"
                                "press 2 2 1\n"
                                "drag 2 1\n"
                                "release 2 0\n"
                                "show\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The right button did nothing; the mark tool marked (2,0); the toggle-mode right press switched
    // back to the tile tool, which revealed (0,2); revealing (2,2) hit the limit of one mistake and
    // ended the line there.
    EXPECT_EQ(result.output, "..x\n"
                             "...\n"
                             "#.x\n"
                             "remaining=4 mistakes=1 failed=1 ended=1\n"
                             "c0: 1 1\n"
                             "c1: 2\n"
                             "c2: 1\n"
                             "r0: 2\n"
                             "r1: 2\n"
                             "r2: 1*\n");
}

TEST(GridSim, BadScriptsNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"size 0\n", "line 1"},
        {"size 2\n10\n1\n", "line 3"},
        {"size 2\n10\n12\n", "line 3"},
        {"size 2\n10\n01\nfly 1 1\n", "line 4: unknown command 'fly'"},
        {"size 2\n10\n01\npress 1\n", "line 4"},
        {"size 2\n10\n01\ntoggle maybe\n", "line 4"},
    };
    for (const Case& c : cases) {
        ToolRun result = RunGridSim(c.script);
        EXPECT_EQ(result.exitCode, 1) << c.script;
        // Only a part of the message is searched for, so the rest of its wording may change.
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.script << result.output;
    }
}

} // namespace
