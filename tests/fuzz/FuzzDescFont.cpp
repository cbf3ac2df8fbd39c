// Reads arbitrary bytes as a font descriptor and uses the font: every command with its errors, then
// measuring and drawing at the default size, pre-scaled to another size, and with a tag.
#include "data/ErrorReporter.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "text/ImageFont.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes the input to a temporary descriptor file, builds an ImageFont from it and then measures
// and draws a fixed text on a 256 by 256 target. The font gets its collaborators through a
// FontContext: a reporter that swallows errors, and an image source that answers every request
// with the same white surface.
class Ignore : public zintra::ErrorReporter {
public:
    void FatalError(const std::string&) override {}
};

class SmallImages : public zintra::FontImageSource {
public:
    zintra::ImageSurface* GetOrLoadImage(const std::string&, const std::string&) override {
        // The first request fills the surface; later ones find a width of 64 and reuse it.
        if (image.Width() == 0) {
            std::vector<uint32_t> pixels(64 * 32, 0xffffffff);
            image.SetPixels(true, pixels.data(), 64, 32);
        }
        return &image;
    }
    zintra::ImageSurface image;
};

class Nowhere : public zintra::ImageRenderTarget {
public:
    int Width() const override { return 256; }
    int Height() const override { return 256; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/fuzz_desc_font_" + std::to_string(::getpid()) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    Ignore ignore;
    SmallImages images;
    zintra::FontContext context;
    context.reporter = &ignore;
    context.images = &images;
    // The context holds plain pointers to the reporter and image source, so both are declared
    // before the font and outlive it.
    zintra::ImageFont font(path, true, 1, context);
    Nowhere target;
    const std::string text = "Ab, 'x' \xE9!";
    for (float size : {0.0f, 7.0f, 40.0f}) {
        // The first pass sets no size, which leaves the font at its default; the next two set 7
        // and 40.
        if (size > 0) {
            font.SetPointSize(size);
        }
        font.StringWidth(text);
        zintra::Graphics g(&target);
        font.DrawString(g, 3, 20, text, zintra::Color::White(), g.clip);
    }
    font.AddTag("bold");
    font.Height();
    std::remove(path.c_str());
    return 0;
}
