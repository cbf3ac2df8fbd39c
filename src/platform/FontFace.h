#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zintra::platform {

// One rendered glyph: 8-bit coverage, rows top to bottom, placed relative to the pen on the baseline.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0; // from the pen to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top edge
    float advance = 0;
    std::vector<uint8_t> coverage;
};

// A scalable font face at one pixel size (FreeType), for system fonts and the font generator.
// Characters are Latin-1 bytes (the same Unicode code points). Not shared between threads: each
// user opens its own.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null when the file is not a font FreeType can read or the size is not positive.
    static std::unique_ptr<FontFace> Open(const std::string& file, int pixelSize);

    // The installed font file fontconfig picks for a family name; a family that is not installed
    // falls back to the sans face fontconfig prefers. Empty only when no font is installed at all.
    static std::string FindFontFile(const std::string& family, bool bold, bool italic);

    const std::string& FamilyName() const { return family_; }
    int PixelSize() const { return pixelSize_; }
    // Whole pixels, as the face's hinted size metrics give them.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int Height() const { return ascent_ + descent_; }

    bool HasChar(unsigned char c) const;
    // The glyph's coverage; with a stroke radius above 0 the outline's border of that radius instead
    // (the stroke alone, the inside left empty). False when the face has no glyph for c.
    bool RenderGlyph(unsigned char c, float strokeRadius, GlyphBitmap& out) const;
    // The hinted advance in pixels; 0 for a missing glyph.
    float Advance(unsigned char c) const;
    // The kerning adjustment between two characters in pixels (0 when the face has none).
    float Kerning(unsigned char left, unsigned char right) const;
    // Draws the font's bold by emboldening the outlines.
    void SetSyntheticBold(bool on) { syntheticBold_ = on; }
    // Slants the outlines when the face itself is upright.
    void SetSyntheticItalic(bool on);

private:
    struct Library;
    FontFace() = default;

    std::unique_ptr<Library> library_;
    std::string family_;
    int pixelSize_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    bool syntheticBold_ = false;
};

} // namespace zintra::platform
