// The one source file that wraps libpng: PNG reading through the archive layer and PNG writing.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "gfx/ImageCodecs.h"
#include "pak/PakFiles.h"

namespace zintra {

namespace {

void ReadFromPak(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<PakFile*>(png_get_io_ptr(png));
    if (FRead(data, 1, length, file) != length) {
        png_error(png, "Read Error");
    }
}

// libpng reports through these; the readers stay silent and give none.
void IgnoreWarning(png_structp, png_const_charp) {}
void RaiseError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

} // namespace

std::unique_ptr<ImageData> ReadPng(const std::string& path) {
    PakFileHandle file(FOpen(path, "rb"));
    if (!file) {
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, RaiseError, IgnoreWarning);
    if (png == nullptr) {
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Made before setjmp and reached through a pointer, so a long jump loses nothing.
    auto result = std::make_unique<ImageData>();
    ImageData* data = result.get();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, file.get(), ReadFromPak);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    int colorType = png_get_color_type(png, info);
    // Every form ends as four bytes blue, green, red, alpha: palettes, low-depth grey and the
    // transparency chunk expanded, 16-bit channels scaled (rounded) to 8 bits, opaque alpha added where there
    // is none.
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    data->width = static_cast<int>(width);
    data->height = static_cast<int>(height);
    data->pixels.assign(static_cast<size_t>(width) * height, 0);
    // Interlaced files are read pass by pass over the whole picture; the last pass leaves it complete.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png,
                         reinterpret_cast<png_bytep>(data->pixels.data() + static_cast<size_t>(y) * width),
                         nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

bool WritePng(const std::string& path, const uint32_t* argb, int width, int height) {
    if (argb == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, RaiseError, IgnoreWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Row pointers are made before setjmp so that no object with a destructor lives across a long jump.
    // The ARGB values lie in memory as blue, green, red, alpha: written as they are with the BGR order.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<uint32_t*>(argb + static_cast<size_t>(y) * width));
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
    png_color_8 bits{8, 8, 8, 0, 8};
    png_set_sBIT(png, info, &bits);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(out) == 0;
}

bool WritePng(const std::string& path, const ImageData& data) {
    if (data.pixels.size() != static_cast<size_t>(data.width) * std::max(0, data.height)) {
        return false;
    }
    return WritePng(path, data.pixels.data(), data.width, data.height);
}

} // namespace zintra
