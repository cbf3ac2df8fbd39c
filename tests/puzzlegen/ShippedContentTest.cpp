// Checks the catalogue that ships in content/: the generated tables are written out, read back
// with the game's XML reader, and every puzzle in them is checked.
#include "Catalogue.h"
#include "TableReadBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

using namespace puzzlegen;

namespace {

// Built once for all tests of the suite: generation is the slow part.
struct Shipped {
    // May hold entries even when a catalogue was built, so both have to be checked.
    std::vector<std::string> problems;
    std::optional<Catalogue> catalogue;
    bool written = false;
    PuzzleTableReader puzzles;
    SetTableReader sets;
    RuleTableReader rules;
    TextTableReader texts;
    TextTableReader constants;
    // One flag per table in the order they are loaded: puzzles, sets, texts, constants, rules. All
    // start false, so a table that was not reached counts as not loaded.
    bool loaded[5] = {};
    std::string folder;
};

class ShippedContent : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shipped_ = new Shipped;
        shipped_->catalogue = BuildCatalogue(GLIMMORA_SOURCE_DIR "/content", shipped_->problems);
        // The setup stops here without a catalogue; SetUp then fails every test with the first
        // problem reported.
        if (!shipped_->catalogue) {
            return;
        }
        // ctest runs each test in its own process, several at once: each writes its own folder.
        const std::string out = GLIMMORA_BINARY_DIR "/puzzlegen_test/shipped_" + std::to_string(getpid());
        shipped_->folder = out;
        // Process numbers are reused, so a folder of the same name may remain from an earlier run.
        // It is cleared so that old tables cannot be read in place of new ones.
        std::filesystem::remove_all(out);
        shipped_->written = WriteCatalogueFiles(
            *shipped_->catalogue, out, "<localization>\n  <paused>Game Paused</paused>\n</localization>\n");
        shipped_->loaded[0] = shipped_->puzzles.LoadXml(out + "/properties/puzzles_glimmora7.xml");
        shipped_->loaded[1] = shipped_->sets.LoadXml(out + "/properties/sets7.xml");
        shipped_->loaded[2] = shipped_->texts.LoadXml(out + "/properties/localization.xml");
        shipped_->loaded[3] = shipped_->constants.LoadXml(out + "/properties/catalogue_constants.xml");
        // The rules come straight from the source folder; the other four tables are read back from
        // the files just written.
        shipped_->loaded[4] = shipped_->rules.LoadXml(GLIMMORA_SOURCE_DIR "/content/properties/game.xml");
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The overload with an error code does not throw when the folder cannot be removed, so
        // cleaning up cannot fail the suite.
        std::filesystem::remove_all(shipped_->folder, ignored);
        delete shipped_;
        shipped_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the
    // catalogue and the tables without checking them again. The message takes the first problem,
    // so a missing catalogue must come with at least one.
    void SetUp() override {
        ASSERT_TRUE(shipped_->catalogue) << shipped_->problems.front();
        ASSERT_TRUE(shipped_->written);
        for (bool loaded : shipped_->loaded) {
            ASSERT_TRUE(loaded);
        }
    }
    static Shipped* shipped_;
};

Shipped* ShippedContent::shipped_ = nullptr;

} // namespace

TEST_F(ShippedContent, EveryPuzzleIsAccepted) {
    for (const std::string& problem : shipped_->problems) {
        // Adds a failure without stopping, so one run lists all the refused puzzles.
        ADD_FAILURE() << problem;
    }
}

TEST_F(ShippedContent, HasTheStoryAndBonusSets) {
    ASSERT_EQ(shipped_->puzzles.games.size(), 1u);
    // Index 0 is the story mode and index 1 the bonus mode, here and in the set table.
    const auto& modes = shipped_->puzzles.games.at("glimmora7");
    ASSERT_EQ(modes[0].size(), 13u) << "the introduction and 12 countries";
    ASSERT_EQ(modes[1].size(), 4u);
    ASSERT_EQ(shipped_->sets.modes[0].size(), 13u);
    ASSERT_EQ(shipped_->sets.modes[1].size(), 4u);

    std::vector<size_t> introSizes;
    for (const ReadPuzzle& puzzle : modes[0][0]) {
        // A solution is a list of columns, so its length is the width of the grid.
        introSizes.push_back(puzzle.solution.size());
    }
    EXPECT_EQ(introSizes, (std::vector<size_t>{5, 5, 5, 5, 10, 10}));

    double previousSize = 0;
    for (size_t set = 0; set < modes[0].size(); ++set) {
        const ReadSet& entry = shipped_->sets.modes[0][set];
        EXPECT_TRUE(entry.x > 0 && entry.x < 1024 && entry.y > 0 && entry.y < 768)
            << entry.name << " on the map";
        // The introduction has its own sizes, checked above, and stays out of the rule of eight
        // puzzles and of the growing sizes.
        if (set == 0) {
            continue;
        }
        EXPECT_EQ(modes[0][set].size(), 8u) << entry.name;
        double size = 0;
        for (const ReadPuzzle& puzzle : modes[0][set]) {
            size += puzzle.solution.size();
        }
        // The average over the set is compared, so single puzzles may differ in size, and
        // neighbouring sets may have equal averages.
        size /= modes[0][set].size();
        EXPECT_GE(size, previousSize) << entry.name << ": sizes grow along the story";
        previousSize = size;
    }
    EXPECT_EQ(modes[0][1].front().solution.size(), 10u);
    EXPECT_EQ(modes[0].back().front().solution.size(), 20u);

    for (size_t set = 0; set < 4; ++set) {
        const ReadSet& entry = shipped_->sets.modes[1][set];
        EXPECT_EQ(modes[1][set].size(), 8u) << entry.name;
        // The four bonus sets open at 3, 6, 9 and 12.
        EXPECT_EQ(entry.unlock, 3 * static_cast<int>(set + 1)) << entry.name;
        EXPECT_EQ(entry.x, 0) << "bonus sets are not on the map";
        for (const ReadPuzzle& puzzle : modes[1][set]) {
            EXPECT_GE(puzzle.solution.size(), 15u) << puzzle.name;
        }
    }
    EXPECT_EQ(shipped_->constants.constants.at("sets_before_extra_puzzles"), "3");
}

TEST_F(ShippedContent, EveryPuzzleIsSquareNamedAndUniquelyLineSolvable) {
    const Catalogue& catalogue = *shipped_->catalogue;
    EXPECT_EQ(shipped_->constants.constants.at("shades"), std::to_string(catalogue.palette.Shades()));
    EXPECT_EQ(shipped_->texts.texts.at("paused"), "Game Paused") << "the base file's own texts stay";
    EXPECT_EQ(shipped_->puzzles.orphanTexts, 0);
    std::set<std::string> names;
    const auto& modes = shipped_->puzzles.games.at("glimmora7");
    for (int mode = 0; mode < 2; ++mode) {
        for (size_t set = 0; set < modes[mode].size(); ++set) {
            const std::string& setName = shipped_->sets.modes[mode][set].name;
            EXPECT_FALSE(shipped_->texts.texts[setName].empty()) << setName << " has no display name";
            const std::vector<std::string>& infos = shipped_->texts.infos[setName];
            // The info texts are matched to the puzzles by position, so the counts must agree
            // before the loop below indexes them.
            ASSERT_EQ(infos.size(), modes[mode][set].size()) << setName << ": one info text per puzzle";
            for (size_t index = 0; index < modes[mode][set].size(); ++index) {
                const ReadPuzzle& puzzle = modes[mode][set][index];
                const std::string& key = puzzle.name;
                // The set of names spans both modes, so a story puzzle and a bonus puzzle may not
                // share a name either.
                EXPECT_TRUE(names.insert(key).second) << key << " twice";
                EXPECT_FALSE(shipped_->texts.texts[key].empty()) << key << " has no display name";
                EXPECT_GT(infos[index].size(), 20u) << key << " needs an info text";
                EXPECT_GT(puzzle.difficulty, 0) << key;
                EXPECT_GT(puzzle.steps, 0) << key;

                const int size = static_cast<int>(puzzle.solution.size());
                // Stops the test when the size has no rule, because the at() below needs the
                // entry.
                ASSERT_TRUE(shipped_->rules.rules.count(size)) << key << ": no rule for size " << size;
                const ReadRule& rule = shipped_->rules.rules.at(size);
                // The clue margins hold as many numbers as game.xml promises for the size.
                const int clueCell = size == 5 ? 24 : size == 10 ? 22 : size == 15 ? 19 : 18;
                // The smaller margin decides, and the division drops a part of a cell: a margin of
                // 100 at size 10 would hold 100 / 22 = 4 numbers.
                const size_t clueRoom = static_cast<size_t>(std::min(rule.offsetX, rule.offsetY) / clueCell);
                ASSERT_EQ(puzzle.art.size(), puzzle.solution.size()) << key;
                Mask mask(size * size);
                int filled = 0;
                for (int x = 0; x < size; ++x) {
                    // The column length is checked before the inner loop reads up to size entries
                    // of it.
                    ASSERT_EQ(puzzle.solution[x].size(), static_cast<size_t>(size))
                        << key << " is not square";
                    ASSERT_EQ(puzzle.art[x].size(), static_cast<size_t>(size)) << key;
                    for (int y = 0; y < size; ++y) {
                        // The tables are indexed by column first. The mask is row by row, so at
                        // size 10 the entry [3][2] goes to 2 * 10 + 3 = 23. Mixing the two orders
                        // up would swap row and column clues.
                        const int value = puzzle.solution[x][y], code = puzzle.art[x][y];
                        ASSERT_TRUE(value == 0 || value == 1) << key;
                        ASSERT_TRUE(code >= -1 && code < catalogue.palette.CodeCount())
                            << key << ": code " << code;
                        // An open tile may have a colour or none; a filled one needs a code of 0
                        // or more.
                        EXPECT_FALSE(value == 1 && code < 0) << key << ": a filled tile needs a colour";
                        mask[y * size + x] = value == 1;
                        filled += value;
                    }
                }
                // Integer division gives 4 at size 5 and 16 at size 10, so at least 5 and 17 tiles
                // must be filled.
                EXPECT_GT(filled, size * size / 6) << key << " is almost empty";
                GridSolver solver = GridSolver::FromMask(size, size, mask);
                LineSolveResult lines = solver.SolveByLines();
                EXPECT_EQ(lines.outcome, LineSolveResult::Outcome::Solved) << key;
                // Difficulty and steps in the table must equal those of a fresh solve of the grid
                // read back, so a tile or number altered on the way through the files shows up.
                EXPECT_EQ(lines.difficulty, puzzle.difficulty) << key;
                EXPECT_EQ(lines.steps, puzzle.steps) << key;
                EXPECT_EQ(solver.CountSolutions(), 1) << key;
                for (int y = 0; y < size; ++y) {
                    std::vector<bool> row(size), column(size);
                    // The outer index serves as the row of one line and as the column of the
                    // other, so one pass covers both directions.
                    for (int x = 0; x < size; ++x) {
                        row[x] = mask[y * size + x];
                        column[x] = mask[x * size + y];
                    }
                    EXPECT_LE(ClueOfLine(row).size(), clueRoom) << key << " row " << y;
                    EXPECT_LE(ClueOfLine(column).size(), clueRoom) << key << " column " << y;
                }
            }
        }
    }
}

TEST_F(ShippedContent, SolutionsOfTenAndMoreShowInnerDetail) {
    // Every puzzle of size 10 and more fills 35 to 70 % of its tiles, and each size's clue lines
    // hold on average at least this many numbers: solutions with inner shapes, not silhouettes.
    struct Target {
        int size;
        // A lower bound for the average over all the puzzles of a size. A single puzzle may stay
        // below it if others make up for it.
        double clueNumbersPerLine;
    };
    const Target targets[] = {{10, 2.0}, {15, 2.5}, {20, 3.0}};
    // Both maps are keyed by grid size, and a new key starts at 0, so the sums need no setup.
    std::map<int, long> clueNumbers, lines;
    const auto& modes = shipped_->puzzles.games.at("glimmora7");
    for (int mode = 0; mode < 2; ++mode) {
        for (const std::vector<ReadPuzzle>& set : modes[mode]) {
            for (const ReadPuzzle& puzzle : set) {
                const int size = static_cast<int>(puzzle.solution.size());
                // Grids of size 5 are exempt from both the fill range and the clue average.
                if (size < 10) {
                    continue;
                }
                int filled = 0;
                for (int k = 0; k < size; ++k) {
                    std::vector<bool> column(size), row(size);
                    for (int j = 0; j < size; ++j) {
                        column[j] = puzzle.solution[k][j] == 1;
                        row[j] = puzzle.solution[j][k] == 1;
                        // Adds the column's tiles only. Adding the row's as well would count every
                        // tile twice.
                        filled += puzzle.solution[k][j];
                    }
                    clueNumbers[size] +=
                        static_cast<long>(ClueOfLine(column).size() + ClueOfLine(row).size());
                    // One column and one row per step, so a puzzle of size 10 adds 20 lines.
                    lines[size] += 2;
                }
                // Whole numbers avoid rounding in the percentages. Size 10 allows 35 to 70 filled
                // tiles; size 15, with 225 tiles, allows 79 to 157.
                EXPECT_GE(filled * 100, 35 * size * size) << puzzle.name << " fills " << filled << " tiles";
                EXPECT_LE(filled * 100, 70 * size * size) << puzzle.name << " fills " << filled << " tiles";
            }
        }
    }
    // Fails when a size without a target appears in the catalogue, so a new size needs an entry in
    // the list above.
    ASSERT_EQ(clueNumbers.size(), std::size(targets)) << "the sizes of 10 and more";
    for (const Target& target : targets) {
        // Guards the division below against a size that has no puzzles.
        ASSERT_GT(lines[target.size], 0) << target.size;
        const double perLine = static_cast<double>(clueNumbers[target.size]) / lines[target.size];
        EXPECT_GE(perLine, target.clueNumbersPerLine) << "clue numbers per line at " << target.size;
    }
}

// Looks at the story mode only, the introduction included. Averages per set are compared, so the
// puzzles within a set may come in any order of difficulty, and two sets may be equal.
TEST_F(ShippedContent, DifficultyRisesFromSetToSet) {
    double previous = 0;
    const auto& story = shipped_->puzzles.games.at("glimmora7")[0];
    for (size_t set = 0; set < story.size(); ++set) {
        double total = 0;
        for (const ReadPuzzle& puzzle : story[set]) {
            total += puzzle.difficulty;
        }
        const double average = total / story[set].size();
        EXPECT_GE(average, previous) << shipped_->sets.modes[0][set].name;
        previous = average;
    }
}

TEST_F(ShippedContent, RulesEaseSmallGridsAndFitTheScreen) {
    const auto& rules = shipped_->rules.rules;
    ASSERT_EQ(rules.size(), 4u);
    // A start value above the expected numbers, so the first rule has nothing stricter to meet.
    // Each later rule is compared with the one before it, which relies on the sizes coming in
    // ascending order.
    int previousMistakes = 1000;
    for (const auto& [size, rule] : rules) {
        EXPECT_GT(rule.hints, 0) << size;
        EXPECT_GT(rule.hintReward, 0) << size;
        EXPECT_LE(rule.mistakes, previousMistakes) << size << ": larger grids forgive less";
        previousMistakes = rule.mistakes;
    }
    // The loop also accepts equal numbers throughout; this line demands a real drop between the
    // smallest and the largest grid.
    EXPECT_GT(rules.at(5).mistakes, rules.at(20).mistakes);
    // With the tile sizes game.xml's note gives, board and margins fit the 768 px height and
    // leave 320 px of the 1024 px width for the meters.
    const std::map<int, int> tileSize{{5, 80}, {10, 48}, {15, 36}, {20, 28}};
    for (const auto& [size, tile] : tileSize) {
        // The board takes 5 * 80 = 400, 10 * 48 = 480, 15 * 36 = 540 or 20 * 28 = 560 px, so the
        // top margin may be at most 368, 288, 228 or 208 px.
        EXPECT_LE(rules.at(size).offsetY + size * tile, 768) << size;
        // 704 px remain for the left margin and the board. At size 20 that leaves 704 - 560 = 144
        // px, room for 144 / 18 = 8 clue numbers by the cell size used above. A larger tile or
        // margin has to be paid for by the other.
        EXPECT_LE(rules.at(size).offsetX + size * tile, 1024 - 320) << size;
    }
}
