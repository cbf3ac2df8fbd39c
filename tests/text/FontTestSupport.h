/*
 * Stands in for the two ends of the font code in tests: where layer images come from and where
 * glyph draws go. The image source hands out made-up surfaces and logs the paths asked for, while
 * the render target stores draws instead of painting them. Tests set sizes and missing names
 * before a descriptor loads, then compare recorded image pointers with the surfaces the source
 * still holds.
 */
#pragma once

#include "data/ErrorReporter.h"
#include "gfx/ImageRenderTarget.h"
#include "gfx/ImageSurface.h"
#include "text/FontContext.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zintra {

// Layer images made on request: every name gets an opaque white image of the size given for it
// (default 100 x 40); names listed as missing cannot be loaded.
class FakeImages : public FontImageSource {
public:
    ImageSurface* GetOrLoadImage(const std::string& name, const std::string& path) override {
        // Logged before the look-up, so repeated and failed requests are listed too.
        requests.push_back(path);
        auto found = images.find(name);
        if (found != images.end()) {
            return found->second.get();
        }
        if (missing.count(name) != 0) {
            return nullptr;
        }
        auto size = sizes.count(name) != 0 ? sizes[name] : std::pair<int, int>{100, 40};
        auto image = std::make_unique<ImageSurface>();
        std::vector<uint32_t> pixels(static_cast<size_t>(size.first) * size.second, 0xffffffff);
        image->SetPixels(true, pixels.data(), size.first, size.second);
        image->SetName(name);
        // The map takes ownership below; the raw pointer stays valid as long as its entry does.
        ImageSurface* result = image.get();
        images[name] = std::move(image);
        return result;
    }

    std::map<std::string, std::pair<int, int>> sizes;
    // Only the presence of a key counts; the bool is not read.
    std::map<std::string, bool> missing;
    std::map<std::string, std::unique_ptr<ImageSurface>> images;
    std::vector<std::string> requests;
};

// Records every image draw that reaches it, batched or not.
class RecordingTarget : public ImageRenderTarget {
public:
    struct Draw {
        ImageSurface* image;
        float x;
        float y;
        FRect source;
        DrawMode mode;
    };
    int Width() const override { return 640; }
    int Height() const override { return 480; }
    void BlitClipped(ImageSurface& image, float x, float y, const FRect& source, const FRect& clip,
                     const Color& color, const DrawState& state) override {
        draws.push_back({&image, x, y, source, state.mode});
    }
    void DrawQueued(ImageSurface& image, std::span<const QueuedDraw> entries,
                    const DrawState& state) override {
        // Counts calls, not glyphs. The entries are flattened into draws, so batched and direct
        // drawing can be checked alike.
        ++queuedBatches;
        for (const QueuedDraw& entry : entries) {
            draws.push_back({&image, entry.x, entry.y, entry.source, state.mode});
        }
    }
    std::vector<Draw> draws;
    int queuedBatches = 0;
};

} // namespace zintra
