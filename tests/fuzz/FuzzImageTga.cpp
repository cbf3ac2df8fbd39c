// Decodes arbitrary bytes as a TGA file: no read past the bytes, whatever the header declares.
#include <cstddef>
#include <cstdint>

#include "gfx/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = zintra::DecodeTga({data, size});
    if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height) {
        __builtin_trap();
    }
    return 0;
}
