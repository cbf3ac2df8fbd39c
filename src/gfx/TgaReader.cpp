#include <optional>

#include "core/ByteReader.h"
#include "gfx/ImageCodecs.h"
#include "pak/PakFiles.h"

namespace zintra {

std::unique_ptr<ImageData> DecodeTga(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t mapOrigin = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntrySize = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t descriptor = 0;
    if (!in.U8(idLength) || !in.U8(colorMapType) || !in.U8(imageType) || !in.U16(mapOrigin) ||
        !in.U16(mapLength) || !in.U8(mapEntrySize) || !in.U16(xOrigin) || !in.U16(yOrigin) ||
        !in.U16(width) || !in.U16(height) || !in.U8(bitsPerPixel) || !in.U8(descriptor)) {
        return nullptr;
    }
    // The one form read: uncompressed 32-bit pixels with 8 alpha bits, stored from the top-left corner,
    // straight after the header.
    if (bitsPerPixel != 32 || descriptor != 0x28 || width == 0 || height == 0) {
        return nullptr;
    }
    // Colour-mapped and run-length files would be misread as plain pixels; the ID field is skipped.
    if (colorMapType != 0 || imageType != 2 || !in.Skip(idLength)) {
        return nullptr;
    }
    if (in.Remaining() / 4 < static_cast<size_t>(width) * height) {
        return nullptr;
    }
    auto result = std::make_unique<ImageData>(width, height);
    // Blue, green, red, alpha in the file are the ARGB values' own bytes in memory.
    if (!in.Bytes(result->pixels.data(), result->pixels.size() * 4)) {
        return nullptr;
    }
    return result;
}

std::unique_ptr<ImageData> ReadTga(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        return nullptr;
    }
    return DecodeTga({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

} // namespace zintra
