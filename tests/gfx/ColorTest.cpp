/*
 * Checks colour arithmetic against packed values worked out by hand, then the words that scripts
 * use for draw modes. A colour carries a flag that says whether its channels are already
 * multiplied by alpha, and both packing and products depend on it.
 */
#include "core/Color.h"
#include "core/DrawMode.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

TEST(Color, PackedValueWithoutAlphaIsOpaque) {
    // An alpha byte of 0 is read as 255, so this packed form cannot express full transparency.
    Color c = Color::FromPacked(0x00ff0000u);
    EXPECT_EQ(c, Color(255, 0, 0, 255));
    EXPECT_EQ(Color::FromPacked(0x80102030u), Color(0x10, 0x20, 0x30, 0x80));
}

TEST(Color, ReachesTheDevicePremultiplied) {
    // Multiplied channels are cut, not rounded: 50 * 100 / 255 is 19.6 and packs as 0x13, which is
    // 19. A colour flagged as premultiplied passes through unchanged.
    struct Case {
        Color color;
        uint32_t packed;
    } cases[] = {
        {Color(255, 0, 0, 128), 0x80800000u},            // 255 * 128 / 255
        {Color::FromFloats(1, 0, 0, 0.5f), 0x80ff0000u}, // already premultiplied: unchanged
        {Color(10, 20, 30, 0), 0x00000000u},
        {Color(10, 20, 30), 0xff0a141eu},
        {Color(200, 100, 50, 255, false), 0xffc86432u},
        {Color(200, 100, 50, 100, true), 0x64c86432u},
        {Color(200, 100, 50, 100), 0x644e2713u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color.ToPackedPremultiplied(), c.packed) << std::hex << c.packed;
    }
    EXPECT_TRUE(Color::FromFloats(1, 0, 0, 0.5f).premultiplied);
    // Values are clamped to 0..1 first; 0.5 gives 127.5, which becomes 128.
    EXPECT_EQ(Color::FromFloats(2.0f, -1.0f, 0.5f, 1.0f), Color(255, 0, 128, 255, true));
}

TEST(Color, ProductKeepsOrUnifiesTheKind) {
    Color a(255, 128, 0, 255);
    Color b(128, 255, 255, 128);
    EXPECT_EQ(a * b, Color(128, 128, 0, 128, false));
    // Mixed kinds: both made premultiplied first.
    Color c = Color(255, 255, 255, 128) * Color(255, 0, 0, 255, true);
    EXPECT_EQ(c, Color(128, 0, 0, 128, true));
}

TEST(DrawMode, ScriptWords) {
    EXPECT_EQ(DrawModeFromScriptWord("additive"), DrawMode::Additive);
    EXPECT_EQ(DrawModeFromScriptWord("multiply"), DrawMode::Multiply);
    EXPECT_EQ(DrawModeFromScriptWord("overlay"), DrawMode::Overlay);
    EXPECT_EQ(DrawModeFromScriptWord("softlight"), DrawMode::Softlight);
    EXPECT_EQ(DrawModeFromScriptWord("subtractive"), DrawMode::Subtractive);
    EXPECT_EQ(DrawModeFromScriptWord("none"), DrawMode::Replace);
    // Case matters in these words, and an unknown word falls back to Normal.
    EXPECT_EQ(DrawModeFromScriptWord("Additive"), DrawMode::Normal);
    EXPECT_EQ(DrawModeFromScriptWord("sparkle"), DrawMode::Normal);
}

} // namespace
} // namespace zintra
