/*
 * Finds the overlap of two float rectangles edge by edge.
 */
#include "core/Rect.h"

#include <algorithm>

namespace zintra {

FRect Intersect(const FRect& a, const FRect& b) {
    float left = std::max(a.x, b.x);
    float top = std::max(a.y, b.y);
    float right = std::min(a.x + a.width, b.x + b.width);
    float bottom = std::min(a.y + a.height, b.y + b.height);
    // For x spans 0 to 10 and 20 to 30, right - left is -10 and becomes width 0.
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

} // namespace zintra
