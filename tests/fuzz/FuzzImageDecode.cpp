// Decodes arbitrary bytes through the image library as a file named without an extension, so that every
// decoder (libpng and libjpeg through the archive layer included) may be tried. The first byte chooses
// which extension the file has on disk and whether the alpha companion is looked for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "gfx/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const char* const kExtensions[] = {".png", ".jpg", ".gif", ".tga"};
    const std::string base = "/tmp/fuzz_image_decode_" + std::to_string(::getpid());
    const std::string path = base + kExtensions[data[0] & 3];
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);
    auto image = zintra::GetImageData(base, (data[0] & 4) != 0);
    if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height) {
        __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
