// Decoding and uploading the two kinds of picture the game loads most: a 2048 x 2048 PNG atlas page with
// alpha and a 1024 x 768 JPEG backdrop. The files are made once by our own writers in the temp folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "testing/OffscreenDevice.h"

namespace {

using namespace zintra;

// Times image decoding alone, uploading alone and both together on the same two generated
// pictures. Files paints them from a fixed seed, writes them to disk and deletes them in its
// destructor; TheFiles keeps the single instance. Decode and DecodeAndUpload hold the timed loops,
// and the BM_ functions only choose the picture and the mode.
struct Files {
    std::string png;
    std::string jpeg;

    Files() {
        // The process id keeps two runs at the same time from overwriting or deleting each other's
        // files.
        const std::string base = "/tmp/bench_image_" + std::to_string(::getpid());
        png = base + ".png";
        jpeg = base + ".jpg";
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        // Sprites of 64 x 64: soft round shapes with a little noise, transparent around them.
        ImageData atlas(2048, 2048);
        for (int y = 0; y < 2048; ++y) {
            for (int x = 0; x < 2048; ++x) {
                int dx = x % 64 - 32;
                int dy = y % 64 - 32;
                int d = dx * dx + dy * dy;
                // d is the squared distance from the tile's centre. Below 700 the pixel is opaque,
                // from 1000 on it is clear, and between them alpha falls linearly: d = 850 gives
                // 150 * 255 / 300 = 127.
                uint32_t a = d < 700 ? 255u : (d < 1000 ? static_cast<uint32_t>((1000 - d) * 255 / 300) : 0u);
                uint32_t noise = next() & 7;
                // Red and green peak at 31 * 8 + 7 = 255, so the noise never wraps them.
                atlas.pixels[static_cast<size_t>(y) * 2048 + x] =
                    a == 0
                        ? 0
                        : a << 24 | ((x / 64 * 8 + noise) & 0xff) << 16 | ((y / 64 * 8 + noise) & 0xff) << 8 |
                              static_cast<uint32_t>((x + y) / 16 & 0xff);
            }
        }
        // A photo-like backdrop: smooth gradients with fine noise.
        ImageData photo(1024, 768);
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                uint32_t noise = next() % 24;
                // Here the sums can pass 255, as in 255 + 23 = 278; the mask turns that into 22
                // and keeps it out of the neighbouring channel.
                photo.pixels[static_cast<size_t>(y) * 1024 + x] =
                    0xff000000u | ((x / 4 + noise) & 0xff) << 16 | ((y / 3 + noise) & 0xff) << 8 |
                    (((x + y) / 7 + noise) & 0xff);
            }
        }
        WritePng(png, atlas);
        WriteJpeg(jpeg, photo);
    }
    ~Files() {
        std::remove(png.c_str());
        std::remove(jpeg.c_str());
    }
};

// The pictures are made on the first call. Callers pass the path as an argument, so this happens
// before the timed loop starts.
const Files& TheFiles() {
    static Files files;
    return files;
}

void Decode(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        auto data = GetImageData(path, false);
        if (!data) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(data->pixels.data());
    }
}

void BM_DecodePngAtlas2048(benchmark::State& state) {
    Decode(state, TheFiles().png);
}
BENCHMARK(BM_DecodePngAtlas2048)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg1024x768(benchmark::State& state) {
    Decode(state, TheFiles().jpeg);
}
BENCHMARK(BM_DecodeJpeg1024x768)->Unit(benchmark::kMillisecond);

// Decoding, storing (premultiplied) and uploading, until the device has the textures.
void DecodeAndUpload(benchmark::State& state, const std::string& path, bool decode) {
    std::string error;
    auto device = OffscreenDevice::Start(64, 64, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Upload-only runs reuse this one result in each iteration; it also reports an unreadable file
    // before timing begins.
    auto decoded = GetImageData(path, false);
    if (!decoded) {
        state.SkipWithError("decoding failed");
        return;
    }
    ImageSurface image;
    for (auto _ : state) {
        if (decode) {
            decoded = GetImageData(path, false);
        }
        // This is inside the loop in both modes, so the upload-only figure includes storing the
        // pixels.
        image.SetPixels(true, decoded->pixels.data(), decoded->width, decoded->height);
        if (!device->device->UploadImage(image)) {
            state.SkipWithError("upload failed");
            return;
        }
        device->device->Finish();
    }
}

void BM_UploadPngAtlas2048(benchmark::State& state) {
    DecodeAndUpload(state, TheFiles().png, false);
}
// Wall time is reported because waiting for the device need not use CPU time on this thread.
BENCHMARK(BM_UploadPngAtlas2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndUploadPngAtlas2048(benchmark::State& state) {
    DecodeAndUpload(state, TheFiles().png, true);
}
BENCHMARK(BM_DecodeAndUploadPngAtlas2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndUploadJpeg1024x768(benchmark::State& state) {
    DecodeAndUpload(state, TheFiles().jpeg, true);
}
BENCHMARK(BM_DecodeAndUploadJpeg1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
