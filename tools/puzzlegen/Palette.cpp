/*
 * Reads the shared palette text and maps between art codes and colours. Parse stores the colours
 * in line order, and that order fixes the codes: a code is colour index times shades plus shade.
 * Shown splits a code back into the two and darkens the colour, and Nearest searches all codes
 * through Shown. Nearest and ColourDistance share RedmeanSquared, so both rank colours alike.
 */
#include "Palette.h"

#include <climits>
#include <cmath>
#include <sstream>

namespace puzzlegen {

// The weights add up to 1000, so white gives exactly 255; fractions are cut off, as when pure
// green gives 149.685 and so 149.
int Luma(Rgb colour) {
    return (colour.r * 299 + colour.g * 587 + colour.b * 114) / 1000;
}

namespace {

// Integer form of the weighted square, with the red and blue weights held in 256ths. As the mean
// red goes from 0 to 255, red's weight climbs from 2 to almost 3 while blue's falls from almost 3
// to 2; green stays at 4.
long RedmeanSquared(Rgb a, Rgb b) {
    long meanRed = (a.r + b.r) / 2;
    long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return ((512 + meanRed) * dr * dr >> 8) + 4 * dg * dg + ((767 - meanRed) * db * db >> 8);
}

} // namespace

int ColourDistance(Rgb a, Rgb b) {
    // Equal steps in all three channels weigh 2 + 4 + 3 = 9 times the step squared.
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(RedmeanSquared(a, b)) / 9.0)));
}

// Codes depend on the final shade count, so the "shades" line may stand before or after the
// colours, and the limit on codes is tested once all lines are read.
std::optional<Palette> Palette::Parse(const std::string& text, std::string& error) {
    Palette palette;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string first, second;
        if (!(words >> first) || first[0] == '#') {
            continue;
        }
        if (!(words >> second)) {
            error = "palette line " + std::to_string(lineNumber) + ": expected two words";
            return std::nullopt;
        }
        if (first == "shades") {
            // Text that does not start with a number gives 0 here, which the range test refuses.
            palette.shades_ = std::atoi(second.c_str());
            if (palette.shades_ < 1 || palette.shades_ > 26) {
                error = "palette: shades must be 1 to 26";
                return std::nullopt;
            }
            continue;
        }
        unsigned value = 0;
        // Exactly six hex digits mean that stoul cannot throw and that the value fits in 24 bits.
        if (second.size() != 6 || second.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "palette line " + std::to_string(lineNumber) + ": colour must be RRGGBB";
            return std::nullopt;
        }
        value = static_cast<unsigned>(std::stoul(second, nullptr, 16));
        if (palette.Find(first) >= 0) {
            error = "palette: colour '" + first + "' named twice";
            return std::nullopt;
        }
        palette.names_.push_back(first);
        // The bytes come out from the top: FF8000 gives 255, 128 and 0.
        palette.colours_.push_back({static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xff),
                                    static_cast<int>(value & 0xff)});
    }
    // Two letters A..Z encode a code, so 676 codes at most.
    if (palette.colours_.empty() || palette.CodeCount() > 676) {
        error = "palette: needs 1 to 676 / shades colours";
        return std::nullopt;
    }
    return palette;
}

int Palette::Find(const std::string& name) const {
    for (int i = 0; i < ColourCount(); ++i) {
        if (names_[i] == name) {
            return i;
        }
    }
    return -1;
}

// With 4 shades, code 6 is colour 1 at shade 2: grey is 6 * 255 / 8 = 191, and a channel of 200
// shows as 149. Shade 0 gives grey 255 and leaves the colour as it is.
Rgb Palette::Shown(int code) const {
    Rgb base = colours_[code / shades_];
    int shade = code % shades_;
    // The same integer grey the game uses to tint the cell.
    int grey = (2 * shades_ - shade) * 255 / (2 * shades_);
    return {base.r * grey / 255, base.g * grey / 255, base.b * grey / 255};
}

// Squared distances order the codes just as their roots would, so no root is taken. The strict
// comparison lets the lowest code win a tie.
int Palette::Nearest(Rgb colour) const {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int code = 0; code < CodeCount(); ++code) {
        long distance = RedmeanSquared(colour, Shown(code));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = code;
        }
    }
    return best;
}

} // namespace puzzlegen
