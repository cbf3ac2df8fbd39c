#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "gfx/ImageData.h"

namespace zintra {

// The image library. Readers take archive-layer paths (the .pak archive or loose files) and give null
// for a missing file, a wrong signature or any decoding error; writers use ordinary file output.

// Chooses the decoder by extension (every decoder in turn when there is none) and, with alphaFile, merges
// the alpha companion ("dir/_name.ext", else "dir/name_" with any extension) taken from its blue channel.
std::unique_ptr<ImageData> GetImageData(const std::string& path, bool alphaFile);

std::unique_ptr<ImageData> ReadPng(const std::string& path);
std::unique_ptr<ImageData> ReadJpeg(const std::string& path);
std::unique_ptr<ImageData> ReadGif(const std::string& path);
std::unique_ptr<ImageData> ReadTga(const std::string& path);

// The same GIF and TGA decoders over bytes in memory.
std::unique_ptr<ImageData> DecodeGif(std::span<const uint8_t> bytes);
std::unique_ptr<ImageData> DecodeTga(std::span<const uint8_t> bytes);

// 8-bit RGBA PNG; false on any failure.
bool WritePng(const std::string& path, const ImageData& data);
bool WritePng(const std::string& path, const uint32_t* argb, int width, int height);
// Baseline JPEG at quality 80 (alpha dropped); false on any failure.
bool WriteJpeg(const std::string& path, const ImageData& data);

// Pictures larger than this many pixels are refused before anything is allocated for them.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 25;

} // namespace zintra
