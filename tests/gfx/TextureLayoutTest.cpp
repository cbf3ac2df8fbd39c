/*
 * Checks the arithmetic that splits an image into textures a device can hold, without needing a
 * device. DeviceLimits describe the hardware rules, FitTextureSize turns one wanted size into a
 * texture size, and PlanTextureLayout uses such sizes to cut a region into pieces. The later tests
 * fill a piece's texels, convert them to 16 bits and cut triangles so that each part samples its
 * own piece. Sizes are mostly chosen around a padding of 64 texels, where the result changes from
 * one texture to several.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/TextureLayout.h"

namespace zintra {
namespace {

// The default aspect limit never takes effect: with sides from 2 to 2048 the ratio is at most
// 1024.
DeviceLimits PowerOfTwoLimits(int maximum = 2048, int aspect = 65536) {
    DeviceLimits limits;
    limits.minSize = 2;
    limits.maxWidth = limits.maxHeight = maximum;
    limits.powersOfTwo = true;
    limits.maxAspect = aspect;
    return limits;
}

// Keeps the minimum size and the aspect limit of the function above and drops only the
// power-of-two rule.
DeviceLimits FreeLimits(int maximum = 4094) {
    DeviceLimits limits = PowerOfTwoLimits(maximum);
    limits.powersOfTwo = false;
    return limits;
}

// A result smaller than the request is valid and means that the rest needs further pieces. Exact
// mode and the no-split flag both rule out that halving, though not the device's maximum.
TEST(TextureLayout, FittingFollowsTheDeviceRules) {
    struct Case {
        const char* what;
        int width, height;
        DeviceLimits limits;
        bool exact;
        int flags;
        // 200 rounds up to 256 with 56 texels of padding, which is accepted; 190 would leave 66,
        // so it drops to 128. With an aspect limit of 8, 512 x 2 doubles its short side 2, 4, 8,
        // 16, 32, 64 until 512 / 64 is 8.
        TextureSize expected;
    } cases[] = {
        {"small padding rounds up", 200, 100, PowerOfTwoLimits(), false, 0, {256, 128}},
        {"large padding halves", 190, 130, PowerOfTwoLimits(), false, 0, {128, 128}},
        {"exact mode rounds up", 190, 130, PowerOfTwoLimits(), true, 0, {256, 256}},
        {"no-split flag rounds up", 190, 130, PowerOfTwoLimits(), false, kImageNoSplit, {256, 256}},
        {"exactly a power", 64, 1, PowerOfTwoLimits(), false, 0, {64, 2}},
        {"at the maximum", 5000, 2048, PowerOfTwoLimits(), false, 0, {2048, 2048}},
        {"minimum size", 1, 1, PowerOfTwoLimits(), true, 0, {2, 2}},
        {"aspect ratio doubles the short side", 512, 2, PowerOfTwoLimits(2048, 8), true, 0, {512, 64}},
        {"aspect ratio, tall", 4, 256, PowerOfTwoLimits(2048, 4), true, 0, {64, 256}},
        {"free sizes round to even", 191, 37, FreeLimits(), false, 0, {192, 38}},
        {"free sizes cap at the maximum", 9000, 10, FreeLimits(4094), false, 0, {4094, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitTextureSize(c.width, c.height, c.limits, c.exact, c.flags), c.expected) << c.what;
    }
}

TEST(TextureLayout, PiecesFollowThe64TexelRule) {
    // 200 wide: one 256 piece with 56 texels of padding.
    TextureLayout wide = PlanTextureLayout({0, 0, 200, 100}, 200, 100, 1, 0, PowerOfTwoLimits());
    // An ASSERT, because the piece is indexed right after it; the same holds for the other piece
    // counts checked this way.
    ASSERT_EQ(wide.pieces.size(), 1u);
    EXPECT_EQ(wide.pieces[0].area, (IRect{0, 0, 200, 100}));
    EXPECT_EQ(wide.pieces[0].texture, (TextureSize{256, 128}));

    // 190 wide: a 128 piece and a 62 rest in a 64 texture (66 texels of padding would be too many).
    TextureLayout narrow = PlanTextureLayout({0, 0, 190, 100}, 190, 100, 1, 0, PowerOfTwoLimits());
    EXPECT_EQ(narrow.piecesPerRow, 2);
    EXPECT_EQ(narrow.pieceRows, 1);
    ASSERT_EQ(narrow.pieces.size(), 2u);
    EXPECT_EQ(narrow.pieces[0].area, (IRect{0, 0, 128, 100}));
    EXPECT_EQ(narrow.pieces[0].texture, (TextureSize{128, 128}));
    EXPECT_EQ(narrow.pieces[1].area, (IRect{128, 0, 62, 100}));
    EXPECT_EQ(narrow.pieces[1].texture, (TextureSize{64, 128}));
}

// Pieces are stored row by row: top left, right column, bottom row, corner. Both directions split
// 190 into 128 and 62, so the corner needs only 64 x 64 and must not take over the 128 of its
// neighbours.
TEST(TextureLayout, CornerPieceIsFittedFromTheLastColumnAndRow) {
    TextureLayout layout = PlanTextureLayout({0, 0, 190, 190}, 190, 190, 1, 0, PowerOfTwoLimits());
    ASSERT_EQ(layout.pieces.size(), 4u);
    EXPECT_EQ(layout.pieces[0].texture, (TextureSize{128, 128}));
    EXPECT_EQ(layout.pieces[1].texture, (TextureSize{64, 128}));
    EXPECT_EQ(layout.pieces[2].texture, (TextureSize{128, 64}));
    EXPECT_EQ(layout.pieces[3].area, (IRect{128, 128, 62, 62}));
    EXPECT_EQ(layout.pieces[3].texture, (TextureSize{64, 64}));
}

TEST(TextureLayout, CellsBecomePiecesWhenTheyFit) {
    // Even cells on a device without power-of-two rules: one piece per cell.
    TextureLayout even = PlanTextureLayout({0, 0, 100, 60}, 50, 30, 4, 0, FreeLimits());
    EXPECT_EQ(even.pieces.size(), 4u);
    // Cell 3 of a 2 x 2 grid is column 1, row 1, hence the offset (50, 30).
    EXPECT_EQ(even.pieces[3].area, (IRect{50, 30, 50, 30}));
    // Odd cells: the whole region.
    EXPECT_EQ(PlanTextureLayout({0, 0, 75, 60}, 25, 30, 6, 0, FreeLimits()).pieces.size(), 1u);
    // The no-split flag keeps one piece.
    EXPECT_EQ(PlanTextureLayout({0, 0, 100, 60}, 50, 30, 4, kImageNoSplit, FreeLimits()).pieces.size(), 1u);
    // Power-of-two cells under power-of-two rules.
    TextureLayout powers = PlanTextureLayout({0, 0, 128, 64}, 64, 64, 2, 0, PowerOfTwoLimits());
    ASSERT_EQ(powers.pieces.size(), 2u);
    EXPECT_EQ(powers.pieces[1].texture, (TextureSize{64, 64}));
}

// The region is the lower right cell of a 100 x 60 image. The piece's area stays in image
// coordinates and does not start again at zero.
TEST(TextureLayout, RegionOffsetMovesThePieces) {
    TextureLayout layout = PlanTextureLayout({50, 30, 50, 30}, 50, 30, 4, 0, FreeLimits());
    ASSERT_EQ(layout.pieces.size(), 1u);
    EXPECT_EQ(layout.pieces[0].area, (IRect{50, 30, 50, 30}));
}

TEST(TextureLayout, FillPieceRepeatsTheLastColumnAndRowOnce) {
    // 3 x 2 picture, piece of its right 2 x 2 in a 4 x 4 texture.
    const uint32_t pixels[] = {1, 2, 3, 4, 5, 6};
    std::vector<uint32_t> out;
    // The second argument is the picture's row length, used to step from row to row: the piece
    // starts at column 1, so it takes 2, 3 and 5, 6. One extra column and row copy the edge, so
    // that filtering there blends with the same colour and not with the zeros that fill the rest.
    FillPiece(pixels, 3, {1, 0, 2, 2}, {4, 4}, out);
    const std::vector<uint32_t> expected = {2, 3, 3, 0, //
                                            5, 6, 6, 0, //
                                            5, 6, 6, 0, //
                                            0, 0, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST(TextureLayout, A4R4G4B4KeepsTheTopBits) {
    // Each channel keeps its upper four bits: 8f, e0, 1f, 3c become 8, e, 1, 3.
    EXPECT_EQ(ToA4R4G4B4(0x8fe01f3cu), 0x8e13);
    // The way back fills the lower four bits with zeros, so 8 returns as 0x80 and not as 0x88.
    EXPECT_EQ(FromA4R4G4B4(0x8e13), 0x80e01030u);
}

TEST(TextureLayout, TrianglesAreCutAtPieceEdges) {
    // A quad over the whole 190 x 10 image, in two triangles.
    const Vertex quad[] = {{0, 0, 0, 0xffffffff, 0, 0},
                           {190, 0, 0, 0xffffffff, 1, 0},
                           {0, 10, 0, 0xffffffff, 0, 1},
                           {190, 10, 0, 0xffffffff, 1, 1}};
    // The triangles share the diagonal from (190, 0) to (0, 10), which crosses the piece edge at x
    // 128, so both have to be cut.
    const uint32_t indices[] = {0, 2, 1, 1, 2, 3};
    TextureLayout layout = PlanTextureLayout({0, 0, 190, 10}, 190, 10, 1, 0, PowerOfTwoLimits());
    ASSERT_EQ(layout.pieces.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        const TexturePieceLayout& piece = layout.pieces[p];
        std::vector<Vertex> out;
        MapTrianglesToPiece(quad, indices, 190, 10, piece, out);
        // With no triangles the limits below would keep their starting values and say nothing
        // useful.
        ASSERT_FALSE(out.empty());
        ASSERT_EQ(out.size() % 3, 0u);
        float minX = 1e9f, maxX = -1e9f, area = 0;
        for (size_t i = 0; i < out.size(); i += 3) {
            const Vertex& a = out[i];
            const Vertex& b = out[i + 1];
            const Vertex& c = out[i + 2];
            // Half the cross product of two sides, made positive so that the winding does not
            // matter. The sum has to equal the piece's own area, 1280 or 620, so gaps and overlaps
            // both show up.
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            for (const Vertex* v : {&a, &b, &c}) {
                minX = std::min(minX, v->x);
                maxX = std::max(maxX, v->x);
                // Positions and texture coordinates still agree inside the piece's texture.
                EXPECT_NEAR(v->u * piece.texture.width + piece.area.x, v->x, 1e-3);
                // For example, the corner (190, 10) in the second piece, a 64 x 16 texture
                // starting at x 128, has u = 62 / 64 and v = 10 / 16. No vertical offset is added
                // because both pieces start at y 0.
                EXPECT_NEAR(v->v * piece.texture.height, v->y, 1e-3);
            }
        }
        EXPECT_FLOAT_EQ(minX, static_cast<float>(piece.area.x));
        EXPECT_FLOAT_EQ(maxX, static_cast<float>(piece.area.x + piece.area.width));
        EXPECT_NEAR(area, piece.area.width * 10.0f, 1e-2);
    }
}

} // namespace
} // namespace zintra
