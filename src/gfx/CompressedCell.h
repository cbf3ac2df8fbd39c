#pragma once

#include <cstdint>
#include <vector>

namespace zintra {

// One cell of a single-frame image kept compressed in system memory: runs of transparent pixels and
// either 32-bit pixels, 16-bit A4R4G4B4 pixels, or byte indices into a palette of A4R4G4B4 colours.
// Runs continue across the rows of the cell.
struct CompressedCell {
    static constexpr int kForm32 = 4;
    static constexpr int kForm16 = 2;
    static constexpr int kFormPalette = 1;

    int width = 0;
    int height = 0;
    int form = kForm32;
    // Records: 32-bit words (form 4), 16-bit words (form 2) or bytes (form 1), stored as bytes.
    std::vector<uint8_t> data;
    int itemCount = 0;
    // Sorted, at most 255 colours (byte 255 marks a run).
    std::vector<uint16_t> palette;
};

// Compresses a width x height area of an ARGB picture (rows of `stride` values) in the given form,
// multiplying colour by alpha first when asked. A palette cell with more than 255 colours is stored in
// the 16-bit form instead.
CompressedCell CompressCell(const uint32_t* pixels, int stride, int width, int height, int form,
                            bool premultiply);

// Unpacks a cell into width x height ARGB values (16-bit colours widened with low bits 0). Records that
// run past the cell or index past the palette stop the unpacking; the rest stays transparent.
void DecompressCell(const CompressedCell& cell, std::vector<uint32_t>& out);

// Multiplies colour by alpha / 255 (alpha 0 gives 0).
uint32_t Premultiply(uint32_t argb);

} // namespace zintra
