// Decodes arbitrary bytes as a GIF file: every read stays inside the bytes, every code inside the table.
#include <cstddef>
#include <cstdint>

#include "gfx/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = zintra::DecodeGif({data, size});
    if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height) {
        __builtin_trap();
    }
    return 0;
}
