#pragma once

#include <cstdint>
#include <vector>

namespace zintra {

// A decoded picture as the decoders hand it over: ARGB values (A << 24 | R << 16 | G << 8 | B), rows
// top to bottom, colour never premultiplied. The image classes store and upload it.
class ImageData {
public:
    ImageData() = default;
    ImageData(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    virtual ~ImageData() = default;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

} // namespace zintra
