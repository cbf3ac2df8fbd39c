#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// What to make from a font file.
struct FontGenOptions {
    std::string fontFile;
    int pixelSize = 16;
    // Latin-1 codes; those the face lacks are left out. Empty: every code from 20 to FF.
    std::vector<unsigned char> chars;
    // Free pixels around every glyph cell; -1 picks enough for the outline and the shadow.
    int padding = -1;
    // Radius in pixels of the outline layer (0: no outline layer).
    float outline = 0;
    // Blur radius in pixels of the soft shadow layer (0: no shadow layer), its offset and opacity.
    int shadowBlur = 0;
    int shadowDx = 1;
    int shadowDy = 1;
    float shadowOpacity = 0.6f;
    // Width of the glyph image in pixels.
    int imageWidth = 512;
    // The image file name the descriptor names (beside the descriptor).
    std::string imageName = "font.png";
};

// A generated font: the glyph image (straight ARGB, rows top to bottom) and the descriptor text.
struct GeneratedFont {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::string descriptor;
    int glyphCount = 0;
    int kerningPairs = 0;
};

// Renders every glyph (and its outline and shadow) into one image and writes the descriptor that
// maps them. False with a message when the font cannot be read or nothing fits.
bool GenerateFont(const FontGenOptions& options, GeneratedFont& out, std::string& error);

// A character as a quoted descriptor string (quotes chosen so that it reads back unchanged).
std::string QuoteForDescriptor(const std::string& text);

} // namespace fontgen
