/*
 * Builds the puzzle catalogue from the palette, set list and picture texts, and writes the XML
 * tables, localization and tile image made from it. BuildCatalogue reads the palette first because
 * the pictures are parsed against it, then the sets, and then gives each picture that parses a
 * mask. The generated sets point back into the catalogue's own source lists, so those lists must
 * not change once it is built. The XML functions only turn a finished catalogue into strings, and
 * WriteCatalogueFiles puts them on disk. ContactSheet draws one set for viewing and is not part of
 * that output.
 */
#include "Catalogue.h"

#include "data/XmlText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace puzzlegen {

namespace {

// Carriage returns count as blank, so files with Windows line ends read the same. Blank text
// returns early, which leaves find_last_not_of sure to find something below.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// Gives one field more than there are bars, so an empty line yields one empty field and "a | b |"
// yields "a", "b" and "". Callers can therefore read fields[0] without a size check.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = line.find('|', start);
        fields.push_back(
            Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) {
            return fields;
        }
        start = bar + 1;
    }
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream out;
    out << file.rdbuf();
    text = out.str();
    return true;
}

// Attribute and text escaping for the game's XML reader.
std::string Escape(const std::string& text) {
    return zintra::EscapeXml(text, {.quote = true});
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

// Keys are written into the XML without escaping, and a picture key becomes part of a file name.
// Limiting them to letters, digits and underscores keeps quotes, angle brackets and slashes out of
// both.
bool ValidKey(const std::string& key) {
    if (key.empty()) {
        return false;
    }
    for (char c : key) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

bool PlainText(const std::string& text) {
    // The tables are read as Latin-1; keep them to printable ASCII, without double quotes that
    // would change the reader's white-space rules.
    for (char c : text) {
        // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
        // unsigned, they fail the second.
        if (c < 0x20 || c > 0x7e || c == '"') {
            return false;
        }
    }
    return true;
}

// The channels must already lie in 0 to 255, since the casts keep just the low byte. The pixel is
// made opaque.
void PutPixel(RgbaImage& image, int x, int y, Rgb colour) {
    std::uint8_t* p = image.At(x, y);
    p[0] = static_cast<std::uint8_t>(colour.r);
    p[1] = static_cast<std::uint8_t>(colour.g);
    p[2] = static_cast<std::uint8_t>(colour.b);
    p[3] = 255;
}

// Does no clipping: the caller must keep the rectangle inside the image. A width or height of zero
// draws nothing.
void FillRect(RgbaImage& image, int x0, int y0, int w, int h, Rgb colour) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            PutPixel(image, x, y, colour);
        }
    }
}

} // namespace

// Reads line by line with `mode` as the state: a set joins the mode named last, and a puzzle joins
// the newest set of that mode. Naming a mode again carries on with its list. The first bad line
// ends the parse, with its number in `error`.
std::optional<SetList> ParseSetList(const std::string& text, std::string& error) {
    SetList list;
    int mode = -1;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        std::string line = Trim(raw);
        const std::string where = "sets line " + std::to_string(lineNumber) + ": ";
        // A "#" marks a comment only at the start of a line; further on it is part of the text.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Only a space ends the first word; a tab there would become part of it and make the line
        // unknown.
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::vector<std::string> fields = SplitFields(rest);
        if (word == "mode") {
            // Index 0 is story and 1 is bonus, the order in which the output functions write them.
            mode = rest == "story" ? 0 : rest == "bonus" ? 1 : -2;
            if (mode < 0) {
                error = where + "the modes are \"story\" and \"bonus\"";
                return std::nullopt;
            }
        } else if (word == "set") {
            if (mode < 0 || fields.size() < 2 || !ValidKey(fields[0]) || !PlainText(fields[1])) {
                error = where + "\"set KEY | Title | name=value ...\" inside a mode";
                return std::nullopt;
            }
            SetSource set{fields[0], fields[1], {}, {}};
            if (fields.size() > 2) {
                // Pairs are split at white space, so a value cannot hold spaces. The first "="
                // divides name from value, so "a=b=c" stores "b=c" under "a", and a name given
                // twice keeps its last value.
                std::istringstream pairs(fields[2]);
                std::string pair;
                while (pairs >> pair) {
                    size_t equals = pair.find('=');
                    if (equals == std::string::npos) {
                        error = where + "expected name=value, not '" + pair + "'";
                        return std::nullopt;
                    }
                    set.fields[pair.substr(0, equals)] = pair.substr(equals + 1);
                }
            }
            list.modes[mode].push_back(std::move(set));
        } else if (word == "puzzle") {
            // The test for a negative mode must come first, because it keeps modes[mode] from
            // being indexed with -1.
            if (mode < 0 || list.modes[mode].empty()) {
                error = where + "a puzzle needs a set";
                return std::nullopt;
            }
            if (fields.size() != 4 || !ValidKey(fields[0]) || !ValidKey(fields[1]) || fields[2].empty() ||
                fields[3].empty() || !PlainText(fields[2]) || !PlainText(fields[3])) {
                error = where + "\"puzzle KEY | PICTURE | Title | Info\" with plain ASCII texts";
                return std::nullopt;
            }
            list.modes[mode].back().puzzles.push_back({fields[0], fields[1], fields[2], fields[3]});
        } else {
            error = where + "unknown line '" + word + "'";
            return std::nullopt;
        }
    }
    return list;
}

// Maps longitude -180 to 180 onto x 0 to 1024, and latitude 80 down to -60 onto y 0 to 768.
// Longitude 0, latitude 10 lands on (512, 384). Positions outside those ranges are not clamped and
// fall off the map.
MapPoint ProjectToMap(double longitude, double latitude) {
    return {static_cast<int>(std::lround((longitude + 180.0) / 360.0 * 1024.0)),
            static_cast<int>(std::lround((80.0 - latitude) / 140.0 * 768.0))};
}

// Gives no value only when the palette or the set list fails. Trouble with single keys or pictures
// is added to `problems` and the build goes on, so one run reports them together; a returned
// catalogue is therefore complete only if nothing was added.
std::optional<Catalogue> BuildCatalogue(const std::string& contentDir, std::vector<std::string>& problems) {
    const std::string folder = contentDir + "/puzzles/";
    std::string text, error;
    if (!ReadFile(folder + "palette.txt", text)) {
        problems.push_back("cannot read " + folder + "palette.txt");
        return std::nullopt;
    }
    std::optional<Palette> palette = Palette::Parse(text, error);
    if (!palette) {
        problems.push_back(error);
        return std::nullopt;
    }
    if (!ReadFile(folder + "sets.txt", text)) {
        problems.push_back("cannot read " + folder + "sets.txt");
        return std::nullopt;
    }
    std::optional<SetList> sets = ParseSetList(text, error);
    if (!sets) {
        problems.push_back(error);
        return std::nullopt;
    }
    // The sets move into the catalogue before the loop takes their addresses; pointers to the
    // local list would not outlive this function.
    Catalogue catalogue{std::move(*sets), std::move(*palette), {}};
    // One map serves sets and puzzles of both modes, because LocalizationEntries writes both kinds
    // of key as id tags. A set and a puzzle may thus not share a key either.
    std::map<std::string, std::string> keysSeen;
    for (int mode = 0; mode < 2; ++mode) {
        for (const SetSource& set : catalogue.sets.modes[mode]) {
            if (!keysSeen.emplace(set.key, "set").second) {
                problems.push_back("key '" + set.key + "' is used twice");
            }
            GeneratedSet generated{&set, {}};
            for (const PuzzleSource& source : set.puzzles) {
                const std::string where = set.key + "/" + source.key + ": ";
                if (!keysSeen.emplace(source.key, "puzzle").second) {
                    problems.push_back(where + "key is used twice");
                }
                GeneratedPuzzle puzzle{&source, {}, {}};
                std::string pictureText;
                if (!ReadFile(folder + "pictures/" + source.picture + ".txt", pictureText)) {
                    problems.push_back(where + "no picture file pictures/" + source.picture + ".txt");
                    // The puzzle is left out of the generated set but stays in the source list, so
                    // the two lists can differ in length and must not be matched by index.
                    continue;
                }
                std::optional<Picture> picture = ParsePicture(pictureText, catalogue.palette, error);
                if (!picture) {
                    problems.push_back(where + "picture " + source.picture + ": " + error);
                    continue;
                }
                puzzle.picture = std::move(*picture);
                puzzle.choice = ChooseMask(puzzle.picture, catalogue.palette);
                // A refused puzzle is still kept, which lets ContactSheet show it with its red
                // bar.
                if (!puzzle.choice.ok) {
                    problems.push_back(where + "refused: " + puzzle.choice.reason);
                }
                generated.puzzles.push_back(std::move(puzzle));
            }
            catalogue.modes[mode].push_back(std::move(generated));
        }
    }
    return catalogue;
}

// Two letters count in base 26: 0 is "AA", 27 is "BB" and 675, the last that fits, is "ZZ".
// Negative codes are empty cells and become "00", which no colour can produce.
std::string ArtCodeText(int code) {
    if (code < 0) {
        return "00";
    }
    return {static_cast<char>('A' + code / 26), static_cast<char>('A' + code % 26)};
}

// Writes each puzzle as two grids, the mask in 0 and 1 and the art in two-letter codes, with rows
// parted by a space. Both grids use the picture's size, so the mask must hold size * size entries.
std::string PuzzleTableXml(const Catalogue& catalogue) {
    std::ostringstream out;
    out << "<!-- Made by puzzlegen from content/puzzles; edit the sources, not this file. -->\n";
    out << "<puzzles>\n  <game name=\"glimmora7\">\n";
    for (int mode = 0; mode < 2; ++mode) {
        out << "    <mode>\n";
        for (const GeneratedSet& set : catalogue.modes[mode]) {
            out << "      <set name=\"" << set.source->key << "\">\n";
            for (const GeneratedPuzzle& puzzle : set.puzzles) {
                const int size = puzzle.picture.size;
                out << "        <puzzle name=\"" << puzzle.source->key << "\" difficulty=\""
                    << puzzle.choice.solve.difficulty << "\" steps=\"" << puzzle.choice.solve.steps
                    << "\">\n";
                out << "          <grid>";
                for (int y = 0; y < size; ++y) {
                    out << (y == 0 ? "" : " ");
                    for (int x = 0; x < size; ++x) {
                        // The mask is stored row by row: in a picture of size 5, x = 2 and y = 1
                        // is entry 7.
                        out << (puzzle.choice.mask[y * size + x] ? '1' : '0');
                    }
                }
                out << "</grid>\n          <art>";
                for (int y = 0; y < size; ++y) {
                    out << (y == 0 ? "" : " ");
                    for (int x = 0; x < size; ++x) {
                        out << ArtCodeText(puzzle.picture.At(x, y));
                    }
                }
                out << "</art>\n        </puzzle>\n";
            }
            out << "      </set>\n";
        }
        out << "    </mode>\n";
    }
    out << "  </game>\n</puzzles>\n";
    return out.str();
}

std::string SetTableXml(const Catalogue& catalogue) {
    std::ostringstream out;
    out << "<!-- Made by puzzlegen from content/puzzles/sets.txt. -->\n";
    out << "<sets>\n  <game name=\"glimmora7\">\n";
    for (int mode = 0; mode < 2; ++mode) {
        out << "    <mode>\n";
        for (const SetSource& set : catalogue.sets.modes[mode]) {
            out << "      <set name=\"" << set.key << "\"";
            // A missing field reads as empty, so leaving a field out and giving it no value have
            // the same effect.
            auto field = [&](const char* name) {
                auto it = set.fields.find(name);
                return it == set.fields.end() ? std::string() : it->second;
            };
            for (const char* name : {"wing", "background", "unlock", "separate"}) {
                if (!field(name).empty()) {
                    out << " " << name << "=\"" << Escape(field(name)) << "\"";
                }
            }
            std::string at = field("at");
            size_t comma = at.find(',');
            if (comma != std::string::npos) {
                // The order is longitude, then latitude. The first atof stops at the comma and the
                // second starts after it, so "at=0,10" gives x 512 and y 384.
                MapPoint point = ProjectToMap(std::atof(at.c_str()), std::atof(at.c_str() + comma + 1));
                out << " x=\"" << point.x << "\" y=\"" << point.y << "\"";
            }
            std::string music = field("music");
            // A set without music closes its own tag here; one with music needs an open element to
            // hold the names.
            if (music.empty()) {
                out << " />\n";
                continue;
            }
            out << ">\n";
            std::istringstream names(music);
            std::string name;
            while (std::getline(names, name, ',')) {
                out << "        <music name=\"" << Escape(name) << "\" />\n";
            }
            out << "      </set>\n";
        }
        out << "    </mode>\n";
    }
    out << "  </game>\n</sets>\n";
    return out.str();
}

// Titles are tagged with the set or puzzle key, but the info texts carry no key. Only their order
// within the set links them to their puzzles, so it must stay the order of the source list.
std::string LocalizationEntries(const Catalogue& catalogue) {
    std::ostringstream out;
    out << "  <!-- Set and puzzle names and info texts, made by puzzlegen from content/puzzles/sets.txt. "
           "-->\n";
    for (int mode = 0; mode < 2; ++mode) {
        for (const SetSource& set : catalogue.sets.modes[mode]) {
            out << "  <id tag=\"" << set.key << "\" value=\"" << Escape(set.title) << "\" />\n";
            for (const PuzzleSource& puzzle : set.puzzles) {
                out << "  <id tag=\"" << puzzle.key << "\" value=\"" << Escape(puzzle.title) << "\" />\n";
            }
            out << "  <set name=\"" << set.key << "\">\n";
            for (const PuzzleSource& puzzle : set.puzzles) {
                out << "    <puzzle>" << Escape(puzzle.info) << "</puzzle>\n";
            }
            out << "  </set>\n";
        }
    }
    return out.str();
}

// Puts the entries before the last closing tag of `base`, which is taken to be that of the root
// element. Without a base, or with one that has no closing tag, a new root is wrapped around the
// entries and the base is dropped.
std::string MergeLocalization(const std::string& base, const std::string& entries) {
    size_t close = base.rfind("</");
    if (base.empty() || close == std::string::npos) {
        return "<localization>\n" + entries + "</localization>\n";
    }
    return base.substr(0, close) + entries + base.substr(close);
}

std::string CatalogueConstantsXml(const Catalogue& catalogue) {
    std::string out =
        "<!-- Made by puzzlegen: constants that follow from the puzzle catalogue. -->\n<constants>\n";
    out += "  <define shades=\"" + std::to_string(catalogue.palette.Shades()) + "\" />\n";
    if (!catalogue.sets.modes[1].empty()) {
        // Only the first bonus set's "unlock" counts here. Without a bonus set or that field, the
        // constant is left out rather than given a default.
        auto unlock = catalogue.sets.modes[1].front().fields.find("unlock");
        if (unlock != catalogue.sets.modes[1].front().fields.end()) {
            out += "  <define sets_before_extra_puzzles=\"" + unlock->second + "\" />\n";
        }
    }
    return out + "</constants>\n";
}

bool WriteCatalogueFiles(const Catalogue& catalogue, const std::string& out,
                         const std::string& localizationBase) {
    // Errors from making the folders are not reported here, because a folder that is really
    // missing makes the writes below fail.
    std::error_code ignored;
    std::filesystem::create_directories(out + "/properties", ignored);
    std::filesystem::create_directories(out + "/images", ignored);
    // The chain stops at the first failure: later files are not written, and those already written
    // stay.
    return WriteText(out + "/properties/puzzles_glimmora7.xml", PuzzleTableXml(catalogue)) &&
           WriteText(out + "/properties/sets7.xml", SetTableXml(catalogue)) &&
           WriteText(out + "/properties/catalogue_constants.xml", CatalogueConstantsXml(catalogue)) &&
           WriteText(out + "/properties/localization.xml",
                     MergeLocalization(localizationBase, LocalizationEntries(catalogue))) &&
           WritePng(out + "/images/ArtTiles.png", ArtTilesImage(catalogue.palette));
}

RgbaImage ArtTilesImage(const Palette& palette) {
    // Rounds up, so a partly filled last row gets its full height. Cells without a colour keep the
    // zero fill and stay transparent.
    const int rows = (palette.ColourCount() + kArtTileColumns - 1) / kArtTileColumns;
    RgbaImage image{kArtTileColumns * kArtTileCell, rows * kArtTileCell, {}};
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    for (int colour = 0; colour < palette.ColourCount(); ++colour) {
        const int left = colour % kArtTileColumns * kArtTileCell,
                  top = colour / kArtTileColumns * kArtTileCell;
        Rgb base = palette.Colour(colour);
        for (int y = 0; y < kArtTileCell; ++y) {
            for (int x = 0; x < kArtTileCell; ++x) {
                // A soft bevel: a lighter top-left rim and a darker bottom-right rim, so a picture
                // still reads as tiles.
                int edge = std::min(std::min(x, y), std::min(kArtTileCell - 1 - x, kArtTileCell - 1 - y));
                int light = 0;
                if (edge < 2) {
                    // The diagonal from bottom left to top right divides the rim: pixels above it
                    // are lightened, those on or below it darkened.
                    light = (x + y < kArtTileCell - 1) ? 28 : -28;
                }
                // Light colours would overflow a byte without the clamp: 240 + 28 is held at 255.
                auto adjust = [light](int v) { return std::clamp(v + light, 0, 255); };
                PutPixel(image, left + x, top + y, {adjust(base.r), adjust(base.g), adjust(base.b)});
            }
        }
    }
    return image;
}

// Lays the puzzles out four to a row, each as its picture on the left and its mask on the right.
// One place takes 2 * 160 + 3 * 16 = 368 pixels across and 160 + 2 * 16 = 192 down.
RgbaImage ContactSheet(const GeneratedSet& set, const Palette& palette) {
    constexpr int kBox = 160, kGap = 16, kColumns = 4;
    const int count = static_cast<int>(set.puzzles.size());
    // At least one row, so a set without puzzles still gives an image with some height.
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    RgbaImage sheet{kColumns * (2 * kBox + 3 * kGap), rows * (kBox + 2 * kGap), {}};
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    FillRect(sheet, 0, 0, sheet.width, sheet.height, {96, 96, 104});
    for (int i = 0; i < count; ++i) {
        const GeneratedPuzzle& puzzle = set.puzzles[i];
        const int size = puzzle.picture.size;
        // An empty picture would make the scale below divide by zero. Its place on the sheet stays
        // blank.
        if (size == 0) {
            continue;
        }
        // Whole pixels per cell: size 15 gives 10 and fills the box, while size 12 gives 13 and
        // covers 156 of the 160 pixels.
        const int scale = kBox / size;
        const int left = i % kColumns * (2 * kBox + 3 * kGap) + kGap,
                  top = i / kColumns * (kBox + 2 * kGap) + kGap;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int code = puzzle.picture.At(x, y);
                Rgb shown = code < 0 ? Rgb{224, 224, 224} : palette.Shown(code);
                FillRect(sheet, left + x * scale, top + y * scale, scale, scale, shown);
                // A puzzle may have no mask, in which case its cells are drawn as unfilled.
                bool filled = !puzzle.choice.mask.empty() && puzzle.choice.mask[y * size + x];
                Rgb maskColour = filled     ? Rgb{32, 32, 40}
                                 : code < 0 ? Rgb{224, 224, 224}
                                            : Rgb{250, 250, 250};
                // Cells larger than 4 pixels are drawn one pixel short, so the background shows
                // through as grid lines. Smaller cells keep their full size, as a line would take
                // too much of them.
                FillRect(sheet, left + kBox + kGap + x * scale, top + y * scale, scale - (scale > 4 ? 1 : 0),
                         scale - (scale > 4 ? 1 : 0), maskColour);
            }
        }
        if (!puzzle.choice.ok) {
            // The bar lies in the space under the boxes, from 2 to 8 pixels below them, and so
            // does not reach the next row.
            FillRect(sheet, left, top + kBox + 2, 2 * kBox + kGap, 6, {230, 40, 40});
        }
    }
    return sheet;
}

} // namespace puzzlegen
