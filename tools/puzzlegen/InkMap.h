#pragma once

#include "Palette.h"
#include "Picture.h"

#include <vector>

namespace puzzlegen {

// How much each tile of a picture asks to be filled in the puzzle's solution, so that the
// solution reads like an ink drawing of the picture: the outline, the darker side of every edge
// between two colours and small dark features ask to be filled; light areas, highlights, the
// lighter side of an edge (the gap that keeps two parts apart) and the cores of large patches ask
// to stay empty. ChooseMask weighs these wishes against the structure of the clues.
struct InkMap {
    int size = 0;
    std::vector<bool> inside; // row-major; tiles outside the picture always stay empty
    std::vector<int> want;    // row-major, in points: > 0 asks to be filled, < 0 to stay empty
};

// Two shown colours this far apart or more (ColourDistance) make an edge.
constexpr int kEdgeContrast = 45;

InkMap MakeInkMap(const Picture& picture, const Palette& palette);

} // namespace puzzlegen
