/*
 * Follows a picture from its sources to a puzzle mask: palette text becomes colour codes, picture
 * text or pixels become a square of codes, and ChooseMask turns that square into a mask. A
 * three-colour palette is shared by the tests, and many expected numbers are codes in it. A code
 * is colour * 4 + shade, and -1 marks a tile outside the picture. The mask tests cover two paths:
 * a mask that comes with the picture is only judged, while a picture without one gets a mask
 * chosen for it, which must be the same each time.
 */
#include "Picture.h"
#include "MaskMaker.h"
#include "Palette.h"

#include <gtest/gtest.h>

using namespace puzzlegen;

namespace {

// With 4 shades, black takes codes 0 to 3, white 4 to 7 and red 8 to 11, in the order of the
// lines. The line starting with # must not count as a colour.
Palette TestPalette() {
    std::string error;
    std::optional<Palette> palette =
        Palette::Parse("shades 4\n# comment\nblack 000000\nwhite ffffff\nred ff0000\n", error);
    EXPECT_TRUE(palette) << error;
    return *palette;
}

} // namespace

TEST(Palette, ShadesDarkenLikeTheGame) {
    Palette palette = TestPalette();
    EXPECT_EQ(palette.ColourCount(), 3);
    EXPECT_EQ(palette.CodeCount(), 12);
    EXPECT_EQ(palette.Find("red"), 2);
    EXPECT_EQ(palette.Find("blue"), -1);
    // Code 9 is colour 2 (red) in shade 1: grey = (8 - 1) * 255 / 8 = 223.
    EXPECT_EQ(palette.Shown(9).r, 223);
    EXPECT_EQ(palette.Shown(9).g, 0);
    // Code 4 is white in shade 0, which is not darkened: (8 - 0) * 255 / 8 = 255.
    EXPECT_EQ(palette.Shown(4).r, 255);
    // Shade 3 of white: (8 - 3) * 255 / 8 = 159.
    EXPECT_EQ(palette.Shown(7).b, 159);
    for (int code = 0; code < palette.CodeCount(); ++code) {
        // Shades of black are all black, so compare the colours, not the codes.
        Rgb shown = palette.Shown(code), back = palette.Shown(palette.Nearest(shown));
        EXPECT_TRUE(back.r == shown.r && back.g == shown.g && back.b == shown.b) << code;
    }
}

TEST(Palette, RejectsBadFiles) {
    // The last two entries ask for no shades at all and give a name without a colour value.
    const char* bad[] = {
        "",                         // no colours
        "red ff000\n",              // short colour
        "red gg0000\n",             // not hexadecimal
        "red ff0000\nred 00ff00\n", // a name twice
        "shades 0\nred ff0000\n",
        "red\n",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(Palette::Parse(text, error)) << text;
        // A refusal must also say why, so an empty message counts as a failure.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Picture, ParsesLegendRowsAndMask) {
    Palette palette = TestPalette();
    std::string error;
    std::optional<Picture> picture = ParsePicture("# source drawn here\n"
                                                  "legend\n"
                                                  "r red 0\n"
                                                  "k black 3\n"
                                                  "picture\n"
                                                  ".r.\n"
                                                  "rkr\n"
                                                  ".r.\n"
                                                  "mask\n"
                                                  "010\n"
                                                  "101\n"
                                                  "010\n",
                                                  palette, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->source, "drawn here");
    EXPECT_EQ(picture->size, 3);
    // A dot stands for a tile outside. The letter r is red in shade 0, 2 * 4 + 0 = 8, and k is
    // black in shade 3, 0 * 4 + 3 = 3.
    EXPECT_EQ(picture->At(0, 0), -1);
    EXPECT_EQ(picture->At(1, 0), 8);
    EXPECT_EQ(picture->At(1, 1), 3);
    ASSERT_TRUE(picture->mask);
    // The mask is stored row by row, like the codes.
    EXPECT_EQ(*picture->mask, (Mask{false, true, false, true, false, true, false, true, false}));
}

TEST(Picture, ReportsBadSources) {
    Palette palette = TestPalette();
    struct Case {
        const char* text;
        const char* error; // part of the message
    };
    // Rows in messages count from 1, so the short second row is "row 2". Shade 4 is refused
    // because 4 shades run from 0 to 3. The fifth source fills a mask tile where the picture has a
    // dot, which a mask may not do.
    const Case cases[] = {
        {"legend\nr red 0\npicture\nrr\nrx\n", "letter 'x'"},
        {"legend\nr red 0\npicture\nrr\nr\n", "row 2"},
        {"legend\nr blue 0\npicture\nr\n", "no palette colour 'blue'"},
        {"legend\nr red 4\npicture\nr\n", "shade 4"},
        {"legend\nr red 0\npicture\nr.\nrr\nmask\n11\n11\n", "outside the picture"},
        {"legend\nr red 0\npicture\nrr\nrr\nmask\n11\n", "as many rows"},
        {"legend\nr red 0\npicture\nrr\nrr\nmask\n12\n11\n", "mask row 1"},
        {"r red 0\n", "legend"},
        {"legend\nr red 0\n", "no picture rows"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParsePicture(c.text, palette, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(Picture, FormatReadsBackTheSame) {
    Palette palette = TestPalette();
    Picture picture;
    picture.size = 3;
    // Mixes outside tiles, shade 0 and the darkest shade (11 is red in shade 3, 7 is white in
    // shade 3), so a code that loses its shade or its colour on the way shows up.
    picture.codes = {-1, 0, 11, 4, 4, 4, 0, -1, 7};
    picture.source = "test";
    // Tiles 0 and 7 have code -1, so the mask must leave them open; otherwise the parser would
    // refuse the text that is read back.
    picture.mask = Mask{false, true, true, false, false, true, true, false, true};
    std::string error;
    std::optional<Picture> again = ParsePicture(FormatPicture(picture, palette), palette, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->codes, picture.codes);
    EXPECT_EQ(again->mask, picture.mask);
    EXPECT_EQ(again->source, "test");
}

TEST(Picture, RenderAveragesTilesAndDropsUncoveredOnes) {
    Palette palette = TestPalette();
    // 8 x 8 pixels: the left half red, the right half transparent except a white top-right
    // quarter that is only half opaque.
    RgbaImage glyph{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0)};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Four bytes per pixel: red, green, blue and opacity. The image starts as all zeros,
            // so pixels left alone stay transparent.
            std::uint8_t* p = glyph.At(x, y);
            if (x < 4) {
                p[0] = 255;
                p[3] = 255;
            } else if (y < 4) {
                p[0] = p[1] = p[2] = 255;
                // 8 of the quarter's 16 pixels become opaque, exactly half.
                p[3] = (x + y) % 2 == 0 ? 255 : 0; // every other pixel: half covered
            }
        }
    }
    // Each of the 2 x 2 tiles covers 4 x 4 pixels, so the four quarters of the image map to one
    // tile each.
    Picture picture = RenderPicture(glyph, 2, palette);
    ASSERT_EQ(picture.size, 2);
    EXPECT_EQ(picture.At(0, 0), 8); // red, shade 0
    EXPECT_EQ(picture.At(0, 1), 8);
    EXPECT_EQ(picture.At(1, 0), 4); // white: half covered counts as inside
    EXPECT_EQ(picture.At(1, 1), -1);
    // Rendering the same image again must give the same codes.
    EXPECT_EQ(RenderPicture(glyph, 2, palette).codes, picture.codes);
}

TEST(MaskMaker, AuthorMaskIsCheckedNotChanged) {
    Palette palette = TestPalette();
    Picture picture;
    picture.size = 2;
    picture.codes = {0, 0, 0, 0};
    picture.mask = Mask{true, false, false, true}; // the two diagonals give the same clues
    MaskChoice choice = ChooseMask(picture, palette);
    EXPECT_FALSE(choice.ok);
    // rfind with position 0 matches only at the start of the text, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(
        choice.reason.rfind("not unique: its clues fit at least two pictures; not solvable line by line", 0),
        0u)
        << choice.reason;
    // The mask comes back unchanged even when it is refused.
    EXPECT_EQ(choice.mask, *picture.mask);

    // One solution, but only guessing finds it.
    picture.size = 5;
    picture.codes.assign(25, 0);
    picture.mask = Mask{};
    // Read in rows of 5 this is "###..", "..###", "...##", "...##", "###..", the grid the line
    // solver's own test also finds unique but stuck.
    for (char c : std::string("###....###...##...#####..")) {
        picture.mask->push_back(c == '#');
    }
    choice = ChooseMask(picture, palette);
    EXPECT_FALSE(choice.ok);
    EXPECT_EQ(choice.reason.rfind("unique, but not solvable line by line (line reasoning stops with", 0), 0u)
        << choice.reason;

    picture.mask = Mask{false, false, false, false};
    choice = ChooseMask(picture, palette);
    EXPECT_FALSE(choice.ok);
    EXPECT_EQ(choice.reason, "no tile is filled");
}

TEST(MaskMaker, ChosenMaskIsLineSolvableKeepsOutsideEmptyAndIsStable) {
    Palette palette = TestPalette();
    // A red disc with a white window and a black dot, 12 x 12.
    Picture picture;
    picture.size = 12;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Doubled coordinates put the centre between tiles 5 and 6 without fractions. Column 0
            // gives dx = -11 and dx * dx = 121, and dy is odd, so the sum is at least 122 and
            // misses the limit: the disc spans columns and rows 1 to 10.
            int dx = 2 * x - 11, dy = 2 * y - 11;
            int code = -1;
            if (dx * dx + dy * dy <= 121) {
                code = 8;
                if (x >= 3 && x <= 6 && y >= 3 && y <= 6) {
                    code = 4;
                }
                if (x == 8 && y == 7) {
                    code = 0;
                }
            }
            picture.codes.push_back(code);
        }
    }
    MaskChoice choice = ChooseMask(picture, palette);
    ASSERT_TRUE(choice.ok) << choice.reason;
    int filled = 0;
    for (int i = 0; i < 144; ++i) {
        if (picture.codes[i] < 0) {
            EXPECT_FALSE(choice.mask[i]) << "tile " << i << " lies outside the picture";
        }
        filled += choice.mask[i] ? 1 : 0;
    }
    // Integer division makes the bounds 115 and 43, so 44 to 114 filled tiles pass.
    EXPECT_LT(filled, 144 * 8 / 10) << "not a silhouette";
    EXPECT_GT(filled, 144 * 3 / 10);
    EXPECT_EQ(GridSolver::FromMask(12, 12, choice.mask).CountSolutions(), 1);
    // The same picture always gives the same puzzle.
    MaskChoice again = ChooseMask(picture, palette);
    EXPECT_EQ(again.mask, choice.mask);
    // Equal masks should solve alike; comparing difficulty and steps covers the solver's result as
    // well.
    EXPECT_EQ(again.solve.difficulty, choice.solve.difficulty);
    EXPECT_EQ(again.solve.steps, choice.solve.steps);
}

TEST(MaskMaker, InnerShapesShowAndLinesBreakIntoRuns) {
    Palette palette = TestPalette();
    // A red face with black eyes and mouth: the solution is its outline and its features, with
    // the open face between them, not its silhouette.
    std::string error;
    std::optional<Picture> picture = ParsePicture("legend\nr red 0\nk black 0\npicture\n"
                                                  "....rrrr....\n"
                                                  "..rrrrrrrr..\n"
                                                  ".rrrrrrrrrr.\n"
                                                  ".rrkrrrrkrr.\n"
                                                  "rrrkrrrrkrrr\n"
                                                  "rrrrrrrrrrrr\n"
                                                  "rrrrrrrrrrrr\n"
                                                  "rrkrrrrrrkrr\n"
                                                  ".rrkkkkkkrr.\n"
                                                  ".rrrrrrrrrr.\n"
                                                  "..rrrrrrrr..\n"
                                                  "....rrrr....\n",
                                                  palette, error);
    ASSERT_TRUE(picture) << error;
    MaskChoice choice = ChooseMask(*picture, palette);
    ASSERT_TRUE(choice.ok) << choice.reason;
    auto filled = [&](int x, int y) { return static_cast<bool>(choice.mask[y * 12 + x]); };
    // These are tiles of the eyes and the mouth, the letter k in the rows above.
    for (auto [x, y] : {std::pair{3, 3}, {8, 3}, {3, 4}, {8, 4}, {4, 8}, {6, 8}}) {
        EXPECT_TRUE(filled(x, y)) << "feature at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{0, 5}, {11, 5}, {4, 0}, {5, 11}}) {
        EXPECT_TRUE(filled(x, y)) << "outline at " << x << "," << y;
    }
    for (int x = 4; x <= 7; ++x) {
        EXPECT_FALSE(filled(x, 7)) << "the gap above the mouth at " << x << ",7 keeps it apart from the face";
    }
    // The open face: red tiles that touch neither the outline nor a feature.
    int face = 0, faceFilled = 0;
    // Starting at 1 and ending at 10 keeps the 3 x 3 neighbourhood inside the picture.
    for (int y = 1; y < 11; ++y) {
        for (int x = 1; x < 11; ++x) {
            bool open = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Tile (5, 5) is plain red. One neighbour of another code, diagonals included,
                    // rules the tile out, and so does a neighbour outside the picture with its -1.
                    open = open && picture->At(x + dx, y + dy) == picture->At(5, 5);
                }
            }
            face += open ? 1 : 0;
            faceFilled += open && filled(x, y) ? 1 : 0;
        }
    }
    // At most a quarter may be filled. Multiplying instead of dividing avoids rounding.
    EXPECT_LE(faceFilled * 4, face) << faceFilled << " of " << face << " tiles of the open face are filled";
    int count = 0, clueNumbers = 0;
    for (int k = 0; k < 12; ++k) {
        std::vector<bool> row(12), column(12);
        for (int j = 0; j < 12; ++j) {
            // Here k is the row of one line and the column of the other. The fill is counted along
            // the rows only, so each tile counts once.
            row[j] = filled(j, k);
            column[j] = filled(k, j);
            count += filled(j, k) ? 1 : 0;
        }
        clueNumbers += static_cast<int>(ClueOfLine(row).size() + ClueOfLine(column).size());
    }
    // 35 to 70 % of 144 tiles means 51 to 100 filled ones.
    EXPECT_GE(count * 100, 35 * 144);
    EXPECT_LE(count * 100, 70 * 144);
    // 12 rows and 12 columns make 24 lines, so at least 48 numbers are needed in total.
    EXPECT_GE(clueNumbers, 2 * 24) << "two or more clue numbers per line on average";
    EXPECT_EQ(GridSolver::FromMask(12, 12, choice.mask).CountSolutions(), 1);
}
