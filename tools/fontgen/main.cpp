// fontgen: turns a TrueType or OpenType font into a glyph image (PNG) and a font descriptor.
#include "FontGenerator.h"

// The PNG writer moves in with the image decoders.
#include "gfx/ImageCodecs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: fontgen --font FILE --size PIXELS --out BASE [options]\n"
                 "  writes BASE.png and BASE.txt (the descriptor)\n"
                 "  --chars FROM-TO    character codes in hexadecimal (default 20-FF)\n"
                 "  --padding N        free pixels around each glyph (default: enough for the layers)\n"
                 "  --outline R        add an outline layer of radius R pixels\n"
                 "  --shadow B,DX,DY   add a soft shadow layer: blur B pixels, offset DX, DY\n"
                 "  --width W          image width (default 512)\n");
}

} // namespace

// Exit codes: 0 on success, 2 for wrong arguments, 1 when generating the font or writing a file
// fails.
int main(int argc, char** argv) {
    fontgen::FontGenOptions options;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Every option takes a value, so arguments are read in pairs. A name at the very end has
        // no partner and brings up the usage text.
        if (i + 1 >= argc) {
            PrintUsage();
            return 2;
        }
        std::string value = argv[++i];
        if (name == "--font") {
            options.fontFile = value;
        } else if (name == "--size") {
            options.pixelSize = std::atoi(value.c_str());
        } else if (name == "--out") {
            base = value;
        } else if (name == "--padding") {
            options.padding = std::atoi(value.c_str());
        } else if (name == "--outline") {
            options.outline = std::strtof(value.c_str(), nullptr);
        } else if (name == "--width") {
            options.imageWidth = std::atoi(value.c_str());
        } else if (name == "--shadow") {
            // All three numbers are required; a blur given alone is refused.
            if (std::sscanf(value.c_str(), "%d,%d,%d", &options.shadowBlur, &options.shadowDx,
                            &options.shadowDy) != 3) {
                PrintUsage();
                return 2;
            }
        } else if (name == "--chars") {
            unsigned from = 0;
            unsigned to = 0;
            // The limit of 0xFF keeps the cast to unsigned char below from changing a code.
            // "41-5A" adds 26 codes, and a second --chars adds to the first.
            if (std::sscanf(value.c_str(), "%x-%x", &from, &to) != 2 || from > to || to > 0xFF) {
                PrintUsage();
                return 2;
            }
            for (unsigned c = from; c <= to; ++c) {
                options.chars.push_back(static_cast<unsigned char>(c));
            }
        } else {
            PrintUsage();
            return 2;
        }
    }
    // atoi returns 0 for text that is not a number, so a mistyped size or width is caught here as
    // well.
    if (options.fontFile.empty() || base.empty() || options.pixelSize <= 0 || options.imageWidth <= 0) {
        PrintUsage();
        return 2;
    }
    size_t slash = base.find_last_of('/');
    // The descriptor names the image without its directory because both files are written side by
    // side: a base of "out/ui/small" gives "small.png".
    options.imageName = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".png";

    fontgen::GeneratedFont font;
    std::string error;
    if (!fontgen::GenerateFont(options, font, error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    if (!zintra::WritePng(base + ".png", font.pixels.data(), font.width, font.height)) {
        std::fprintf(stderr, "fontgen: cannot write %s.png\n", base.c_str());
        return 1;
    }
    // Binary mode keeps the descriptor's line ends as plain \n on every platform.
    std::ofstream descriptor(base + ".txt", std::ios::binary);
    descriptor << font.descriptor;
    // A stream that failed to open stays failed through the insertion above, so opening needs no
    // test of its own.
    if (!descriptor) {
        std::fprintf(stderr, "fontgen: cannot write %s.txt\n", base.c_str());
        return 1;
    }
    std::printf("fontgen: %s.png (%dx%d), %d glyphs, %d kerning pairs\n", base.c_str(), font.width,
                font.height, font.glyphCount, font.kerningPairs);
    return 0;
}
