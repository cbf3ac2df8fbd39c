#include "EmojiFont.h"
#include "PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace puzzlegen;

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xffff);
}

std::vector<std::uint8_t> SmallPng() {
    RgbaImage image{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
    std::filesystem::path path = std::filesystem::path(GLIMMORA_BINARY_DIR) / "emoji_font_test.png";
    EXPECT_TRUE(WritePng(path.string(), image));
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
}

// A font with three tables: cmap (format 12: U+1F600 -> glyph 5), CBLC (one strike of 109 ppem,
// one index subtable of format 1 for glyph 5) and CBDT (the glyph as image format 17).
std::vector<std::uint8_t> MakeFont(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> cmap, cblc, cbdt;
    Put16(cmap, 0); // version
    Put16(cmap, 1); // one subtable
    Put16(cmap, 3);
    Put16(cmap, 10);
    Put32(cmap, 12); // offset of the subtable
    Put16(cmap, 12); // format 12
    Put16(cmap, 0);
    Put32(cmap, 28); // length
    Put32(cmap, 0);  // language
    Put32(cmap, 1);  // one group
    Put32(cmap, 0x1F600);
    Put32(cmap, 0x1F600);
    Put32(cmap, 5);

    Put32(cbdt, 0x00030000); // version; the glyph data starts at offset 4
    for (int i = 0; i < 5; ++i) {
        cbdt.push_back(0); // small glyph metrics
    }
    Put32(cbdt, static_cast<std::uint32_t>(png.size()));
    cbdt.insert(cbdt.end(), png.begin(), png.end());

    Put32(cblc, 0x00030000);
    Put32(cblc, 1); // one strike
    // Bitmap size record (48 bytes): the index subtable array follows it at offset 56.
    Put32(cblc, 56);
    Put32(cblc, 0);
    Put32(cblc, 1); // one index subtable
    Put32(cblc, 0);
    for (int i = 0; i < 24; ++i) {
        cblc.push_back(0); // line metrics
    }
    Put16(cblc, 5); // first glyph
    Put16(cblc, 5); // last glyph
    cblc.push_back(109);
    cblc.push_back(109);
    cblc.push_back(32);
    cblc.push_back(1);
    // Index subtable array: glyphs 5..5, subtable 8 bytes after the array's start.
    Put16(cblc, 5);
    Put16(cblc, 5);
    Put32(cblc, 8);
    // Index subtable format 1, image format 17, image data at CBDT offset 4.
    Put16(cblc, 1);
    Put16(cblc, 17);
    Put32(cblc, 4);
    Put32(cblc, 0);
    Put32(cblc, static_cast<std::uint32_t>(5 + 4 + png.size()));

    std::vector<std::uint8_t> font;
    Put32(font, 0x00010000);
    Put16(font, 3);
    Put16(font, 0);
    Put16(font, 0);
    Put16(font, 0);
    std::uint32_t offset = 12 + 3 * 16;
    const std::pair<const char*, const std::vector<std::uint8_t>*> tables[] = {
        {"CBDT", &cbdt}, {"CBLC", &cblc}, {"cmap", &cmap}};
    for (const auto& [tag, data] : tables) {
        font.insert(font.end(), tag, tag + 4);
        Put32(font, 0);
        Put32(font, offset);
        Put32(font, static_cast<std::uint32_t>(data->size()));
        offset += static_cast<std::uint32_t>(data->size());
    }
    for (const auto& table : tables) {
        font.insert(font.end(), table.second->begin(), table.second->end());
    }
    return font;
}

} // namespace

TEST(EmojiFont, FindsTheColourBitmapOfACodePoint) {
    const std::vector<std::uint8_t> png = SmallPng();
    std::optional<EmojiFont> font = EmojiFont::FromBytes(MakeFont(png));
    ASSERT_TRUE(font);
    std::optional<std::vector<std::uint8_t>> glyph = font->GlyphPng(0x1F600);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(*glyph, png);
    std::optional<RgbaImage> image = DecodePng(*glyph);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->At(1, 0)[2], 255);
    EXPECT_EQ(image->At(1, 0)[3], 128);

    EXPECT_FALSE(font->GlyphPng(0x1F601)) << "a code point the font does not map";
    EXPECT_FALSE(font->GlyphPng('A'));
}

TEST(EmojiFont, CutOrDamagedFontsGiveNothingAndReadNoFurther) {
    const std::vector<std::uint8_t> whole = MakeFont(SmallPng());
    EXPECT_FALSE(EmojiFont::FromBytes({}));
    EXPECT_FALSE(EmojiFont::FromBytes(std::vector<std::uint8_t>(64, 0xff)));
    // Every shorter file: either refused or answering without reading past its end.
    for (size_t length = 0; length < whole.size(); ++length) {
        std::optional<EmojiFont> font =
            EmojiFont::FromBytes(std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
        if (font) {
            std::optional<std::vector<std::uint8_t>> glyph = font->GlyphPng(0x1F600);
            EXPECT_FALSE(glyph && !DecodePng(*glyph)) << length;
        }
    }
    // Every byte flipped in turn: still no reads out of bounds (the sanitizers watch).
    for (size_t at = 0; at < whole.size(); ++at) {
        std::vector<std::uint8_t> damaged = whole;
        damaged[at] ^= 0xa5;
        if (std::optional<EmojiFont> font = EmojiFont::FromBytes(damaged)) {
            if (std::optional<std::vector<std::uint8_t>> glyph = font->GlyphPng(0x1F600)) {
                DecodePng(*glyph);
            }
        }
    }
    EXPECT_FALSE(DecodePng({1, 2, 3}));
}
