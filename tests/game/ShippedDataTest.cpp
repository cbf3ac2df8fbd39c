// The data the build ships (build/data, packed into main.pak) read with the game's own readers.
#include "support/ShippedCatalogue.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/Localization.h"
#include "data/TableExpressionHost.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/MyLocalization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// The palette image holds 8 x 6 colour cells.
constexpr int kPaletteColours = 48;

// Every test gets a fresh catalogue filled by the game's readers, with the problems of all the
// loading steps gathered in one error list. The tests then only read the result.
class ShippedData : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // The readers use paths relative to the working folder. It stays switched for the whole
        // test, and TearDown restores it even after a fatal failure.
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        zintra::TableExpressionHost host;
        zintra::Constants::Load(host, &errors_);
        // The catalogue is filled before the texts are loaded, because that loader is handed the
        // catalogue.
        ReadShippedCatalogue(catalogue_, &errors_);
        { glimmora::MyLocalization texts(catalogue_, &errors_); }
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_;
    zintra::ErrorList errors_;
    glimmora::Catalogue catalogue_;
};

TEST_F(ShippedData, LoadsWithoutErrorsIntoStoryAndBonusSets) {
    EXPECT_TRUE(errors_.messages.empty()) << errors_.messages.front();
    EXPECT_EQ(catalogue_.SetCount(glimmora::kGameKey, 0), 13) << "the introduction and 12 countries";
    EXPECT_EQ(catalogue_.SetCount(glimmora::kGameKey, 1), 4);
}

TEST_F(ShippedData, EveryPuzzleIsSquareRuledNamedAndPainted) {
    // At least 1, because the colour codes below are divided by it.
    const int shades = std::max(1, zintra::Constants::Lookup("shades").ToInt());
    int checked = 0;
    for (int mode = 0; mode < 2; ++mode) {
        for (int set = 0; set < catalogue_.PuzzleSetCount(glimmora::kGameKey, mode); ++set) {
            const std::string& setName = catalogue_.Set(glimmora::kGameKey, mode, set).name;
            for (int index = 0; index < catalogue_.PuzzleCount(glimmora::kGameKey, mode, set); ++index) {
                const glimmora::PuzzleEntry& puzzle = catalogue_.Puzzle(glimmora::kGameKey, mode, set, index);
                SCOPED_TRACE(setName + " " + puzzle.name);
                const int size = puzzle.Size();
                // The solution is stored by columns, so a square puzzle needs each one as long as
                // the puzzle's size.
                for (const auto& column : puzzle.solution) {
                    ASSERT_EQ(static_cast<int>(column.size()), size);
                }
                ASSERT_EQ(static_cast<int>(puzzle.art.size()), size);
                EXPECT_GT(catalogue_.GridRules(size).mistakes, 0) << "a rule for size " << size;
                EXPECT_FALSE(zintra::Localization::Text(puzzle.name).empty());
                EXPECT_FALSE(catalogue_.PuzzleInfo(setName, index).empty());
                for (const auto& column : puzzle.art) {
                    ASSERT_EQ(static_cast<int>(column.size()), size);
                    for (int code : column) {
                        // Dividing by the shade count gives the palette cell. With 5 shades, code
                        // 239 falls in cell 47, the last one, and 240 in cell 48, which fails. The
                        // only negative code accepted is -1.
                        EXPECT_TRUE(code == -1 || (code >= 0 && code / shades < kPaletteColours)) << code;
                    }
                }
                ++checked;
            }
        }
    }
    // An exact total, so that a puzzle or a whole set missing from the data fails here instead of
    // just shortening the loops.
    EXPECT_EQ(checked, 134);
}

} // namespace
