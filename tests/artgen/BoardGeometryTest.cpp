// The geometry artgen draws the boards with must agree with the grid rules the game reads, and
// the boards must fit the play screen beside the side panel.
#include "BoardGeometry.h"
#include "GridArt.h"

#include "data/XMLParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace artgen;

namespace {

struct Offsets {
    int x = 0;
    int y = 0;
};

std::map<int, Offsets> ReadGridRules() {
    std::map<int, Offsets> rules;
    zintra::XMLParser parser;
    if (!parser.OpenSource(GLIMMORA_SOURCE_DIR "/content/properties/game.xml")) {
        return rules;
    }
    zintra::XmlItem item;
    while (parser.ReadItem(item)) {
        if (item.kind == zintra::XmlItemKind::StartTag && item.value == "grid") {
            rules[std::stoi(item.attributes["size"])] = {std::stoi(item.attributes["offset-x"]),
                                                         std::stoi(item.attributes["offset-y"])};
        }
    }
    return rules;
}

} // namespace

TEST(BoardGeometry, MarginsMatchTheGridRules) {
    std::map<int, Offsets> rules = ReadGridRules();
    ASSERT_EQ(rules.size(), Boards().size());
    for (const BoardGeometry& board : Boards()) {
        SCOPED_TRACE(board.size);
        ASSERT_EQ(rules.count(board.size), 1u);
        EXPECT_EQ(board.offsetX, rules[board.size].x);
        EXPECT_EQ(board.offsetY, rules[board.size].y);
    }
}

TEST(BoardGeometry, BoardsFitThePlayScreenAndHoldTheirClues) {
    constexpr int kScreenWidth = 1024;
    constexpr int kScreenHeight = 768;
    constexpr int kSidePanelWidth = 260; // hud_back_ipad
    // The longest clue line of each size in the catalogue, with room for one more.
    const std::map<int, int> longestClues = {{5, 3}, {10, 5}, {15, 7}, {20, 8}};
    for (const BoardGeometry& board : Boards()) {
        SCOPED_TRACE(board.size);
        EXPECT_LE(board.Width() + kBoardSideWidth + kSidePanelWidth, kScreenWidth);
        EXPECT_LE(board.Height(), kScreenHeight);
        EXPECT_GE(board.RowClueCapacity(), longestClues.at(board.size));
        EXPECT_GE(board.ColumnClueCapacity(), longestClues.at(board.size));
    }
}

TEST(BoardGeometry, ThumbnailTilesAreWholePixels) {
    for (const BoardGeometry& board : Boards()) {
        EXPECT_EQ(SmallGridTile(board.size) * board.size, kSmallTileArea) << board.size;
        Canvas thumbnail = DrawSmallGrid(board.size);
        // The game takes the tile size as (width - 6) / W.
        EXPECT_EQ((thumbnail.Width() - 2 * kSmallGridFrame) % board.size, 0);
        EXPECT_EQ(thumbnail.Width(), thumbnail.Height());
    }
}

TEST(BoardGeometry, FindsOnlyTheSizesItDraws) {
    EXPECT_EQ(FindBoard(10)->tile, 48);
    EXPECT_EQ(FindBoard(7), nullptr);
    EXPECT_EQ(FindBoard(0), nullptr);
}

TEST(BoardGeometry, DigitCellsFollowTheGridsLookup) {
    struct Case {
        int number, look, size, cell;
    };
    const Case cases[] = {
        {1, 0, 5, 0},    // first cell: number 1, hovered line
        {25, 3, 15, 99}, // last cell of the small-board looks
        {1, 0, 20, 100}, // boards above 15 use rows 4 to 7
        {7, 1, 20, 131}, // row 5, seventh cell
        {0, 1, 10, -1},  // no cell for 0
        {26, 1, 10, -1}, // beyond the row
        {3, 4, 10, -1},  // no fifth look
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigitCellIndex(c.number, c.look, c.size), c.cell)
            << c.number << " look " << c.look << " size " << c.size;
    }
}
