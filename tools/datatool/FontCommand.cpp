/*
 * Loads an image font, measures a text with it and, when asked, paints that text into a PNG
 * without a graphics device. RunFont fixes the output path and prepares the data folder, then
 * MeasureWithFont loads the font, applies size and tags, and formats the metrics. For a picture,
 * the font draws through Graphics into a memory target whose premultiplied pixels are converted to
 * straight alpha before writing.
 */
#include "FontCommand.h"

#include "DataOptions.h"

#include "assets/AssetManager.h"
#include "data/ErrorReporter.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "pak/PakInterface.h"
#include "text/FontData.h"
#include "text/ImageFont.h"

#include "gfx/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace datatool {

namespace {

// Draws glyphs in system memory (the tool has no device): premultiplied source over the picture.
class SoftwareTarget : public zintra::ImageRenderTarget {
public:
    // Starts fully transparent; the cast widens the product to size_t before multiplying, so a
    // large picture does not overflow int.
    SoftwareTarget(int width, int height) : width_(width), height_(height) {
        pixels.assign(static_cast<size_t>(width) * height, 0);
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void BlitClipped(zintra::ImageSurface& image, float x, float y, const zintra::FRect& source,
                     const zintra::FRect& clip, const zintra::Color& color,
                     const zintra::DrawState&) override {
        // The clip and draw state are not used; the only limit on drawing is the picture's own
        // edge, tested per pixel in Draw.
        Draw(image, x, y, source, color.ToPackedPremultiplied());
    }
    void DrawQueued(zintra::ImageSurface& image, std::span<const zintra::QueuedDraw> entries,
                    const zintra::DrawState&) override {
        for (const zintra::QueuedDraw& entry : entries) {
            // The queued colour is handed on unconverted, so it must already be packed and
            // premultiplied like the one BlitClipped produces.
            Draw(image, entry.x, entry.y, entry.source, entry.color);
        }
    }
    std::vector<uint32_t> pixels; // premultiplied ARGB

private:
    void Draw(zintra::ImageSurface& image, float x, float y, const zintra::FRect& source, uint32_t color) {
        const uint32_t* from = image.GetPixels();
        if (from == nullptr) {
            return;
        }
        // The target position is rounded to whole pixels, so glyphs are copied one to one with no
        // filtering: x = 4.6 starts at column 5.
        int dx = static_cast<int>(std::lround(x));
        int dy = static_cast<int>(std::lround(y));
        for (int row = 0; row < static_cast<int>(source.height); ++row) {
            for (int col = 0; col < static_cast<int>(source.width); ++col) {
                int sx = static_cast<int>(source.x) + col;
                int sy = static_cast<int>(source.y) + row;
                int tx = dx + col;
                int ty = dy + row;
                // Skips single pixels rather than the whole glyph, so one that hangs over an edge
                // is still drawn in part.
                if (sx < 0 || sy < 0 || sx >= image.Width() || sy >= image.Height() || tx < 0 || ty < 0 ||
                    tx >= width_ || ty >= height_) {
                    continue;
                }
                uint32_t s = from[static_cast<size_t>(sy) * image.Width() + sx];
                uint32_t& d = pixels[static_cast<size_t>(ty) * width_ + tx];
                uint32_t out = 0;
                // Source-over blending on premultiplied values, the same formula for alpha and
                // colour. With an opaque white glyph pixel and a tint of 128 in every channel, sa
                // and sc are both 128; a target channel of 200 becomes 128 + 200 * 127 / 255 =
                // 227.
                uint32_t sa = ((s >> 24) * (color >> 24)) / 255;
                for (int shift = 0; shift < 32; shift += 8) {
                    uint32_t sc = (((s >> shift) & 0xff) * ((color >> shift) & 0xff)) / 255;
                    uint32_t dc = (d >> shift) & 0xff;
                    // The cap keeps a sum above 255 from carrying into the next channel's bits.
                    out |= std::min(255u, sc + dc * (255 - sa) / 255) << shift;
                }
                d = out;
            }
        }
    }
    int width_;
    int height_;
};

} // namespace

bool MeasureWithFont(const std::string& file, const std::string& text, const CommandArgs& args,
                     std::string& out) {
    zintra::ErrorList errors;
    zintra::AssetServices services;
    services.loadImage = zintra::AssetRegistry::FileLoader({""});
    zintra::AssetRegistry registry(services);
    zintra::FontContext context;
    context.reporter = &errors;
    context.images = &registry;
    zintra::ImageFont font(file, false, 1, context);
    // Loading problems arrive through the reporter, not as a return value, so the list must be
    // checked before the font is used.
    if (!errors.messages.empty()) {
        out.clear();
        for (const std::string& message : errors.messages) {
            out += message + "\n";
        }
        return false;
    }
    // Size and tags are applied before anything is measured, so the metrics and the picture both
    // reflect them.
    if (args.Has("size")) {
        font.SetPointSize(std::strtof(args.Option("size").c_str(), nullptr));
    }
    std::string tags = args.Option("tags");
    // Splits the list at commas and skips empty pieces: "A,,B" adds A and B. The loop ends at the
    // piece that has no comma after it.
    for (size_t start = 0; !tags.empty() && start <= tags.size();) {
        size_t comma = tags.find(',', start);
        std::string tag = tags.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!tag.empty()) {
            font.AddTag(tag);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    char line[256];
    std::snprintf(line, sizeof(line), "width=%g ascent=%g height=%g line-spacing=%g\n",
                  font.StringWidth(text), font.Ascent(), font.Height(), font.LineSpacing());
    out = line;
    if (args.Has("png")) {
        // Leaves 4 pixels on each side: a text 50.3 wide gives ceil 51 + 8 = 59. The lower bound
        // of 1 keeps the picture from having no pixels.
        int width = std::max(1, static_cast<int>(std::ceil(font.StringWidth(text))) + 8);
        int height = std::max(1, static_cast<int>(std::ceil(font.LineSpacing())) + 8);
        SoftwareTarget target(width, height);
        {
            // The inner block ends the Graphics object before the pixels are read below. The text
            // starts at x = 4, with the ascent added to the top margin.
            zintra::Graphics g(&target);
            font.DrawString(g, 4, 4 + font.Ascent(), text, zintra::Color::White(), g.clip);
        }
        // Straight alpha for the file.
        for (uint32_t& p : target.pixels) {
            // Divides the alpha back out: a = 128 with a channel of 64 gives 64 * 255 / 128 = 127.
            // Alpha 0 would divide by zero and alpha 255 changes nothing, so both are skipped.
            uint32_t a = p >> 24;
            if (a != 0 && a != 255) {
                p = a << 24 | std::min(255u, ((p >> 16) & 0xff) * 255 / a) << 16 |
                    std::min(255u, ((p >> 8) & 0xff) * 255 / a) << 8 | std::min(255u, (p & 0xff) * 255 / a);
            }
        }
        if (!zintra::WritePng(args.Option("png"), target.pixels.data(), width, height)) {
            out += "error: cannot write " + args.Option("png") + "\n";
            return false;
        }
    }
    return true;
}

int RunFont(const CommandArgs& args) {
    if (args.words.size() != 2) {
        std::fprintf(stderr,
                     "usage: datatool font FILE TEXT [--size P] [--tags A,B] [--data DIR] [--pak PAK] "
                     "[--png OUT]\n");
        return 2;
    }
    // The PNG goes where the tool was started, before --data changes the folder.
    CommandArgs resolved = args;
    if (args.Has("png") && !args.Option("png").empty() && args.Option("png")[0] != '/') {
        // Given a null buffer, getcwd allocates one of the right size, which has to be released
        // with free.
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd != nullptr) {
            resolved.options["png"] = std::string(cwd) + "/" + args.Option("png");
            std::free(cwd);
        }
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(resolved, pak)) {
        return 1;
    }
    std::string out;
    bool ok = MeasureWithFont(resolved.words[0], resolved.words[1], resolved, out);
    // A failed PNG write comes after the metrics line was built, so that line then goes to
    // standard error together with the error.
    std::fputs(out.c_str(), ok ? stdout : stderr);
    return ok ? 0 : 1;
}

} // namespace datatool
