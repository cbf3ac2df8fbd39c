#pragma once

namespace zintra {

// Float rectangle (x, y, width, height) for clipping and image regions.
struct FRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const FRect&) const = default;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
};

// Integer rectangle for clears, read-backs and texture regions.
struct IRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const IRect&) const = default;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

struct FPoint {
    float x = 0;
    float y = 0;
    bool operator==(const FPoint&) const = default;
};

// The intersection of two rectangles; width and height are never negative.
FRect Intersect(const FRect& a, const FRect& b);

} // namespace zintra
