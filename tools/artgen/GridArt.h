#pragma once

#include "BoardGeometry.h"
#include "Canvas.h"

namespace artgen {

// The play board and everything drawn on or beside it, in the warm paper look of the interface
// art. Each function gives one finished image.

// The board: clue margins banded in groups of five, the squared tile area with heavier lines
// every five tiles. Width() x Height() of the geometry.
Canvas DrawBoard(const BoardGeometry& board);

// The tile states side by side, one tile-sized cell each, in this order.
enum class TileState { Untouched, Dug, Marked, Miss };
inline constexpr int kTileStates = 4;
Canvas DrawTileStates(const BoardGeometry& board);

// The tile-sized overlays of a drag: revealing, marking, and the tile under the pointer.
enum class Highlight { Tile, Mark, Cursor };
Canvas DrawHighlight(const BoardGeometry& board, Highlight kind);

// The ribbon that stands left of the board on the play screen (its width leaves the board room).
inline constexpr int kBoardSideWidth = 20;
Canvas DrawBoardSide(const BoardGeometry& board);

// A puzzle selection thumbnail: an empty board of W x W tiles in a 3-pixel frame.
Canvas DrawSmallGrid(int size);

// The clue digit table (kDigitColumns x kDigitRows cells of kDigitCell pixels).
Canvas DrawGridNumbers();

} // namespace artgen
