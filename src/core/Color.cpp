/*
 * Converts colours between packed, float and component form and multiplies them, tracking whether
 * alpha is already applied. Premultiplied is the common step behind packing and mixed products.
 */
#include "core/Color.h"

#include <algorithm>

namespace zintra {

Color Color::FromPacked(uint32_t argb) {
    int a = static_cast<int>(argb >> 24);
    // 0x00FF8000 therefore becomes opaque 255, 128, 0.
    return Color(static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                 static_cast<int>(argb & 0xff), argb < 0x01000000u ? 255 : a);
}

Color Color::FromFloats(float r, float g, float b, float a) {
    auto toByte = [](float x) { return std::clamp(static_cast<int>(x * 255.0f + 0.5f), 0, 255); };
    return Color(toByte(r), toByte(g), toByte(b), toByte(a), true);
}

uint32_t Color::ToPackedPremultiplied() const {
    Color c = Premultiplied();
    return (static_cast<uint32_t>(c.alpha & 0xff) << 24) | (static_cast<uint32_t>(c.red & 0xff) << 16) |
           (static_cast<uint32_t>(c.green & 0xff) << 8) | static_cast<uint32_t>(c.blue & 0xff);
}

Color Color::Premultiplied() const {
    // Also stops alpha from being applied twice.
    if (alpha == 255 || premultiplied) {
        return Color(red, green, blue, alpha, true);
    }
    if (alpha == 0) {
        return Color(0, 0, 0, 0, true);
    }
    // Division truncates: red 200 at alpha 128 gives 100.
    return Color(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha, true);
}

Color Color::operator*(const Color& other) const {
    Color a = *this;
    Color b = other;
    if (a.premultiplied != b.premultiplied) {
        a = a.Premultiplied();
        b = b.Premultiplied();
    }
    // Dividing by 255 makes 255 the neutral factor; the result keeps the operands' shared kind.
    return Color(a.red * b.red / 255, a.green * b.green / 255, a.blue * b.blue / 255, a.alpha * b.alpha / 255,
                 a.premultiplied);
}

} // namespace zintra
