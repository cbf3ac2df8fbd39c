/*
 * Decodes PNG bytes from memory and writes PNG files through libpng's simplified interface, both
 * as 8-bit RGBA. That interface wants its control struct zeroed and its version set before the
 * first call.
 */
#include "PngFile.h"

#include <png.h>

#include <cstring>

namespace puzzlegen {

std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    // Tested before the buffer is sized, so a header cannot demand more than 4096 * 4096 * 4
    // bytes. The read has begun, so its state must be freed on the way out.
    if (result.width <= 0 || result.height <= 0 || result.width > 4096 || result.height > 4096) {
        png_image_free(&image);
        return std::nullopt;
    }
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the layout At relies on.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

bool WritePng(const std::string& path, const RgbaImage& image) {
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&info, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

} // namespace puzzlegen
