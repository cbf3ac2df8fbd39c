/*
 * Draws whole numbers as polylines. NumberWidth and DrawNumber turn the number into decimal digits
 * and scale the glyph units by height / 10; Strokes then looks up each digit's point lists and
 * draws the segments with Canvas::Line. An outline is the same drawing made first with a wider
 * pen.
 */
#include "DigitStrokes.h"

#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

using Stroke = std::vector<std::pair<float, float>>;

// Points are in glyph units with y growing downwards; a digit with several strokes lifts the pen
// between them. The index is not checked, so digit must be 0 to 9, which the callers get from the
// text of a non-negative number.
const std::vector<Stroke>& Glyph(int digit) {
    static const std::vector<Stroke> kGlyphs[10] = {
        {{{3, 0},
          {5, 0.6f},
          {6, 2.5f},
          {6, 7.5f},
          {5, 9.4f},
          {3, 10},
          {1, 9.4f},
          {0, 7.5f},
          {0, 2.5f},
          {1, 0.6f},
          {3, 0}}},
        {{{1.2f, 2}, {3.6f, 0}, {3.6f, 10}}},
        {{{0.3f, 2.2f}, {1.5f, 0.4f}, {3, 0}, {4.6f, 0.4f}, {5.7f, 2}, {5.4f, 3.9f}, {0, 10}, {6, 10}}},
        {{{0.3f, 1}, {1.8f, 0}, {4.2f, 0}, {5.6f, 1.2f}, {5.6f, 3.4f}, {4, 4.8f}, {2.2f, 4.8f}},
         {{4, 4.8f}, {5.8f, 6.2f}, {5.8f, 8.6f}, {4.3f, 10}, {1.7f, 10}, {0.2f, 9}}},
        {{{4.6f, 10}, {4.6f, 0}, {0, 7}, {6, 7}}},
        {{{5.6f, 0},
          {0.9f, 0},
          {0.5f, 4.4f},
          {2, 3.8f},
          {4, 3.8f},
          {5.8f, 5.2f},
          {5.8f, 8.4f},
          {4.3f, 10},
          {1.7f, 10},
          {0.2f, 9}}},
        {{{5, 0.4f},
          {3.5f, 0},
          {1.5f, 0.6f},
          {0.3f, 3},
          {0, 6},
          {0.3f, 8.8f},
          {1.6f, 10},
          {4.4f, 10},
          {5.8f, 8.8f},
          {5.8f, 6.4f},
          {4.5f, 5.2f},
          {1.6f, 5.2f},
          {0.2f, 6.4f}}},
        {{{0, 0}, {6, 0}, {2.4f, 10}}},
        {{{3, 0},
          {4.8f, 0.4f},
          {5.4f, 2.2f},
          {4.8f, 4},
          {3, 4.8f},
          {1.2f, 4},
          {0.6f, 2.2f},
          {1.2f, 0.4f},
          {3, 0}},
         {{3, 4.8f},
          {5.2f, 5.6f},
          {6, 7.4f},
          {5.2f, 9.4f},
          {3, 10},
          {0.8f, 9.4f},
          {0, 7.4f},
          {0.8f, 5.6f},
          {3, 4.8f}}},
        {{{0.2f, 9.6f},
          {2.5f, 10},
          {4.5f, 9.4f},
          {5.7f, 7},
          {6, 4},
          {5.7f, 1.2f},
          {4.4f, 0},
          {1.6f, 0},
          {0.2f, 1.2f},
          {0.2f, 3.6f},
          {1.5f, 4.8f},
          {4.4f, 4.8f},
          {5.8f, 3.6f}}},
    };
    return kGlyphs[digit];
}

constexpr float kGlyphWidth = 6;
constexpr float kGlyphHeight = 10;
constexpr float kAdvance = 8.2f; // glyph width plus the gap between two digits

void Strokes(Canvas& canvas, const std::string& digits, float left, float top, float scale, float width,
             Rgba colour) {
    for (size_t i = 0; i < digits.size(); ++i) {
        float x0 = left + i * kAdvance * scale;
        for (const Stroke& stroke : Glyph(digits[i] - '0')) {
            // Starts at the second point because a segment needs the one before it. The round caps
            // of neighbouring segments overlap and fill the joints.
            for (size_t p = 1; p < stroke.size(); ++p) {
                canvas.Line(x0 + stroke[p - 1].first * scale, top + stroke[p - 1].second * scale,
                            x0 + stroke[p].first * scale, top + stroke[p].second * scale, width, colour);
            }
        }
    }
}

} // namespace

float NumberWidth(int number, const NumberStyle& style) {
    // A negative number is measured as 0, just as DrawNumber draws it, so the centring stays
    // right.
    size_t count = std::to_string(number < 0 ? 0 : number).size();
    float scale = style.height / kGlyphHeight;
    // The last digit has no gap after it: 12 at height 16 is (8.2 + 6) * 1.6 = 22.72 pixels. This
    // measures the pen's path; the ink reaches half a pen width further on each side.
    return ((count - 1) * kAdvance + kGlyphWidth) * scale;
}

void DrawNumber(Canvas& canvas, int number, float cx, float cy, const NumberStyle& style) {
    std::string digits = std::to_string(number < 0 ? 0 : number);
    float scale = style.height / kGlyphHeight;
    float left = cx - NumberWidth(number, style) * 0.5f;
    float top = cy - style.height * 0.5f;
    // The outline of all digits goes down before any fill, or the outline of the second digit
    // could cover part of the first. A stroke of 2.8 with outline 1.6 needs a pen of 6.
    if (style.outline > 0) {
        Strokes(canvas, digits, left, top, scale, style.stroke + 2 * style.outline, style.outlineColour);
    }
    Strokes(canvas, digits, left, top, scale, style.stroke, style.fill);
}

} // namespace artgen
