#pragma once

#include "Palette.h"
#include "PngFile.h"
#include "game/rules/LineSolver.h"

#include <optional>
#include <string>
#include <vector>

namespace puzzlegen {

// The generator proves its puzzles with the game's own line solver.
using glimmora::Cell;
using glimmora::Clue;
using glimmora::ClueOfLine;
using glimmora::GridSolver;
using glimmora::LineSolveResult;
using glimmora::Mask;
using glimmora::SolveLine;

// A square picture over the shared palette: one art code per tile (-1 outside the picture),
// row-major, and optionally the author's own choice of filled tiles.
struct Picture {
    int size = 0;
    std::vector<int> codes;
    std::optional<Mask> mask;
    std::string source; // where the picture comes from, for the credits

    int At(int x, int y) const { return codes[y * size + x]; }
};

// Text pixel art:
//   # comment lines; "source TEXT" names the origin
//   legend              then one "CHAR COLOUR SHADE" line per letter ("." is outside the picture)
//   picture             then one row of `size` letters per line, `size` lines
//   mask                optional: rows of "1" (filled) and "0" (empty)
std::optional<Picture> ParsePicture(const std::string& text, const Palette& palette, std::string& error);
std::string FormatPicture(const Picture& picture, const Palette& palette);

// Shrinks a colour emoji to size x size tiles: the glyph's visible box is centred in a square,
// each tile averages the pixels it covers (weighted by their opacity), tiles less than
// half covered lie outside the picture, and the rest take the nearest palette code.
Picture RenderPicture(const RgbaImage& glyph, int size, const Palette& palette);

} // namespace puzzlegen
