/*
 * Renders the glyphs of an installed face into one white image and draws text from it, tinted,
 * straight to the target. Construction resolves the font file, sets the line metrics and registers
 * the font in a shared live set. Measuring and drawing both go through EnsureDeviceFont, which
 * builds the glyph image on demand, so a released one comes back on the next use. Duplicates share
 * that image until it is released; after that, each font builds its own. The mutex guards the live
 * set, while measuring and drawing take no lock.
 */
#include "text/SysFont.h"

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "platform/FontFace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <set>

namespace zintra {

namespace {

// The screen density the built-in fonts are made for; desktop screens report 96 here.
constexpr int kScreenDensity = 96;
constexpr int kTableDensity = 96;

// The device's set of live system fonts.
std::mutex& LiveMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold LiveMutex while they use the set.
std::set<SysFont*>& LiveFonts() {
    static std::set<SysFont*> fonts;
    return fonts;
}

// Multiply, then divide with rounding to the nearest integer.
int MulDiv(int value, int numerator, int denominator) {
    // The product is formed in double, so it can't overflow int; halves round away from zero.
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

} // namespace

// Every glyph of 20 to FF rendered once into one white image with coverage as alpha.
struct SysFont::DeviceFont {
    // rect is the glyph's place in the image; left and top offset it from the pen and baseline,
    // with top counted upwards.
    struct Glyph {
        IRect rect;
        int left = 0;
        int top = 0;
        float advance = 0;
        bool present = false;
    };
    // Stays null when no face could be opened, which DrawString checks before drawing.
    std::unique_ptr<ImageSurface> image;
    std::array<Glyph, 256> glyphs;
    int ascent = 0;
};

SysFont::SysFont(const std::string& face, int size) : face_(face), size_(size) {
    Build(kScreenDensity);
}

SysFont::SysFont(const std::string& face, int size, bool bold, bool italic, bool underline)
    : face_(face), size_(size), bold_(bold), italic_(italic), underline_(underline) {
    Build(kTableDensity);
}

SysFont::SysFont(const SysFont& other)
    : Font(other), face_(other.face_), fontFile_(other.fontFile_), size_(other.size_),
      pixelSize_(other.pixelSize_), bold_(other.bold_), italic_(other.italic_), underline_(other.underline_),
      shadow_(other.shadow_), deviceFont_(other.deviceFont_) {
    // The base copy runs first, then these two fields are reset, so a duplicate doesn't inherit
    // them.
    lineSpacingOffset_ = 0;
    batched_ = false;
    Join();
}

SysFont::~SysFont() {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveFonts().erase(this);
}

void SysFont::Join() {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveFonts().insert(this);
}

int SysFont::LiveCount() {
    std::lock_guard<std::mutex> lock(LiveMutex());
    return static_cast<int>(LiveFonts().size());
}

void SysFont::ReleaseAllDeviceFonts() {
    std::lock_guard<std::mutex> lock(LiveMutex());
    for (SysFont* font : LiveFonts()) {
        font->deviceFont_.reset();
    }
}

void SysFont::ReleaseDeviceFont() {
    deviceFont_.reset();
}

void SysFont::Build(int density) {
    // Size 12 at density 96 gives 16 pixels; the lower bound keeps size 0 at one pixel.
    pixelSize_ = std::max(1, MulDiv(size_, density, 72));
    fontFile_ = platform::FontFace::FindFontFile(face_, bold_, italic_);
    auto face = fontFile_.empty() ? nullptr : platform::FontFace::Open(fontFile_, pixelSize_);
    if (face) {
        ascent_ = static_cast<float>(face->Ascent());
        height_ = static_cast<float>(face->Height());
    } else {
        // No usable face: text measures 0 and draws nothing, but the lines keep a sensible height.
        ascent_ = std::round(pixelSize_ * 0.8f);
        height_ = std::round(pixelSize_ * 1.2f);
    }
    ascentPadding_ = 0;
    shadow_ = false;
    Join();
}

SysFont::DeviceFont* SysFont::EnsureDeviceFont() {
    if (deviceFont_) {
        return deviceFont_.get();
    }
    // The result is stored even without a face, so later calls don't try to open the file again.
    auto made = std::make_shared<DeviceFont>();
    auto face = fontFile_.empty() ? nullptr : platform::FontFace::Open(fontFile_, pixelSize_);
    if (face) {
        // Bold and slanted forms are drawn from the regular face when no such face is installed.
        face->SetSyntheticBold(bold_ && face->FamilyName().find("Bold") == std::string::npos &&
                               fontFile_.find("Bold") == std::string::npos);
        made->ascent = face->Ascent();
        std::array<platform::GlyphBitmap, 256> bitmaps;
        int x = 0;
        int rowHeight = 0;
        // The counter is an int because an unsigned char could never pass FF and end the loop.
        for (int c = 0x20; c <= 0xFF; ++c) {
            auto& bitmap = bitmaps[c];
            // A glyph that fails keeps advance 0 and present false, so it adds no width and isn't
            // drawn.
            if (!face->RenderGlyph(static_cast<unsigned char>(c), 0, bitmap)) {
                continue;
            }
            auto& glyph = made->glyphs[c];
            glyph.present = true;
            glyph.advance = bitmap.advance;
            glyph.left = bitmap.left;
            glyph.top = bitmap.top;
            glyph.rect = IRect{x, 0, bitmap.width, bitmap.height};
            // One empty column separates neighbours: widths 7 and 5 start at 0 and 8, leaving x at
            // 14.
            x += bitmap.width + 1;
            rowHeight = std::max(rowHeight, bitmap.height);
        }
        int width = std::max(1, x);
        int height = std::max(1, rowHeight);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
        for (int c = 0x20; c <= 0xFF; ++c) {
            const auto& glyph = made->glyphs[c];
            const auto& bitmap = bitmaps[c];
            for (int row = 0; row < bitmap.height; ++row) {
                for (int col = 0; col < bitmap.width; ++col) {
                    uint32_t alpha = bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col];
                    // White with coverage as alpha lets the draw colour tint the glyph; coverage
                    // 128 gives 80FFFFFF.
                    pixels[static_cast<size_t>(row) * width + glyph.rect.x + col] = alpha << 24 | 0xFFFFFF;
                }
            }
        }
        made->image = std::make_unique<ImageSurface>();
        made->image->SetName("SysFont " + face_);
        made->image->SetPixels(true, pixels.data(), width, height);
    }
    deviceFont_ = made;
    return deviceFont_.get();
}

float SysFont::StringWidth(std::string_view text) {
    DeviceFont* font = EnsureDeviceFont();
    float width = 0;
    for (char c : text) {
        // Where char is signed, bytes from 80 up would index below the array without the cast.
        width += font->glyphs[static_cast<unsigned char>(c)].advance;
    }
    return std::ceil(width);
}

std::unique_ptr<Font> SysFont::Duplicate() const {
    // The copy constructor is private, so make_unique can't reach it.
    return std::unique_ptr<Font>(new SysFont(*this));
}

void SysFont::DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                         const FRect& clip) {
    ImageRenderTarget* target = graphics.Target();
    if (target == nullptr || target->AsImageSurface() == nullptr) {
        return;
    }
    DeviceFont* font = EnsureDeviceFont();
    if (font->image == nullptr) {
        return;
    }
    // The text rectangle, each edge truncated toward zero; the top lies ascent - 1 above the baseline.
    float left = std::trunc(graphics.TranslateX() + x);
    // With no translation, y 20 and ascent 13 give top 8.
    float top = std::trunc(graphics.TranslateY() + y - ascent_ + 1);
    float right = std::trunc(clip.x + clip.width);
    float bottom = std::trunc(clip.y + clip.height);

    // Drawn at once through a plain copy of the context: not batched, in target pixels.
    Graphics g(graphics);
    g.SetBatching(false);
    // left and top already include the translation, so it is cancelled here to avoid applying it
    // twice.
    g.Translate(-g.TranslateX(), -g.TranslateY());
    g.SetColorizeImages(true);
    auto drawRun = [&](float dx, float dy, const Color& drawColor) {
        float rectLeft = std::max(left + dx, clip.x);
        float rectTop = std::max(top + dy, clip.y);
        // The right and bottom edges shift with the run, so the shadow isn't cut a pixel early:
        // left 10, clip 0 to 100 and dx 1 give 11 to 101. Clamping at 0 keeps an empty overlap
        // from going negative.
        g.clip = FRect{rectLeft, rectTop, std::max(0.0f, right + dx - rectLeft),
                       std::max(0.0f, bottom + dy - rectTop)};
        g.SetColor(drawColor);
        float pen = left + dx;
        float baseline = top + dy + static_cast<float>(font->ascent);
        for (char c : text) {
            const auto& glyph = font->glyphs[static_cast<unsigned char>(c)];
            if (!glyph.present) {
                continue;
            }
            if (glyph.rect.width > 0 && glyph.rect.height > 0) {
                // Only the drawn position is rounded, not the pen, so errors don't build up:
                // advances of 7.4 draw at 0, 7 and 15.
                g.DrawImage(font->image.get(), std::round(pen) + static_cast<float>(glyph.left),
                            baseline - static_cast<float>(glyph.top),
                            FRect{static_cast<float>(glyph.rect.x), static_cast<float>(glyph.rect.y),
                                  static_cast<float>(glyph.rect.width),
                                  static_cast<float>(glyph.rect.height)});
            }
            // Glyphs without pixels, such as a space, still move the pen.
            pen += glyph.advance;
        }
    };
    if (shadow_) {
        // Drawn first so that the text covers it; the font's own colour doesn't tint it.
        drawRun(1, 1, Color(0, 0, 0, 255));
    }
    drawRun(0, 0, color * color_);
}

} // namespace zintra
