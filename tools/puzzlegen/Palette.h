#pragma once

#include <optional>
#include <string>
#include <vector>

namespace puzzlegen {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The one colour palette every picture shares. Art code c shows colour c / shades darkened by
// shade c % shades, the way the game tints the "ArtTiles" cells: shade k keeps (2S - k) / 2S of
// the colour. Read from a text file: "shades N" and one "NAME RRGGBB" line per colour.
class Palette {
public:
    static std::optional<Palette> Parse(const std::string& text, std::string& error);

    int Shades() const { return shades_; }
    int ColourCount() const { return static_cast<int>(colours_.size()); }
    int CodeCount() const { return ColourCount() * shades_; }
    const std::string& Name(int colour) const { return names_[colour]; }
    Rgb Colour(int colour) const { return colours_[colour]; }
    int Find(const std::string& name) const; // -1 when unknown

    // The colour the game shows for an art code (0 <= code < CodeCount()).
    Rgb Shown(int code) const;
    // The art code whose shown colour is nearest to `colour`.
    int Nearest(Rgb colour) const;

private:
    int shades_ = 1;
    std::vector<std::string> names_;
    std::vector<Rgb> colours_;
};

// Perceived brightness, 0..255.
int Luma(Rgb colour);
// How far apart two colours look ("redmean" weighting, closer to the eye than plain RGB distance),
// scaled so that two greys d apart in each channel are d apart.
int ColourDistance(Rgb a, Rgb b);

} // namespace puzzlegen
