// Checks the catalogue that ships in content/: the sets the story and bonus modes need, and
// every puzzle read back from the generated table the way the game reads it.
#include "Catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace puzzlegen;

namespace {

// A grid text as the game decodes it: rows split at spaces, the k-th code of a row goes to
// column k. Solutions are one digit per tile, art two letters ("0?" is no picture).
std::vector<std::vector<int>> DecodeGrid(const std::string& text, bool art) {
    std::vector<std::vector<int>> columns;
    std::istringstream rows(text);
    std::string row;
    while (rows >> row) {
        size_t width = art ? 2 : 1;
        for (size_t k = 0; k * width < row.size(); ++k) {
            if (columns.size() <= k) {
                columns.resize(k + 1);
            }
            int value = 0;
            if (!art) {
                value = row[k] - '0';
            } else if (row[2 * k] == '0') {
                value = -1;
            } else {
                value = (row[2 * k] - 'A') * 26 + (row[2 * k + 1] - 'A');
            }
            columns[k].push_back(value);
        }
    }
    return columns;
}

std::string Between(const std::string& text, size_t& at, const std::string& open, const std::string& close) {
    size_t begin = text.find(open, at);
    if (begin == std::string::npos) {
        return "";
    }
    begin += open.size();
    size_t end = text.find(close, begin);
    at = end;
    return text.substr(begin, end - begin);
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

class ShippedContent : public testing::Test {
protected:
    static void SetUpTestSuite() {
        catalogue_ = new std::optional<Catalogue>(BuildCatalogue(GLIMMORA_SOURCE_DIR "/content", *problems_));
    }
    static void TearDownTestSuite() {
        delete catalogue_;
        catalogue_ = nullptr;
    }
    static std::vector<std::string>* problems_;
    static std::optional<Catalogue>* catalogue_;
};

std::vector<std::string>* ShippedContent::problems_ = new std::vector<std::string>();
std::optional<Catalogue>* ShippedContent::catalogue_ = nullptr;

} // namespace

TEST_F(ShippedContent, EveryPuzzleIsAccepted) {
    ASSERT_TRUE(*catalogue_);
    for (const std::string& problem : *problems_) {
        ADD_FAILURE() << problem;
    }
}

TEST_F(ShippedContent, HasTheStoryAndBonusSets) {
    ASSERT_TRUE(*catalogue_);
    const Catalogue& catalogue = **catalogue_;
    ASSERT_EQ(catalogue.modes[0].size(), 13u) << "the introduction and 12 countries";
    ASSERT_EQ(catalogue.modes[1].size(), 4u);

    std::vector<int> introSizes;
    for (const GeneratedPuzzle& puzzle : catalogue.modes[0][0].puzzles) {
        introSizes.push_back(puzzle.picture.size);
    }
    EXPECT_EQ(introSizes, (std::vector<int>{5, 5, 5, 5, 10, 10}));

    double previousSize = 0;
    for (size_t set = 1; set < catalogue.modes[0].size(); ++set) {
        const GeneratedSet& generated = catalogue.modes[0][set];
        EXPECT_EQ(generated.puzzles.size(), 8u) << generated.source->key;
        EXPECT_NE(generated.source->fields.count("at"), 0u)
            << generated.source->key << " needs a map position";
        double size = 0;
        for (const GeneratedPuzzle& puzzle : generated.puzzles) {
            size += puzzle.picture.size;
        }
        size /= generated.puzzles.size();
        EXPECT_GE(size, previousSize) << generated.source->key << ": sizes grow along the story";
        previousSize = size;
    }
    EXPECT_EQ(catalogue.modes[0][1].puzzles.front().picture.size, 10);
    EXPECT_EQ(catalogue.modes[0].back().puzzles.front().picture.size, 20);

    const char* unlocks[] = {"3", "6", "9", "12"};
    for (size_t set = 0; set < 4; ++set) {
        const GeneratedSet& generated = catalogue.modes[1][set];
        EXPECT_EQ(generated.puzzles.size(), 8u) << generated.source->key;
        EXPECT_EQ(generated.source->fields.at("unlock"), unlocks[set]);
        int large = 0;
        for (const GeneratedPuzzle& puzzle : generated.puzzles) {
            large += puzzle.picture.size >= 15 ? 1 : 0;
        }
        EXPECT_EQ(large, 8) << "bonus puzzles are 15 x 15 and 20 x 20";
    }
}

TEST_F(ShippedContent, TablesReadBackAsUniqueLineSolvablePuzzles) {
    ASSERT_TRUE(*catalogue_);
    const Catalogue& catalogue = **catalogue_;
    const std::string table = PuzzleTableXml(catalogue);
    const std::string texts = LocalizationEntries(catalogue);
    const std::string rules = ReadText(GLIMMORA_SOURCE_DIR "/content/properties/game.xml");
    // How many clue numbers the margins in game.xml hold (see the note in that file).
    const std::map<int, size_t> clueRoom{{5, 3}, {10, 5}, {15, 8}, {20, 8}};
    std::set<std::string> names;
    size_t at = 0;
    for (int mode = 0; mode < 2; ++mode) {
        for (const GeneratedSet& set : catalogue.modes[mode]) {
            EXPECT_NE(texts.find("<id tag=\"" + set.source->key + "\" value=\""), std::string::npos);
            for (const GeneratedPuzzle& puzzle : set.puzzles) {
                const std::string& key = puzzle.source->key;
                EXPECT_TRUE(names.insert(key).second) << key << " twice";
                EXPECT_NE(texts.find("<id tag=\"" + key + "\" value=\""), std::string::npos) << key;
                EXPECT_NE(texts.find("<puzzle>" + puzzle.source->info + "</puzzle>"), std::string::npos)
                    << key;

                // The next puzzle of the table is this one.
                std::string name = Between(table, at, "<puzzle name=\"", "\"");
                ASSERT_EQ(name, key);
                std::vector<std::vector<int>> solution =
                    DecodeGrid(Between(table, at, "<grid>", "</grid>"), false);
                std::vector<std::vector<int>> art = DecodeGrid(Between(table, at, "<art>", "</art>"), true);
                const int size = static_cast<int>(solution.size());
                ASSERT_EQ(size, puzzle.picture.size) << key;
                ASSERT_EQ(art.size(), solution.size()) << key;
                EXPECT_NE(rules.find("<grid size=\"" + std::to_string(size) + "\""), std::string::npos)
                    << key << ": no rule for size " << size;
                ASSERT_TRUE(clueRoom.count(size)) << key;

                Mask mask(size * size);
                int filled = 0;
                for (int x = 0; x < size; ++x) {
                    ASSERT_EQ(solution[x].size(), static_cast<size_t>(size)) << key << " is not square";
                    ASSERT_EQ(art[x].size(), static_cast<size_t>(size)) << key;
                    for (int y = 0; y < size; ++y) {
                        const int value = solution[x][y], code = art[x][y];
                        ASSERT_TRUE(value == 0 || value == 1) << key;
                        ASSERT_TRUE(code >= -1 && code < catalogue.palette.CodeCount())
                            << key << ": code " << code;
                        EXPECT_FALSE(value == 1 && code < 0) << key << ": a filled tile needs a colour";
                        mask[y * size + x] = value == 1;
                        filled += value;
                    }
                }
                EXPECT_GT(filled, size * size / 6) << key << " is almost empty";
                GridSolver solver = GridSolver::FromMask(size, size, mask);
                EXPECT_EQ(solver.SolveByLines().outcome, LineSolveResult::Outcome::Solved) << key;
                EXPECT_EQ(solver.CountSolutions(), 1) << key;
                for (int y = 0; y < size; ++y) {
                    std::vector<bool> row(size), column(size);
                    for (int x = 0; x < size; ++x) {
                        row[x] = mask[y * size + x];
                        column[x] = mask[x * size + y];
                    }
                    EXPECT_LE(ClueOfLine(row).size(), clueRoom.at(size)) << key << " row " << y;
                    EXPECT_LE(ClueOfLine(column).size(), clueRoom.at(size)) << key << " column " << y;
                }
            }
        }
    }
}

TEST_F(ShippedContent, DifficultyRisesFromSetToSet) {
    ASSERT_TRUE(*catalogue_);
    const Catalogue& catalogue = **catalogue_;
    double previous = 0;
    for (const GeneratedSet& set : catalogue.modes[0]) {
        double total = 0;
        for (const GeneratedPuzzle& puzzle : set.puzzles) {
            total += puzzle.choice.solve.difficulty;
        }
        const double average = total / set.puzzles.size();
        EXPECT_GE(average, previous) << set.source->key;
        previous = average;
    }
}
