#include "ImageDecodeCommand.h"

#include "DataOptions.h"

#include "gfx/ImageCodecs.h"
#include "gfx/ImageData.h"
#include "pak/PakInterface.h"

#include <cstdio>

namespace datatool {

// Decodes an image as the game does (through the archive layer, with the alpha companion when
// asked) and writes its pixels as a PNG.
int RunImageDecode(const CommandArgs& args) {
    if (args.words.size() != 2) {
        std::fprintf(stderr, "usage: datatool image-decode IN OUT.png [--alpha] [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    std::unique_ptr<zintra::ImageData> image = zintra::GetImageData(args.words[0], args.Has("alpha"));
    if (image == nullptr) {
        std::fprintf(stderr, "datatool: %s yields no image\n", args.words[0].c_str());
        return 1;
    }
    if (!zintra::WritePng(args.words[1], *image)) {
        std::fprintf(stderr, "datatool: cannot write %s\n", args.words[1].c_str());
        return 1;
    }
    return 0;
}

} // namespace datatool
