#pragma once

#include "Canvas.h"

namespace artgen {

// Clue numbers drawn as rounded pen strokes, so the digit table needs no font file. Glyphs are
// designed in a box 6 units wide and 10 high.
struct NumberStyle {
    float height = 16;   // digit height in pixels
    float stroke = 2.6f; // pen width in pixels
    float outline = 0;   // extra width of the outline pen on each side (0: no outline)
    Rgba fill;
    Rgba outlineColour;
};

// Width in pixels of a number drawn at the style's height.
float NumberWidth(int number, const NumberStyle& style);
// Draws a non-negative number centred on (cx, cy).
void DrawNumber(Canvas& canvas, int number, float cx, float cy, const NumberStyle& style);

} // namespace artgen
