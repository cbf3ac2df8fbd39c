#pragma once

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
// checked. Otherwise the solution is drawn like ink on paper: the ink map (InkMap.h) says which
// tiles the picture asks to fill (outline, the darker side of edges between colours, dark
// features) and which to keep open (light areas, highlights, gaps, cores of large patches), and
// a local search (MaskSearch.h) settles each tile between those wishes and lines that break into
// several runs, filling 36 to 62 % of all tiles within what the clue margins hold. Then, while
// line reasoning gets stuck, one undecided tile at a time is changed, the cheapest first (hill
// climbing on the undecided count). Refuses a puzzle that is still not line-solvable (hence not
// proven unique) or has no filled tile. Deterministic: the same picture always gives the same mask.
MaskChoice ChooseMask(const Picture& picture, const Palette& palette);

} // namespace puzzlegen
