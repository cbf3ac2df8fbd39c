#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace puzzlegen {

// Reads the colour bitmaps of an OpenType font that stores its glyphs as PNG pictures in
// "CBLC"/"CBDT" tables (Noto Color Emoji). Only single code points are looked up: sequences
// joined by the font's substitution rules are out of reach on purpose. Every offset read from the
// file is checked against its size.
class EmojiFont {
public:
    static std::optional<EmojiFont> Load(const std::string& path);
    static std::optional<EmojiFont> FromBytes(std::vector<std::uint8_t> bytes);

    // The PNG bytes of the glyph for `codePoint` in the largest strike, or nothing.
    std::optional<std::vector<std::uint8_t>> GlyphPng(std::uint32_t codePoint) const;

private:
    std::optional<std::uint32_t> GlyphIndex(std::uint32_t codePoint) const;
    std::optional<std::uint32_t> Table(const char* tag, std::uint32_t& length) const;
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    std::uint32_t U8(std::size_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
    std::uint32_t U16(std::size_t offset) const;
    std::uint32_t U32(std::size_t offset) const;

    std::vector<std::uint8_t> data_;
};

} // namespace puzzlegen
