#include "BoardGeometry.h"

namespace artgen {

namespace {

// Tile sizes keep the largest board (offset + W x tile) within 704 px, leaving room on the
// 1024 x 768 play screen for the meters; clue cells hold the longest clue line of each size.
constexpr BoardGeometry kBoards[] = {
    {5, 80, 72, 72, 24},
    {10, 48, 110, 110, 22},
    {15, 36, 152, 152, 19},
    {20, 28, 144, 144, 18},
};

} // namespace

std::span<const BoardGeometry> Boards() {
    return kBoards;
}

const BoardGeometry* FindBoard(int size) {
    for (const BoardGeometry& board : kBoards) {
        if (board.size == size) {
            return &board;
        }
    }
    return nullptr;
}

int SmallGridTile(int size) {
    return size > 0 ? kSmallTileArea / size : 0;
}

int DigitCellIndex(int number, int look, int size) {
    if (number < 1 || number > kDigitColumns || look < 0 || look >= kDigitLooks) {
        return -1;
    }
    int row = look + (size > 15 ? kDigitLooks : 0);
    return row * kDigitColumns + number - 1;
}

} // namespace artgen
