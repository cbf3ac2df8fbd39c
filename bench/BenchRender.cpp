// One game-like frame at 1024 x 768 on the offscreen device: 2000 batched 32 x 32 sprites from one
// texture, 200 sprites from ten other textures and 100 short strings; and the same frame through SDL2's
// own renderer (its OpenGL driver, one SDL_RenderCopy per sprite and glyph), in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "platform/testing/SdlReferenceRenderer.h"
#include "testing/OffscreenDevice.h"

namespace {

using namespace zintra;

// Draws one fixed scene through two renderers and times whole frames of each. Scene holds the
// pixels, sprites and strings, generated once from a constant seed and shared through TheScene.
// OurRenderer and SdlRenderer have the same shape: Start creates the device and textures and can
// fail with a message, then Frame clears, draws sprites, draws text, presents and waits. Both must
// keep the same order, positions and glyph cells, or the two timings stop being comparable.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSheetSprites = 2000;
constexpr int kOtherSprites = 200;
constexpr int kOtherTextures = 10;
constexpr int kStrings = 100;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 12;

// The sprite is drawn at the size of its source rectangle, with x and y as the top left corner. A
// texture of 0 or more indexes Scene::others.
struct Sprite {
    int texture; // -1: the sprite sheet
    IRect source;
    int x;
    int y;
};

// Here y is the baseline, not the top: both renderers place the glyphs 10 pixels above it.
struct Text {
    std::string text;
    int x;
    int y;
};

// The frame's content, the same for both renderers.
struct Scene {
    std::vector<uint32_t> sheet;               // 256 x 256: 64 cells of 32 x 32
    std::vector<std::vector<uint32_t>> others; // 32 x 32 each
    std::vector<uint32_t> glyphs;              // 16 x 16 cells of 8 x 12
    std::vector<Sprite> sprites;
    std::vector<Text> texts;

    Scene() {
        unsigned seed = 12345;
        // A small generator with a constant seed gives the same scene on each run; its results lie
        // between 0 and 32767.
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        sheet.resize(256 * 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // A disc of radius 15 around the middle of each 32 x 32 cell is opaque, and the
                // rest of the cell is fully transparent.
                bool inside = (x % 32 - 16) * (x % 32 - 16) + (y % 32 - 16) * (y % 32 - 16) < 225;
                uint32_t c =
                    0xff000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x40;
                sheet[static_cast<size_t>(y) * 256 + x] = inside ? c : 0;
            }
        }
        for (int t = 0; t < kOtherTextures; ++t) {
            others.emplace_back(32 * 32, 0xff000000u | (static_cast<uint32_t>(t * 25) << 8) | 0xc0);
        }
        glyphs.resize(128 * 192);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            // 7919 leaves 2 when divided by 3, so exactly the indices divisible by 3 are lit. A
            // row of 128 is not a multiple of 3, so the pattern shifts from row to row into
            // diagonals.
            glyphs[i] = (i * 7919) % 3 == 0 ? 0xffffffffu : 0;
        }
        for (int i = 0; i < kSheetSprites; ++i) {
            int cell = static_cast<int>(next() % 64);
            // Braced initialisers are evaluated left to right, so x is drawn from the generator
            // before y. The ranges keep sprites inside the frame: the largest x is 991, and 991 +
            // 32 = 1023.
            sprites.push_back({-1,
                               {cell % 8 * 32, cell / 8 * 32, 32, 32},
                               static_cast<int>(next() % (kWidth - 32)),
                               static_cast<int>(next() % (kHeight - 32))});
        }
        for (int i = 0; i < kOtherSprites; ++i) {
            // The texture changes with every sprite, so no two neighbours in this group share one,
            // unlike the 2000 before them.
            sprites.push_back({i % kOtherTextures,
                               {0, 0, 32, 32},
                               static_cast<int>(next() % (kWidth - 32)),
                               static_cast<int>(next() % (kHeight - 32))});
        }
        for (int i = 0; i < kStrings; ++i) {
            char text[32];
            std::snprintf(text, sizeof(text), "Score %05u", next());
            // The strings have 11 characters, 88 pixels, which fits the 100 pixel margin.
            // Baselines run from 12 to 759, so glyphs cover rows 2 to 760 at the extremes.
            texts.push_back({text, static_cast<int>(next() % (kWidth - 100)),
                             static_cast<int>(next() % (kHeight - 20)) + 12});
        }
    }

    static IRect GlyphCell(char c) {
        // The cast keeps characters above 127 from giving negative cells where char is signed. For
        // example 'S' is 83, so its column is 3 and its row 5, and the cell starts at 24, 60.
        auto code = static_cast<unsigned char>(c);
        return {code % 16 * kGlyphWidth, code / 16 * kGlyphHeight, kGlyphWidth, kGlyphHeight};
    }
};

// The first call builds the scene. Both Start methods call it, so that cost stays out of the timed
// frames.
const Scene& TheScene() {
    static Scene scene;
    return scene;
}

// A fixed-pitch bitmap font over one glyph image, drawn through the batch queue.
class BenchFont : public Font {
public:
    explicit BenchFont(ImageSurface* glyphs) : glyphs_(glyphs) {
        // This has to match the 10 that SdlRenderer::Frame subtracts from the baseline, or the
        // text lands on different rows.
        ascent_ = 10;
        height_ = kGlyphHeight;
        batched_ = true;
    }
    float CharWidth(char) override { return kGlyphWidth; }
    float StringWidth(std::string_view text) override {
        return static_cast<float>(text.size() * kGlyphWidth);
    }
    void DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color&,
                    const FRect&) override {
        for (char c : text) {
            IRect cell = Scene::GlyphCell(c);
            graphics.DrawImage(glyphs_, x, y - ascent_,
                               FRect{static_cast<float>(cell.x), static_cast<float>(cell.y),
                                     static_cast<float>(cell.width), static_cast<float>(cell.height)});
            x += kGlyphWidth;
        }
    }
    // The copy shares the same glyph surface, which neither font owns.
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<BenchFont>(glyphs_); }

private:
    // Borrowed, so the surface must outlive this font and its duplicates.
    ImageSurface* glyphs_;
};

// Member order matters on destruction: font goes before the glyphs it points to, and offscreen,
// declared first, goes last, after the surfaces. The device pointer is borrowed from offscreen and
// is null until Start succeeds.
struct OurRenderer {
    std::unique_ptr<OffscreenDevice> offscreen;
    RenderDevice* device = nullptr;
    std::unique_ptr<ImageSurface> sheet;
    std::vector<std::unique_ptr<ImageSurface>> others;
    std::unique_ptr<ImageSurface> glyphs;
    std::unique_ptr<BenchFont> font;

    bool Start(std::string* error) {
        offscreen = OffscreenDevice::Start(kWidth, kHeight, error);
        if (!offscreen) {
            return false;
        }
        device = offscreen->device.get();
        const Scene& scene = TheScene();
        sheet = std::make_unique<ImageSurface>();
        sheet->SetPixels(true, scene.sheet.data(), 256, 256);
        for (const auto& pixels : scene.others) {
            others.push_back(std::make_unique<ImageSurface>());
            others.back()->SetPixels(true, pixels.data(), 32, 32);
        }
        glyphs = std::make_unique<ImageSurface>();
        glyphs->SetPixels(true, scene.glyphs.data(), 128, 192);
        font = std::make_unique<BenchFont>(glyphs.get());
        return true;
    }

    void Frame() {
        const Scene& scene = TheScene();
        {
            // The inner block ends the life of g before Present is called, so no drawing context
            // is still open when the frame is handed over.
            Graphics g;
            // Replace is used only for the full-screen background; the sprites and glyphs need
            // Normal, since they have transparent texels.
            g.SetDrawMode(DrawMode::Replace);
            g.SetColor(Color(20, 30, 40));
            g.FillRect(0, 0, kWidth, kHeight);
            g.SetDrawMode(DrawMode::Normal);
            g.SetBatching(true);
            for (const Sprite& s : scene.sprites) {
                ImageSurface* image =
                    s.texture < 0 ? sheet.get() : others[static_cast<size_t>(s.texture)].get();
                g.DrawImage(image, static_cast<float>(s.x), static_cast<float>(s.y),
                            FRect{static_cast<float>(s.source.x), static_cast<float>(s.source.y),
                                  static_cast<float>(s.source.width), static_cast<float>(s.source.height)});
            }
            g.SetFont(font.get());
            for (const Text& t : scene.texts) {
                g.DrawString(t.text, static_cast<float>(t.x), static_cast<float>(t.y));
            }
        }
        device->Present();
        device->Finish();
    }
};

// Textures are referred to by the integer ids AddTexture returns, with -1 meaning not created.
struct SdlRenderer {
    std::unique_ptr<SdlReferenceRenderer> renderer;
    int sheet = -1;
    std::vector<int> others;
    int glyphs = -1;

    bool Start(std::string* error) {
        renderer = SdlReferenceRenderer::Create(kWidth, kHeight, error);
        if (!renderer) {
            return false;
        }
        // With another driver the figures would compare graphics interfaces as well as renderers,
        // so the run stops with a message.
        if (renderer->DriverName() != "opengl") {
            *error = "SDL chose the " + renderer->DriverName() + " renderer";
            return false;
        }
        // The same premultiplied pixels as ours.
        auto premultiply = [](std::vector<uint32_t> pixels) {
            // Each colour channel is scaled by alpha / 255, rounding down: 200 at alpha 128
            // becomes 100. Opaque texels stay as they are and clear ones become 0. The vector is
            // taken by value, so the shared scene is not altered.
            for (uint32_t& p : pixels) {
                uint32_t a = p >> 24;
                p = (a << 24) | ((((p >> 16) & 0xff) * a / 255) << 16) |
                    ((((p >> 8) & 0xff) * a / 255) << 8) | ((p & 0xff) * a / 255);
            }
            return pixels;
        };
        const Scene& scene = TheScene();
        // The temporary vector lives until the end of this full expression, so its data stays
        // valid during the call.
        sheet = renderer->AddTexture(premultiply(scene.sheet).data(), 256, 256);
        for (const auto& pixels : scene.others) {
            others.push_back(renderer->AddTexture(premultiply(pixels).data(), 32, 32));
        }
        glyphs = renderer->AddTexture(premultiply(scene.glyphs).data(), 128, 192);
        return sheet >= 0 && glyphs >= 0;
    }

    void Frame() {
        const Scene& scene = TheScene();
        renderer->Clear(20, 30, 40);
        for (const Sprite& s : scene.sprites) {
            int texture = s.texture < 0 ? sheet : others[static_cast<size_t>(s.texture)];
            renderer->Copy(texture, s.source, {s.x, s.y, s.source.width, s.source.height});
        }
        for (const Text& t : scene.texts) {
            int x = t.x;
            for (char c : t.text) {
                // Glyphs advance by the fixed width and start 10 above the baseline, as
                // BenchFont::DrawString does.
                renderer->Copy(glyphs, Scene::GlyphCell(c), {x, t.y - 10, kGlyphWidth, kGlyphHeight});
                x += kGlyphWidth;
            }
        }
        renderer->Present();
        // The result is dropped; the read-back is there to wait for the drawing, as Finish does in
        // the other renderer.
        renderer->ReadPixel(0, 0);
    }
};

void BM_FrameRenderDevice(benchmark::State& state) {
    OurRenderer ours;
    std::string error;
    if (!ours.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // One untimed frame takes the cost of first use, so the loop measures frames with everything
    // already set up.
    ours.Frame();
    for (auto _ : state) {
        ours.Frame();
    }
}
// Wall time counts the wait for the device, which CPU time could miss.
BENCHMARK(BM_FrameRenderDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameSdlRenderer(benchmark::State& state) {
    SdlRenderer sdl;
    std::string error;
    if (!sdl.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The same untimed first frame as for the other renderer, to keep the comparison even.
    sdl.Frame();
    for (auto _ : state) {
        sdl.Frame();
    }
}
BENCHMARK(BM_FrameSdlRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
