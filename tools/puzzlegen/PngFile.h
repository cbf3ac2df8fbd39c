#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace puzzlegen {

// An 8-bit RGBA picture, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4

    std::uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes);
// Writes the picture as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image);

} // namespace puzzlegen
