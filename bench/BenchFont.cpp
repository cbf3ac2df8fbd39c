// Image fonts: measuring and drawing a 60-character line with a two-layer font (glyphs and their outline),
// on the offscreen device and through the layout alone; and the asset catalogue's game pass over 300
// images run on a loading thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/AssetManager.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "testing/OffscreenDevice.h"
#include "text/ImageFont.h"

namespace {

using namespace zintra;

const char* kLine = "Dig out the tiles of the picture and mark the empty ones, AV!";

// 95 glyphs of 10 x 20 in rows of 40 cells, every one with a width, an offset and a few kerning pairs.
std::string Descriptor() {
    std::string chars;
    std::string widths;
    std::string offsets;
    for (int c = 0x20; c < 0x7F; ++c) {
        std::string quoted = c == '\'' ? "\"'\"" : c == '\\' ? "'\\\\'" : "'" + std::string(1, char(c)) + "'";
        chars += (c > 0x20 ? ", " : "") + quoted;
        widths += (c > 0x20 ? ", " : "") + std::to_string(8 + c % 3);
        offsets += std::string(c > 0x20 ? ", " : "") + "(1, 0)";
    }
    std::string d = "SetDefaultPointSize 20;\nCreateLayer Main; LayerSetImage Main 'glyphs.png';\n"
                    "LayerSetPointSize Main 20; LayerSetAscent Main 16; LayerSetHeight Main 20;\n";
    d += "Define Chars (" + chars + ");\n";
    d += "LayerSetCharWidths Main, Chars, (" + widths + ");\n";
    d += "LayerSetCharOffsets Main, Chars, (" + offsets + ");\n";
    std::string rects;
    for (int i = 0; i < 95; ++i) {
        rects += (i > 0 ? ", " : "") + std::string("(") + std::to_string(i % 40 * 12) + ", " +
                 std::to_string(i / 40 * 24) + ", 12, 24)";
    }
    d += "LayerSetImageMap Main, Chars, (" + rects + ");\n";
    d += "LayerSetKerningPairs Main, ('AV', 'Te', 'o,', 'ty'), (-1, -1.5, -0.5, -0.5);\n";
    d += "CreateLayerFrom Outline, Main; LayerSetBaseOrder Outline -1;\n";
    return d;
}

class BenchImages : public FontImageSource {
public:
    ImageSurface* GetOrLoadImage(const std::string&, const std::string&) override {
        if (!image) {
            image = std::make_unique<ImageSurface>();
            std::vector<uint32_t> pixels(512 * 96, 0xffffffff);
            image->SetPixels(true, pixels.data(), 512, 96);
        }
        return image.get();
    }
    std::unique_ptr<ImageSurface> image;
};

struct FontSetup {
    FontSetup() {
        folder = std::filesystem::temp_directory_path() / "bench_font";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "f.txt") << Descriptor();
    }
    std::filesystem::path folder;
    BenchImages images;
};

void BM_StringWidth(benchmark::State& state) {
    FontSetup setup;
    FontContext context;
    context.images = &setup.images;
    ImageFont font((setup.folder / "f.txt").string(), true, 1, context);
    for (auto _ : state) {
        benchmark::DoNotOptimize(font.StringWidth(kLine));
    }
}
BENCHMARK(BM_StringWidth);

// The layout and queueing only: a target that draws nothing.
void BM_DrawStringLayout(benchmark::State& state) {
    FontSetup setup;
    FontContext context;
    context.images = &setup.images;
    ImageFont font((setup.folder / "f.txt").string(), true, 1, context);
    class Nowhere : public ImageRenderTarget {
    public:
        int Width() const override { return 1024; }
        int Height() const override { return 768; }
    } target;
    for (auto _ : state) {
        Graphics g(&target);
        font.DrawString(g, 10, 40, kLine, Color::White(), g.clip);
    }
}
BENCHMARK(BM_DrawStringLayout);

// Drawn on the offscreen device, batched; the device finishes every draw before the clock stops.
void BM_DrawStringDevice(benchmark::State& state) {
    std::string error;
    auto offscreen = OffscreenDevice::Start(1024, 768, &error);
    if (!offscreen) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderDevice& device = *offscreen->device;
    FontSetup setup;
    FontContext context;
    context.images = &setup.images;
    context.device = &device;
    ImageFont font((setup.folder / "f.txt").string(), true, 1, context);
    for (auto _ : state) {
        {
            Graphics g;
            font.DrawString(g, 10, 40, kLine, Color::White(), g.clip);
        }
        device.Finish();
    }
}
BENCHMARK(BM_DrawStringDevice)->Unit(benchmark::kMicrosecond);

// The game pass over a catalogue of 300 images on a loading thread; each image is made from 64 x 64
// pixels in memory (decoding is measured with the decoders).
void BM_AssetTableOnLoaderThread(benchmark::State& state) {
    auto folder = std::filesystem::temp_directory_path() / "bench_assets";
    std::filesystem::create_directories(folder / "properties");
    {
        std::ofstream out(folder / "properties" / "assets.xml");
        out << "<assets><game>";
        for (int i = 0; i < 300; ++i) {
            out << "<image path=\"images/set" << i % 10 << "\" name=\"img" << i << "\" cols=\"2\"/>";
        }
        out << "</game></assets>";
    }
    std::vector<uint32_t> pixels(64 * 64, 0x80ff8040);
    std::string root = folder.string() + "/";
    for (auto _ : state) {
        AssetServices services;
        services.loadImage = [&](const ImageRecord&) {
            auto image = std::make_unique<ImageSurface>();
            image->SetPixels(true, pixels.data(), 64, 64);
            return image;
        };
        AssetRegistry registry(services);
        int steps = 0;
        std::thread loader([&] { AssetManager pass(false, registry, {root}, nullptr, [&] { ++steps; }); });
        loader.join();
        if (registry.LoadedImageCount() != 300) {
            state.SkipWithError("images missing");
        }
    }
}
BENCHMARK(BM_AssetTableOnLoaderThread)->Unit(benchmark::kMillisecond);

} // namespace
