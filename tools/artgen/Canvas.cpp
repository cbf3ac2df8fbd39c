/*
 * Draws shapes into an array of floating-point pixels. A shape supplies a function that turns a
 * pixel centre into coverage, usually by way of its signed distance from the edge; Cover runs it
 * over the shape's bounding box and Blend composites the result. The gradient has its own loop
 * because its colour changes per row. Colours are rounded to 8 bits when exported through Argb, so
 * stacked blends don't add up rounding errors.
 */
#include "Canvas.h"

#include "gfx/ImageCodecs.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Coverage of a pixel whose centre lies at signed distance d from an edge (negative inside).
float EdgeCoverage(float d) {
    // The edge is a ramp one pixel wide: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0.
    return Clamp01(0.5f - d);
}

// Symmetry folds the point into one quadrant, measured from the centre of the corner arc. For a 10
// x 10 square at the origin with radius 2, the point (10, 5) has qx = 2 and qy = -3, giving 2 - 2
// = 0: on the edge.
float RoundRectDistance(float px, float py, float x, float y, float w, float h, float radius) {
    float cx = x + w * 0.5f;
    float cy = y + h * 0.5f;
    float qx = std::fabs(px - cx) - (w * 0.5f - radius);
    float qy = std::fabs(py - cy) - (h * 0.5f - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The min term counts inside the inner box, where outside is 0; without it all those points
    // would read -radius.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

Rgba Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, Rgba{0, 0, 0, 0}) {}

void Canvas::Blend(int x, int y, Rgba colour, float coverage) {
    // Clipping here lets shapes and pasted canvases hang over the border.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    float a = colour.a * Clamp01(coverage);
    // Also keeps outA above zero for the divisions below.
    if (a <= 0) {
        return;
    }
    Rgba& d = pixels_[static_cast<size_t>(y) * width_ + x];
    // Channels are stored without alpha multiplied in, so they are weighted by alpha and divided
    // by the new one. Half-opaque over half-opaque gives 0.5 + 0.25 = 0.75, with the new colour
    // counting for two thirds.
    float outA = a + d.a * (1 - a);
    d.r = (colour.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (colour.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (colour.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

template <typename Coverage>
void Canvas::Cover(float x0, float y0, float x1, float y1, Coverage coverage, Rgba colour) {
    // One pixel more on each side, since the soft edge reaches half a pixel beyond the shape.
    int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    int right = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
    int bottom = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            Blend(x, y, colour, coverage(x + 0.5f, y + 0.5f));
        }
    }
}

void Canvas::FillRect(float x, float y, float w, float h, Rgba colour) {
    RoundRect(x, y, w, h, 0, colour);
}

void Canvas::RoundRect(float x, float y, float w, float h, float radius, Rgba colour, float strokeWidth) {
    // A radius above half the shorter side would make the inner box of the distance function
    // negative.
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    Cover(
        x, y, x + w, y + h,
        [&](float px, float py) {
            float d = RoundRectDistance(px, py, x, y, w, h, radius);
            float cover = EdgeCoverage(d);
            if (strokeWidth > 0) {
                // A second ramp at the inner edge: with a stroke of 3, d = -3 gives 0.5 and d = -4
                // gives 0, so the middle stays untouched.
                cover = std::min(cover, Clamp01(0.5f + d + strokeWidth));
            }
            return cover;
        },
        colour);
}

void Canvas::RoundRectGradient(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom) {
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    int first = std::max(0, static_cast<int>(std::floor(y)));
    int last = std::min(height_, static_cast<int>(std::ceil(y + h)));
    for (int row = first; row < last; ++row) {
        float t = h > 1 ? Clamp01((row + 0.5f - y) / h) : 0;
        Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
               top.a + (bottom.a - top.a) * t};
        for (int col = std::max(0, static_cast<int>(std::floor(x)));
             col < std::min(width_, static_cast<int>(std::ceil(x + w))); ++col) {
            Blend(col, row, c, EdgeCoverage(RoundRectDistance(col + 0.5f, row + 0.5f, x, y, w, h, radius)));
        }
    }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Rgba colour) {
    float half = width * 0.5f;
    float dx = x1 - x0;
    float dy = y1 - y0;
    float lengthSquared = dx * dx + dy * dy;
    Cover(
        std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
        [&](float px, float py) {
            // Clamping the projection to the segment measures points past an end from that end,
            // which makes the round caps. A line of zero length becomes a dot.
            float t = lengthSquared > 0 ? Clamp01(((px - x0) * dx + (py - y0) * dy) / lengthSquared) : 0;
            return EdgeCoverage(std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - half);
        },
        colour);
}

void Canvas::Circle(float cx, float cy, float radius, Rgba colour) {
    Cover(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [&](float px, float py) { return EdgeCoverage(std::hypot(px - cx, py - cy) - radius); }, colour);
}

void Canvas::Paste(const Canvas& other, int x, int y) {
    for (int row = 0; row < other.height_; ++row) {
        for (int col = 0; col < other.width_; ++col) {
            // Uses the source pixel's own alpha, so its transparent parts leave this canvas as it
            // was.
            Blend(x + col, y + row, other.At(col, row), 1);
        }
    }
}

std::vector<uint32_t> Canvas::Argb() const {
    std::vector<uint32_t> out(pixels_.size());
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        out[i] = byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);
    }
    return out;
}

bool Canvas::SavePng(const std::string& path) const {
    std::vector<uint32_t> argb = Argb();
    return zintra::WritePng(path, argb.data(), width_, height_);
}

} // namespace artgen
