#pragma once

#include <cstdint>

namespace zintra {

// A colour of four 0-255 components with a flag telling whether red, green and blue are already
// multiplied by alpha. The device always receives packed premultiplied ARGB.
struct Color {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool premultiplied = false;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b) : red(r), green(g), blue(b) {}
    constexpr Color(int r, int g, int b, int a, bool pre = false)
        : red(r), green(g), blue(b), alpha(a), premultiplied(pre) {}

    // Alpha in bits 24-31; a value whose alpha byte is 0 counts as opaque.
    static Color FromPacked(uint32_t argb);
    // Components 0-1, rounded and clamped; such a colour counts as premultiplied.
    static Color FromFloats(float r, float g, float b, float a);
    static constexpr Color White() { return Color(255, 255, 255, 255); }

    uint32_t ToPackedPremultiplied() const;
    Color Premultiplied() const;

    // Component-wise product; colours of different kinds are made premultiplied first.
    Color operator*(const Color& other) const;
    bool operator==(const Color&) const = default;
};

} // namespace zintra
