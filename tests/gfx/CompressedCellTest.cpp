/*
 * Packs pictures into compressed cells and unpacks them again, comparing the result with the input
 * or with its 4-bit reduction. In palette form, transparent pixels become runs and the others
 * become indices into a sorted palette. The form passed in is a request: the cell's own form field
 * says what was used, and unpacking goes by that. Cells built by hand check that damaged data
 * still gives a picture of the right size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/CompressedCell.h"
#include "gfx/TextureLayout.h"

namespace zintra {
namespace {

// 4-bit forms keep the top 4 bits of each channel.
uint32_t Reduced(uint32_t argb) {
    return FromA4R4G4B4(ToA4R4G4B4(argb));
}

std::vector<uint32_t> Sample(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int i = 0; i < width * height; ++i) {
        // Transparent runs that cross rows, and a few colours.
        if (i % 7 < 3) {
            // Opaque black is among the colours and must not be confused with the zero fill. With
            // a width of 9, the gap at pixels 17 to 20 crosses from the second row into the third.
            pixels[static_cast<size_t>(i)] = 0xff000000u | static_cast<uint32_t>(i % 5) * 0x00332211u;
        }
    }
    return pixels;
}

TEST(CompressedCell, EveryFormUnpacksToItsPicture) {
    const int width = 9;
    const int height = 5;
    std::vector<uint32_t> pixels = Sample(width, height);
    for (int form : {CompressedCell::kForm32, CompressedCell::kForm16, CompressedCell::kFormPalette}) {
        CompressedCell cell = CompressCell(pixels.data(), width, width, height, form, false);
        // Five colours fit a palette, so the palette request is kept too.
        EXPECT_EQ(cell.form, form);
        std::vector<uint32_t> out;
        DecompressCell(cell, out);
        ASSERT_EQ(out.size(), pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            uint32_t expected = form == CompressedCell::kForm32 ? pixels[i] : Reduced(pixels[i]);
            EXPECT_EQ(out[i], expected) << "form " << form << " pixel " << i;
        }
    }
}

TEST(CompressedCell, CellIsCutFromTheWholePicture) {
    // The right half of a 4 x 2 picture.
    const uint32_t pixels[] = {0xff000001, 0xff000002, 0xff000003, 0xff000004,
                               0xff000005, 0xff000006, 0xff000007, 0xff000008};
    // The 4 is the step between rows of the whole picture, so the rows of the cell start at
    // indices 2 and 6.
    CompressedCell cell = CompressCell(pixels + 2, 4, 2, 2, CompressedCell::kForm32, false);
    std::vector<uint32_t> out;
    DecompressCell(cell, out);
    EXPECT_EQ(out, (std::vector<uint32_t>{0xff000003, 0xff000004, 0xff000007, 0xff000008}));
}

TEST(CompressedCell, TransparentPaletteCellIsRunsOnly) {
    std::vector<uint32_t> pixels(300 * 300, 0x00ffffff);
    CompressedCell cell = CompressCell(pixels.data(), 300, 300, 300, CompressedCell::kFormPalette, true);
    EXPECT_TRUE(cell.palette.empty());
    // 90 000 pixels: one full run of 65 536 and the rest.
    EXPECT_EQ(cell.itemCount, 2);
    // Each run takes three bytes: the marker 255, then the length minus 1 with the low byte first.
    // The second run is 24464 long and is stored as 24463.
    ASSERT_EQ(cell.data.size(), 6u);
    EXPECT_EQ(cell.data[0], 255);
    EXPECT_EQ(cell.data[1] | cell.data[2] << 8, 65535);
    EXPECT_EQ(cell.data[3], 255);
    EXPECT_EQ(cell.data[4] | cell.data[5] << 8, 90000 - 65536 - 1);
    std::vector<uint32_t> out;
    DecompressCell(cell, out);
    // The white in the transparent pixels is not kept: they come back as 0.
    EXPECT_EQ(out, std::vector<uint32_t>(pixels.size(), 0));
}

TEST(CompressedCell, FaintPixelStaysVisible) {
    // Alpha 8 premultiplied: colour 255 * 8 / 255 = 8, alpha raised to 16, nibble 1.
    const uint32_t pixel = 0x08ffffff;
    CompressedCell cell = CompressCell(&pixel, 1, 1, 1, CompressedCell::kFormPalette, true);
    ASSERT_EQ(cell.palette.size(), 1u);
    EXPECT_EQ(cell.palette[0] >> 12, 1);
    // Without the raise, alpha 8 would have nibble 0 and the pixel would disappear. The colour 8
    // does drop to nibble 0, which leaves black.
    EXPECT_EQ(cell.palette[0], 0x1000);
}

TEST(CompressedCell, PaletteStaysSortedAndIndicesFollowIt) {
    const uint32_t pixels[] = {0xff00f000, 0xff000f00, 0xff0000f0, 0xff00f000, 0xfff00000};
    CompressedCell cell = CompressCell(pixels, 5, 5, 1, CompressedCell::kFormPalette, false);
    // At 4 bits the pixels are f0f0, f000, f00f, f0f0 and ff00. The first sorts behind the two
    // that follow it, so an index fixed on first sight would name the wrong entry.
    EXPECT_TRUE(std::is_sorted(cell.palette.begin(), cell.palette.end()));
    std::vector<uint32_t> out;
    DecompressCell(cell, out);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i], Reduced(pixels[i]));
    }
}

TEST(CompressedCell, TooManyColoursFallBackToSixteenBits) {
    std::vector<uint32_t> pixels(400);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // 400 colours that stay apart at 4 bits a channel.
        auto n = static_cast<uint32_t>(i);
        // Each base-16 digit of n lands in the high nibble of one channel: 273 gives 0xff101010.
        pixels[i] = 0xff000000u | (n % 16) << 4 | (n / 16 % 16) << 12 | (n / 256) << 20;
    }
    CompressedCell cell = CompressCell(pixels.data(), 20, 20, 20, CompressedCell::kFormPalette, false);
    // 400 colours are more than a one-byte index can name, so callers must read the form back from
    // the cell.
    EXPECT_EQ(cell.form, CompressedCell::kForm16);
    std::vector<uint32_t> out;
    DecompressCell(cell, out);
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(out[i], Reduced(pixels[i])) << i;
    }
}

TEST(CompressedCell, DamagedRecordsStopInsideTheCell) {
    struct Case {
        int form;
        std::vector<uint8_t> data;
    } cases[] = {
        // A run far past the cell.
        {CompressedCell::kForm32, {0xff, 0xff, 0xff, 0x00, 0x01, 0x02, 0x03, 0xff}},
        {CompressedCell::kForm16, {0xff, 0x0f, 0x34, 0xf2}},
        // An index past the palette, and a run marker cut short.
        {CompressedCell::kFormPalette, {0, 7, 0}},
        {CompressedCell::kFormPalette, {0, 255, 1}},
    };
    for (const Case& c : cases) {
        CompressedCell cell;
        cell.width = 2;
        cell.height = 2;
        cell.form = c.form;
        cell.data = c.data;
        // One entry, so index 7 in the data lies past the palette.
        cell.palette = {0xf00f};
        std::vector<uint32_t> out;
        DecompressCell(cell, out);
        // The output size follows from width and height, not from the data.
        EXPECT_EQ(out.size(), 4u);
    }
}

} // namespace
} // namespace zintra
