/*
 * Converts pictures between their text form, the Picture struct and glyph images. ParsePicture
 * gathers the rows first and looks up their letters afterwards, while FormatPicture hands out
 * letters afresh by use, so text that is read and written again may carry other letters for the
 * same codes. RenderPicture builds a picture from pixels, with codes chosen by the palette.
 * Throughout, codes are row-major and -1 marks a tile outside the picture, written as a dot.
 */
#include "Picture.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace puzzlegen {

namespace {

// Letters for legends, most used colours first.
constexpr const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+*=%@$&";

std::string TrimSpaces(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

} // namespace

// The size is known only after the last picture row, so the loop just collects rows and the checks
// follow it. This also lets legend lines stand after the rows that use them. On failure `error`
// holds the reason and no picture is returned.
std::optional<Picture> ParsePicture(const std::string& text, const Palette& palette, std::string& error) {
    Picture picture;
    std::map<char, int> legend{{'.', -1}};
    std::vector<std::string> rows, maskRows;
    enum class Section { None, Legend, Picture, Mask } section = Section::None;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // Trimming also removes a trailing carriage return, so files with Windows line ends read
        // the same and rows keep their true length.
        std::string line = TrimSpaces(raw);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (line.empty()) {
            continue;
        }
        if (line[0] == '#') {
            if (line.rfind("# source ", 0) == 0) {
                // The 9 skips "# source " with its space. A source line without a name has lost
                // that space to the trimming, so it does not match and counts as an ordinary
                // comment.
                picture.source = TrimSpaces(line.substr(9));
            }
            continue;
        }
        if (line == "legend") {
            section = Section::Legend;
        } else if (line == "picture") {
            section = Section::Picture;
        } else if (line == "mask") {
            section = Section::Mask;
        } else if (section == Section::Legend) {
            std::istringstream words(line);
            std::string letter, colour;
            int shade = -1;
            // The dot is refused as a legend letter because it is already bound to -1, the tile
            // outside the picture.
            if (!(words >> letter >> colour >> shade) || letter.size() != 1 || letter == ".") {
                error = where + "legend lines read \"LETTER COLOUR SHADE\"";
                return std::nullopt;
            }
            int index = palette.Find(colour);
            if (index < 0 || shade < 0 || shade >= palette.Shades()) {
                error = where + "no palette colour '" + colour + "' with shade " + std::to_string(shade);
                return std::nullopt;
            }
            // With 4 shades, colour 2 at shade 3 becomes code 2 * 4 + 3 = 11. A letter listed
            // twice keeps its last meaning.
            legend[letter[0]] = index * palette.Shades() + shade;
        } else if (section == Section::Picture) {
            rows.push_back(line);
        } else if (section == Section::Mask) {
            maskRows.push_back(line);
        } else {
            error = where + "expected \"legend\" first";
            return std::nullopt;
        }
    }
    picture.size = static_cast<int>(rows.size());
    if (picture.size == 0) {
        error = "no picture rows";
        return std::nullopt;
    }
    for (int y = 0; y < picture.size; ++y) {
        // The number of rows sets the size, so each row must be just as long; this makes the
        // picture square and keeps the indexing in At valid.
        if (static_cast<int>(rows[y].size()) != picture.size) {
            error = "picture row " + std::to_string(y + 1) + " has " + std::to_string(rows[y].size()) +
                    " tiles, the picture has " + std::to_string(picture.size) + " rows";
            return std::nullopt;
        }
        for (char letter : rows[y]) {
            auto it = legend.find(letter);
            if (it == legend.end()) {
                error =
                    "picture row " + std::to_string(y + 1) + ": letter '" + letter + "' is not in the legend";
                return std::nullopt;
            }
            picture.codes.push_back(it->second);
        }
    }
    // A "mask" heading without rows leaves the mask unset, the same as having no mask section.
    if (!maskRows.empty()) {
        if (static_cast<int>(maskRows.size()) != picture.size) {
            error = "the mask needs as many rows as the picture";
            return std::nullopt;
        }
        Mask mask;
        for (int y = 0; y < picture.size; ++y) {
            if (static_cast<int>(maskRows[y].size()) != picture.size ||
                maskRows[y].find_first_not_of("01") != std::string::npos) {
                error = "mask row " + std::to_string(y + 1) + " needs " + std::to_string(picture.size) +
                        " of 0 and 1";
                return std::nullopt;
            }
            for (int x = 0; x < picture.size; ++x) {
                bool filled = maskRows[y][x] == '1';
                // All codes are in place by now, so At can tell whether the tile lies in the
                // picture. A filled tile must have a colour to show.
                if (filled && picture.At(x, y) < 0) {
                    error = "mask row " + std::to_string(y + 1) + " fills a tile outside the picture";
                    return std::nullopt;
                }
                mask.push_back(filled);
            }
        }
        picture.mask = std::move(mask);
    }
    return picture;
}

// Only codes in use get a legend line. The picture comes back from ParsePicture with the same
// codes as long as kLetters has a letter for each of them; beyond that, rare codes turn into
// similar ones.
std::string FormatPicture(const Picture& picture, const Palette& palette) {
    // Letters go to the codes by how often they are used, ties by code, so output is stable.
    std::map<int, int> uses;
    for (int code : picture.codes) {
        if (code >= 0) {
            uses[code] += 1;
        }
    }
    std::vector<std::pair<int, int>> order;
    for (const auto& [code, count] : uses) {
        // The negated count makes an ascending sort put the most used code first. If code 9 is
        // used 12 times and codes 2 and 5 ten times each, the order is 9, 2, 5, and they get a, b
        // and c.
        order.push_back({-count, code});
    }
    std::sort(order.begin(), order.end());
    std::map<int, char> letterOf{{-1, '.'}};
    std::ostringstream out;
    if (!picture.source.empty()) {
        out << "# source " << picture.source << "\n";
    }
    out << "legend\n";
    // One less than the array size, to leave out the terminating zero.
    const size_t letterCount = sizeof kLetters - 1;
    for (size_t i = 0; i < order.size(); ++i) {
        int code = order[i].second;
        if (i < letterCount) {
            letterOf[code] = kLetters[i];
            out << kLetters[i] << " " << palette.Name(code / palette.Shades()) << " "
                << code % palette.Shades() << "\n";
        } else {
            // More codes than letters: the rare ones borrow the letter of the nearest code shown.
            Rgb shown = palette.Shown(code);
            // Only the codes that own a letter are compared, since the others have no legend line
            // to refer to. A distance of -1 means that none has been tried yet, and the first of
            // equals wins, which is the more used one.
            int bestLetter = 0;
            long bestDistance = -1;
            for (size_t j = 0; j < letterCount; ++j) {
                Rgb other = palette.Shown(order[j].second);
                long d = (shown.r - other.r) * (shown.r - other.r) +
                         (shown.g - other.g) * (shown.g - other.g) +
                         (shown.b - other.b) * (shown.b - other.b);
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    bestLetter = static_cast<int>(j);
                }
            }
            letterOf[code] = kLetters[bestLetter];
        }
    }
    out << "picture\n";
    for (int y = 0; y < picture.size; ++y) {
        for (int x = 0; x < picture.size; ++x) {
            // The lookup finds an entry for each tile: the counting above covered the codes from 0
            // up, and -1 was given its dot at the start.
            out << letterOf[picture.At(x, y)];
        }
        out << "\n";
    }
    if (picture.mask) {
        out << "mask\n";
        for (int y = 0; y < picture.size; ++y) {
            for (int x = 0; x < picture.size; ++x) {
                out << ((*picture.mask)[y * picture.size + x] ? '1' : '0');
            }
            out << "\n";
        }
    }
    return out.str();
}

// Works in three steps: find the visible box, lay a square of size x size tiles over it, then
// average the pixels under each tile. Tiles that get no colour keep the -1 they start with.
Picture RenderPicture(const RgbaImage& glyph, int size, const Palette& palette) {
    // The visible box of the glyph (alpha above a faint threshold).
    int left = glyph.width, top = glyph.height, right = -1, bottom = -1;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.At(x, y)[3] > 16) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Picture picture;
    picture.size = size;
    picture.codes.assign(size * size, -1);
    // No pixel passed the threshold, so there is no box to measure and the picture stays wholly
    // outside.
    if (right < 0) {
        return picture;
    }
    // A square around the box, centred, in source pixels (as doubles so tiles split pixels).
    double side = std::max(right - left + 1, bottom - top + 1);
    // The shorter side gets equal room at both ends. A box 10 wide and 20 high that starts at x =
    // 5 gives side 20 and originX 5 - 10 / 2 = 0. The origin can be negative when the glyph
    // touches the image edge.
    double originX = left + (right - left + 1 - side) / 2.0;
    double originY = top + (bottom - top + 1 - side) / 2.0;
    double step = side / size;
    for (int ty = 0; ty < size; ++ty) {
        for (int tx = 0; tx < size; ++tx) {
            double x0 = originX + tx * step, y0 = originY + ty * step;
            double x1 = x0 + step, y1 = y0 + step;
            double area = 0, alpha = 0, r = 0, g = 0, b = 0;
            // Clamping to the image matters because the square may reach past it; what lies out
            // there adds no opacity, like a transparent pixel.
            for (int py = std::max(0, static_cast<int>(y0));
                 py < std::min(glyph.height, static_cast<int>(y1) + 1); ++py) {
                // The share of this pixel row that the tile covers. With a step of 2.5, the tile
                // from 2.5 to 5 takes half of row 2 and all of rows 3 and 4; row 5 is visited too,
                // but its overlap is 0 and it is skipped.
                double cy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
                if (cy <= 0) {
                    continue;
                }
                for (int px = std::max(0, static_cast<int>(x0));
                     px < std::min(glyph.width, static_cast<int>(x1) + 1); ++px) {
                    double cx = std::min<double>(px + 1, x1) - std::max<double>(px, x0);
                    if (cx <= 0) {
                        continue;
                    }
                    const std::uint8_t* p = glyph.At(px, py);
                    // Covered area times opacity, so the colour stored in transparent pixels does
                    // not tint the tile.
                    double weight = cx * cy * p[3] / 255.0;
                    alpha += weight;
                    r += weight * p[0];
                    g += weight * p[1];
                    b += weight * p[2];
                }
            }
            area = step * step;
            // Leaving here also keeps the divisions below away from a zero alpha. With a step of 4
            // the area is 16, and a tile needs an opacity sum of at least 8 to count.
            if (alpha < area * 0.5) {
                continue;
            }
            // Dividing by the opacity sum, not by the area, keeps half-covered edge tiles from
            // turning dark. Adding 0.5 rounds to the nearest whole number.
            Rgb average{static_cast<int>(r / alpha + 0.5), static_cast<int>(g / alpha + 0.5),
                        static_cast<int>(b / alpha + 0.5)};
            picture.codes[ty * size + tx] = palette.Nearest(average);
        }
    }
    return picture;
}

} // namespace puzzlegen
