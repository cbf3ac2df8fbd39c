#pragma once

#include "LineSolver.h"
#include "Palette.h"
#include "Picture.h"

#include <string>

namespace puzzlegen {

// The solution chosen for a picture, with how the line solver fares on it.
struct MaskChoice {
    bool ok = false;
    std::string reason; // why the picture was refused, when not ok
    Mask mask;
    LineSolveResult solve;
    int repairs = 0; // tiles changed to make the puzzle line-solvable
};

// Chooses which tiles of a picture are filled. An author's mask is taken as written and only
// checked. Otherwise the picture's outline is filled, then the darkest tiles and the darker side
// of every edge between two colours, until a share of the tiles that keeps light areas and inner
// shapes open; then, while line reasoning gets stuck, one undecided tile near the brightness
// threshold changes at a time. Refuses a puzzle that is still not line-solvable (hence not
// unique) or has no filled tile.
MaskChoice ChooseMask(const Picture& picture, const Palette& palette);

} // namespace puzzlegen
