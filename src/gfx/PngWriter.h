#pragma once

#include <cstdint>
#include <string>

namespace zintra {

// Writes ARGB pixels (rows top to bottom) as an 8-bit RGBA PNG file. Returns false on any failure.
bool WritePng(const std::string& path, const uint32_t* argb, int width, int height);

} // namespace zintra
