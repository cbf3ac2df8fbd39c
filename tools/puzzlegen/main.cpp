// puzzlegen: turns the picture sources in content/puzzles into the game's puzzle tables.
//
//   puzzlegen build --content DIR --out DIR [--localization-base FILE] [--sheets DIR]
//       writes OUT/properties/puzzles_glimmora7.xml, sets7.xml, catalogue_constants.xml and
//       localization.xml (the base file with the puzzle texts added, or the texts alone),
//       OUT/images/ArtTiles.png, and a contact sheet per set into the sheets folder. Exits 1 and
//       names every refused puzzle when one is not unique or not solvable line by line.
//   puzzlegen render --content DIR [--font FILE] [--force]
//       renders the emoji listed in DIR/puzzles/emoji.txt ("NAME CODEPOINT SIZE") into text
//       pixel art DIR/puzzles/pictures/NAME.txt; existing files are kept unless --force, so
//       hand corrections survive.
#include "Catalogue.h"
#include "EmojiFont.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace puzzlegen;

namespace {

// Collects "--name value" pairs from argv[first] on. A name followed by another option, or by
// nothing, gets an empty value, so flags such as --force are tested by presence. Words that belong
// to no option are skipped, and a repeated option keeps its last value.
std::map<std::string, std::string> Options(int argc, char** argv, int first) {
    std::map<std::string, std::string> options;
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            continue;
        }
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
            // Stepping i here consumes the value, so the loop goes on with the word after it.
            options[word.substr(2)] = argv[++i];
        } else {
            options[word.substr(2)] = "";
        }
    }
    return options;
}

// Without a catalogue it stops at once. With one, the files, sheets and summary are all produced
// even when there are problems, and the problems then decide the exit code, so the author can look
// at the sheet of a refused puzzle.
int Build(const std::map<std::string, std::string>& options) {
    auto get = [&](const char* name, const char* fallback) {
        auto it = options.find(name);
        // The fallback stands in only for an option that is absent; one given without a value
        // yields an empty string.
        return it == options.end() ? std::string(fallback) : it->second;
    };
    const std::string content = get("content", "content");
    const std::string out = get("out", "build/data");
    std::vector<std::string> problems;
    std::optional<Catalogue> catalogue = BuildCatalogue(content, problems);
    if (!catalogue) {
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "puzzlegen: %s\n", problem.c_str());
        }
        return 1;
    }
    std::string base;
    if (options.count("localization-base")) {
        // Binary mode keeps the line ends of the base text as they are.
        std::ifstream file(options.at("localization-base"), std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "puzzlegen: cannot read %s\n", options.at("localization-base").c_str());
            return 1;
        }
        std::ostringstream text;
        text << file.rdbuf();
        base = text.str();
    }
    // The base stays empty when no base file is named, and the localization file then holds the
    // puzzle texts alone.
    if (!WriteCatalogueFiles(*catalogue, out, base)) {
        std::fprintf(stderr, "puzzlegen: cannot write into %s\n", out.c_str());
        return 1;
    }
    std::error_code ignored;
    if (options.count("sheets")) {
        const std::string sheets = options.at("sheets");
        std::filesystem::create_directories(sheets, ignored);
        for (int mode = 0; mode < 2; ++mode) {
            for (const GeneratedSet& set : catalogue->modes[mode]) {
                WritePng(sheets + "/" + set.source->key + ".png", ContactSheet(set, catalogue->palette));
            }
        }
    }
    // A summary for the author: per set, sizes, fill share, steps and difficulty; per size, the
    // fill and the clue numbers per line.
    struct SizeFigures {
        // The minimum starts at 101, above any percentage, so the first puzzle of a size replaces
        // it.
        int puzzles = 0, fewestFilled = 101, mostFilled = 0, filledSum = 0;
        long clueNumbers = 0, lines = 0;
        std::size_t longestClue = 0;
    };
    std::map<int, SizeFigures> sizes;
    for (int mode = 0; mode < 2; ++mode) {
        for (const GeneratedSet& set : catalogue->modes[mode]) {
            long difficulty = 0;
            for (const GeneratedPuzzle& puzzle : set.puzzles) {
                const int size = puzzle.picture.size;
                // The first puzzle of a size creates its entry, so each entry holds at least one
                // puzzle by the time the means are taken.
                SizeFigures& figures = sizes[size];
                int filled = 0;
                for (bool tile : puzzle.choice.mask) {
                    filled += tile ? 1 : 0;
                }
                // Each turn handles row y and column y together, which is why the line count grows
                // by two. The column reads the mask with x as the row index.
                for (int y = 0; y < size; ++y) {
                    std::vector<bool> row(size), column(size);
                    for (int x = 0; x < size; ++x) {
                        row[x] = puzzle.choice.mask[y * size + x];
                        column[x] = puzzle.choice.mask[x * size + y];
                    }
                    const std::size_t rowClue = ClueOfLine(row).size(),
                                      columnClue = ClueOfLine(column).size();
                    figures.longestClue = std::max({figures.longestClue, rowClue, columnClue});
                    figures.clueNumbers += static_cast<long>(rowClue + columnClue);
                    figures.lines += 2;
                }
                // Whole percent, rounded down: 100 filled tiles of 15 x 15 give 10000 / 225 = 44.
                const int percent = size ? filled * 100 / (size * size) : 0;
                figures.puzzles += 1;
                figures.filledSum += percent;
                figures.fewestFilled = std::min(figures.fewestFilled, percent);
                figures.mostFilled = std::max(figures.mostFilled, percent);
                difficulty += puzzle.choice.solve.difficulty;
                std::printf("%-14s %-16s %2d  filled %3d%%  steps %4d  difficulty %5d  repairs %3d%s\n",
                            set.source->key.c_str(), puzzle.source->key.c_str(), size, percent,
                            puzzle.choice.solve.steps, puzzle.choice.solve.difficulty, puzzle.choice.repairs,
                            puzzle.choice.ok ? "" : "  REFUSED");
            }
            // A set without puzzles prints 0 instead of dividing by zero.
            std::printf("%-14s average difficulty %ld\n", set.source->key.c_str(),
                        set.puzzles.empty() ? 0 : difficulty / static_cast<long>(set.puzzles.size()));
        }
    }
    for (const auto& [size, figures] : sizes) {
        // The mean fill is taken over the percentages already rounded down and is cut to a whole
        // number again, so 44 and 45 average to 44. The clue numbers per line are divided as
        // doubles to keep their fraction.
        std::printf("size %d: %d puzzles, filled %d-%d %% (mean %d %%), %.2f clue numbers per line, "
                    "longest clue line %zu numbers\n",
                    size, figures.puzzles, figures.fewestFilled, figures.mostFilled,
                    figures.filledSum / figures.puzzles,
                    figures.lines ? static_cast<double>(figures.clueNumbers) / figures.lines : 0.0,
                    figures.longestClue);
    }
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "puzzlegen: %s\n", problem.c_str());
    }
    return problems.empty() ? 0 : 1;
}

// Goes through the emoji list line by line. An entry that cannot be drawn is reported and counted,
// the rest are still rendered, and the exit code is 1 if there was such an entry.
int Render(const std::map<std::string, std::string>& options) {
    auto get = [&](const char* name, const char* fallback) {
        auto it = options.find(name);
        return it == options.end() ? std::string(fallback) : it->second;
    };
    const std::string folder = get("content", "content") + "/puzzles/";
    const std::string fontPath = get("font", "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
    std::optional<EmojiFont> font = EmojiFont::Load(fontPath);
    std::ifstream paletteFile(folder + "palette.txt"), listFile(folder + "emoji.txt");
    // All three inputs are checked together before the pictures folder is created, so a missing
    // one leaves nothing behind.
    if (!font || !paletteFile || !listFile) {
        std::fprintf(stderr, "puzzlegen: needs %s, %spalette.txt and %semoji.txt\n", fontPath.c_str(),
                     folder.c_str(), folder.c_str());
        return 1;
    }
    std::ostringstream paletteText;
    paletteText << paletteFile.rdbuf();
    std::string error;
    std::optional<Palette> palette = Palette::Parse(paletteText.str(), error);
    if (!palette) {
        std::fprintf(stderr, "puzzlegen: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directories(folder + "pictures");
    int failures = 0;
    std::string line;
    while (std::getline(listFile, line)) {
        std::istringstream words(line);
        std::string name, codePoint;
        int size = 0;
        // Blank lines, lines without a name, code point and whole-number size, and lines that
        // start with '#' are passed over without counting as failures.
        if (!(words >> name >> codePoint >> size) || name[0] == '#') {
            continue;
        }
        const std::string path = folder + "pictures/" + name + ".txt";
        // Skipping before the glyph is fetched means a file that is already there costs no
        // decoding.
        if (std::filesystem::exists(path) && !options.count("force")) {
            continue;
        }
        // The code point is read as hex without a prefix: 1F436 becomes 128054.
        std::uint32_t code = static_cast<std::uint32_t>(std::stoul(codePoint, nullptr, 16));
        std::optional<std::vector<std::uint8_t>> png = font->GlyphPng(code);
        std::optional<RgbaImage> glyph = png ? DecodePng(*png) : std::nullopt;
        // A glyph missing from the font and one that fails to decode both end up as an empty
        // `glyph`, so a single test covers them along with sizes outside 2 to 40.
        if (!glyph || size < 2 || size > 40) {
            std::fprintf(stderr, "puzzlegen: no picture for %s (U+%s, size %d)\n", name.c_str(),
                         codePoint.c_str(), size);
            ++failures;
            continue;
        }
        Picture picture = RenderPicture(*glyph, size, *palette);
        // FormatPicture writes this as the "# source" line, from which ParsePicture reads it back.
        picture.source = "Noto Color Emoji U+" + codePoint;
        // The temporary stream closes at the end of the statement, so each file is flushed before
        // the next entry starts.
        std::ofstream(path, std::ios::binary) << FormatPicture(picture, *palette);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

// Options start after the command word, at index 2; with no command the option loop does not run
// and the usage text is shown. Exit code 2 marks wrong usage, as opposed to 1 for a run that
// failed.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::map<std::string, std::string> options = Options(argc, argv, 2);
    if (command == "build") {
        return Build(options);
    }
    if (command == "render") {
        return Render(options);
    }
    std::fprintf(stderr,
                 "usage: puzzlegen build --content DIR --out DIR [--localization-base FILE] [--sheets DIR]\n"
                 "       puzzlegen render --content DIR [--font FILE] [--force]\n");
    return 2;
}
