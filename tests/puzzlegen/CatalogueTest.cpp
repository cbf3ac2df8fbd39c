/*
 * Checks the way from puzzle sources to game data: a set list is parsed, joined with a palette and
 * picture files into a catalogue, and written out as XML, texts and images. Tests that build from
 * disk first lay out a small content folder under the binary directory and hand its root to
 * BuildCatalogue. The writers then take their input from the finished catalogue. Many expected
 * strings include attribute order and indentation, so a change of layout fails here as well as a
 * change of values.
 */
#include "Catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace puzzlegen;

namespace {

// The parent folders come first, since an output stream does not create them. Binary mode keeps
// each newline a single byte, and the temporary stream closes at the end of its statement, so the
// text is complete before anything reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A small content folder: palette, set list and two pictures.
std::filesystem::path MakeContent(const std::string& name, const std::string& sets) {
    std::filesystem::path root = std::filesystem::path(GLIMMORA_BINARY_DIR) / "puzzlegen_test" / name;
    // Clearing the folder drops pictures left by an earlier run. A test that adds files of its own
    // must therefore do so after calling MakeContent.
    std::filesystem::remove_all(root);
    // The order of the colours decides the expected art codes: with two shades each, red starts at
    // code 0 and white at code 2.
    WriteFile(root / "puzzles/palette.txt", "shades 2\nred d82828\nwhite f0f0f0\nblack 101010\n");
    WriteFile(root / "puzzles/sets.txt", sets);
    WriteFile(root / "puzzles/pictures/plus.txt", "legend\nr red 0\nw white 1\npicture\n.r.\nrwr\n.r.\n");
    WriteFile(root / "puzzles/pictures/block.txt",
              "legend\nr red 0\nk black 0\nw white 0\npicture\nrrrr\nrkwr\nrwkr\nrrrr\n");
    return root;
}

// p_plus2 uses the same picture as p_plus: a picture may serve several puzzles, while a repeated
// puzzle key is reported as a problem.
const char* kSets = "mode story\n"
                    "set s_one | One & Two | at=0,10\n"
                    "puzzle p_plus | plus | Plus | A <plus> sign.\n"
                    "puzzle p_block | block | Block | Four by four.\n"
                    "mode bonus\n"
                    "set b_one | Bonus | unlock=3 music=tune_a,tune_b\n"
                    "puzzle p_plus2 | plus | Plus Again | Once more.\n";

} // namespace

TEST(SetList, ReadsModesSetsAndPuzzles) {
    std::string error;
    std::optional<SetList> list = ParseSetList(kSets, error);
    ASSERT_TRUE(list) << error;
    // Index 0 holds the story sets and index 1 the bonus sets. The sizes are asserted because the
    // lines below index into these vectors.
    ASSERT_EQ(list->modes[0].size(), 1u);
    ASSERT_EQ(list->modes[1].size(), 1u);
    const SetSource& story = list->modes[0][0];
    EXPECT_EQ(story.key, "s_one");
    EXPECT_EQ(story.title, "One & Two");
    EXPECT_EQ(story.fields.at("at"), "0,10");
    ASSERT_EQ(story.puzzles.size(), 2u);
    EXPECT_EQ(story.puzzles[1].picture, "block");
    EXPECT_EQ(story.puzzles[1].info, "Four by four.");
    EXPECT_EQ(list->modes[1][0].fields.at("music"), "tune_a,tune_b");
}

TEST(SetList, ReportsTheLineOfAnError) {
    const char* bad[] = {
        "set s | S\n",                                            // no mode yet
        "mode story\npuzzle p | x | X | Y\n",                     // no set yet
        "mode legend\n",                                          // unknown mode
        "mode story\nset s | S\npuzzle p | x | X\n",              // info text missing
        "mode story\nset s-1 | S\n",                              // key with a dash
        "mode story\nset s | S\npuzzle p | x | Say \"hi\" | Y\n", // double quote
        "mode story\nset s | S | at\n",                           // not name=value
        "mode story\nfrobnicate\n",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(ParseSetList(text, error)) << text;
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to open with this prefix.
        EXPECT_EQ(error.rfind("sets line ", 0), 0u) << text << " gave: " << error;
    }
}

TEST(Catalogue, MapProjectionIsEquirectangular) {
    struct Case {
        double longitude, latitude;
        int x, y;
    };
    // The map spans longitudes -180 to 180 over 1024 pixels and latitudes 80 down to -60 over 768.
    // For longitude 90, latitude 45: x = 270 / 360 * 1024 = 768 and y = (80 - 45) / 140 * 768 =
    // 192.
    const Case cases[] = {
        {-180, 80, 0, 0},
        {180, -60, 1024, 768},
        {0, 10, 512, 384},
        {90, 45, 768, 192},
    };
    for (const Case& c : cases) {
        MapPoint point = ProjectToMap(c.longitude, c.latitude);
        EXPECT_EQ(point.x, c.x) << c.longitude;
        EXPECT_EQ(point.y, c.y) << c.latitude;
    }
}

TEST(Catalogue, ArtCodesUseTwoLetters) {
    // -1 marks an empty tile. Other codes are two base-26 digits, high one first: 26 is 1 * 26 +
    // 0, so BA, and 675 is 25 * 26 + 25, so ZZ.
    EXPECT_EQ(ArtCodeText(-1), "00");
    EXPECT_EQ(ArtCodeText(0), "AA");
    EXPECT_EQ(ArtCodeText(25), "AZ");
    EXPECT_EQ(ArtCodeText(26), "BA");
    EXPECT_EQ(ArtCodeText(675), "ZZ");
}

TEST(Catalogue, WritesTablesInTheGameFormats) {
    std::vector<std::string> problems;
    std::optional<Catalogue> catalogue = BuildCatalogue(MakeContent("formats", kSets).string(), problems);
    ASSERT_TRUE(catalogue);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();

    const std::string puzzles = PuzzleTableXml(*catalogue);
    // The plus: its solution rows and art rows, row by row, separated by spaces.
    const GeneratedPuzzle& plus = catalogue->modes[0][0].puzzles[0];
    EXPECT_EQ(plus.choice.mask, (Mask{false, true, false, true, false, true, false, true, false}))
        << "the outline of a picture is filled, the light centre left open";
    // The mask as text, 1 for a filled tile. The open centre is 0 here but still has its colour
    // code in the art row AAADAA below.
    EXPECT_NE(puzzles.find("<grid>010 101 010</grid>"), std::string::npos) << puzzles;
    EXPECT_NE(puzzles.find("<art>00AA00 AAADAA 00AA00</art>"), std::string::npos)
        << "white shade 1 is code 3: AD";
    EXPECT_NE(puzzles.find("<puzzle name=\"p_plus\" difficulty=\""), std::string::npos);
    EXPECT_NE(puzzles.find("<game name=\"glimmora7\">"), std::string::npos);
    EXPECT_EQ(puzzles.find("tested"), std::string::npos) << "puzzles start untested";

    const std::string sets = SetTableXml(*catalogue);
    // at=0,10 means longitude 0, latitude 10, which projects to 512,384. A set with music becomes
    // an open element with one child per name in the comma-separated list.
    EXPECT_NE(sets.find("<set name=\"s_one\" x=\"512\" y=\"384\" />"), std::string::npos) << sets;
    EXPECT_NE(sets.find("<set name=\"b_one\" unlock=\"3\">\n        <music name=\"tune_a\" />\n"
                        "        <music name=\"tune_b\" />\n      </set>"),
              std::string::npos)
        << sets;

    const std::string texts = LocalizationEntries(*catalogue);
    EXPECT_NE(texts.find("<id tag=\"s_one\" value=\"One &amp; Two\" />"), std::string::npos) << texts;
    EXPECT_NE(texts.find("<id tag=\"p_plus2\" value=\"Plus Again\" />"), std::string::npos);
    // These info texts carry no puzzle key, so their order within the set is what ties them to the
    // puzzles.
    EXPECT_NE(texts.find("<set name=\"s_one\">\n    <puzzle>A &lt;plus&gt; sign.</puzzle>\n"
                         "    <puzzle>Four by four.</puzzle>\n  </set>"),
              std::string::npos)
        << texts;

    const std::string constants = CatalogueConstantsXml(*catalogue);
    EXPECT_NE(constants.find("<define shades=\"2\" />"), std::string::npos) << constants;
    EXPECT_NE(constants.find("<define sets_before_extra_puzzles=\"3\" />"), std::string::npos) << constants;
    RgbaImage tiles = ArtTilesImage(catalogue->palette);
    EXPECT_EQ(tiles.width, kArtTileColumns * kArtTileCell);
    EXPECT_EQ(tiles.height, kArtTileCell);
    // Samples the centre of the second cell. Cells count colours, not art codes: white is colour
    // 1, although its codes start at 2.
    const std::uint8_t* middle = tiles.At(kArtTileCell + kArtTileCell / 2, kArtTileCell / 2);
    EXPECT_EQ(middle[0], 0xf0) << "cell 1 is white";
    EXPECT_EQ(middle[3], 255);
}

TEST(Catalogue, MergesTextsIntoTheLocalizationFile) {
    // New entries go in just before the closing tag, after the existing ones; empty input gets a
    // fresh root element around them.
    EXPECT_EQ(MergeLocalization("<localization>\n  <id tag=\"a\" value=\"A\" />\n</localization>\n", "  X\n"),
              "<localization>\n  <id tag=\"a\" value=\"A\" />\n  X\n</localization>\n");
    EXPECT_EQ(MergeLocalization("", "  X\n"), "<localization>\n  X\n</localization>\n");
}

TEST(Catalogue, ReportsMissingAndRefusedPuzzles) {
    std::filesystem::path root = MakeContent("problems", "mode story\nset s | S\n"
                                                         "puzzle p_gone | missing | Gone | No file.\n"
                                                         "puzzle p_x | cross | Cross | Two diagonals.\n"
                                                         "puzzle p_plus | plus | Plus | Fine.\n"
                                                         "puzzle p_plus | plus | Plus | Same key.\n");
    // Two crossing diagonals: every line holds two single tiles, and the author fixed that mask.
    WriteFile(root / "puzzles/pictures/cross.txt", "legend\nr red 0\npicture\nrr\nrr\nmask\n10\n01\n");
    std::vector<std::string> problems;
    std::optional<Catalogue> catalogue = BuildCatalogue(root.string(), problems);
    ASSERT_TRUE(catalogue);
    // A bad puzzle does not stop the build: the catalogue still comes back, and the problems
    // follow the order of the set list.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("s/p_gone: no picture file pictures/missing.txt"), std::string::npos)
        << problems[0];
    // With mask 10 / 01 each row and column holds one filled tile. The opposite diagonal, 01 / 10,
    // fits the same counts, so there are two solutions.
    EXPECT_NE(problems[1].find("s/p_x: refused: not unique"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("used twice"), std::string::npos) << problems[2];

    std::vector<std::string> none;
    // Without a palette there is no catalogue at all, and the build ends with that single problem.
    EXPECT_FALSE(BuildCatalogue((root / "nowhere").string(), none));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_NE(none[0].find("palette.txt"), std::string::npos);
}

TEST(Catalogue, GenerationIsDeterministic) {
    // The same sources give byte-identical tables, also when built from a fresh folder.
    std::vector<std::string> problems;
    std::optional<Catalogue> first = BuildCatalogue(MakeContent("again1", kSets).string(), problems);
    std::optional<Catalogue> second = BuildCatalogue(MakeContent("again2", kSets).string(), problems);
    ASSERT_TRUE(first && second);
    // Equal grids also require that the same mask is chosen for each puzzle in both runs.
    EXPECT_EQ(PuzzleTableXml(*first), PuzzleTableXml(*second));
    EXPECT_EQ(SetTableXml(*first), SetTableXml(*second));
    EXPECT_EQ(LocalizationEntries(*first), LocalizationEntries(*second));
    EXPECT_EQ(ContactSheet(first->modes[0][0], first->palette).pixels,
              ContactSheet(second->modes[0][0], second->palette).pixels);
}
