/*
 * Writes 32-bit ARGB pixels to an 8-bit RGBA PNG file through libpng and reports success as a
 * bool. The pixels are first reordered into a byte buffer with one pointer per row; after that, an
 * error inside libpng jumps back to the setjmp point, which frees the libpng structures and
 * returns false.
 */
#include "gfx/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace zintra {

bool WritePng(const std::string& path, const uint32_t* argb, int width, int height) {
    if (argb == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Rows are converted before setjmp so that no object with a destructor lives across a longjmp.
    std::vector<png_byte> rgba(static_cast<size_t>(width) * height * 4);
    // Shifting the value gives the same byte order on any machine: 0x80FF4020 becomes FF, 40, 20,
    // 80.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint32_t p = argb[i];
        rgba[i * 4 + 0] = static_cast<png_byte>(p >> 16);
        rgba[i * 4 + 1] = static_cast<png_byte>(p >> 8);
        rgba[i * 4 + 2] = static_cast<png_byte>(p);
        rgba[i * 4 + 3] = static_cast<png_byte>(p >> 24);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // These point into the converted buffer, which must not be resized until the image is
        // written.
        rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * width * 4;
    }
    FILE* out = file.get();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out write errors still held back by buffering, since the result of the
    // automatic close is not seen.
    return std::fflush(out) == 0;
}

} // namespace zintra
