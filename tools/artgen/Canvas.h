#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// A straight-alpha RGBA colour with channels in 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Makes a colour from 0xRRGGBB and an opacity.
Rgba Hex(uint32_t rgb, float alpha = 1.0f);

// A picture drawn by code: shapes are covered by signed distance, so edges are smooth at any size
// without supersampling. Everything is composited "over" what is there.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Blends colour over the pixel with the given coverage (0..1).
    void Blend(int x, int y, Rgba colour, float coverage);
    void FillRect(float x, float y, float w, float h, Rgba colour);
    // A rounded rectangle; with strokeWidth > 0 only a ring of that width inside its edge.
    void RoundRect(float x, float y, float w, float h, float radius, Rgba colour, float strokeWidth = 0);
    // A vertical blend from top to bottom colour inside a rounded rectangle.
    void RoundRectGradient(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom);
    // A line with round caps.
    void Line(float x0, float y0, float x1, float y1, float width, Rgba colour);
    void Circle(float cx, float cy, float radius, Rgba colour);
    // Copies another canvas over this one at (x, y).
    void Paste(const Canvas& other, int x, int y);

    // Pixels as 0xAARRGGBB, rows top to bottom, for the PNG writer.
    std::vector<uint32_t> Argb() const;
    bool SavePng(const std::string& path) const;

private:
    template <typename Coverage>
    void Cover(float x0, float y0, float x1, float y1, Coverage coverage, Rgba colour);

    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

} // namespace artgen
