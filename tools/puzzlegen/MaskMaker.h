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
// of every edge between two colours, nearer edges first, up to a share of the tiles that keeps
// light areas, inner shapes and the cores of large patches open; then, while line reasoning gets
// stuck, one undecided tile at a time is changed (hill climbing on the undecided count).
// Refuses a puzzle that is still not line-solvable (hence not proven unique) or has no filled
// tile. Deterministic: the same picture always gives the same mask.
MaskChoice ChooseMask(const Picture& picture, const Palette& palette);

} // namespace puzzlegen
