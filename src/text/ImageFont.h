#pragma once

#include "core/Rect.h"
#include "gfx/Font.h"
#include "text/FontContext.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zintra {

class FontData;
struct FontLayer;

// A layer an image font draws with: the layer, and the image its glyphs come from (the layer image, or
// a strip of pre-scaled glyphs, made once and shared by the font's copies).
struct ActiveFontLayer {
    const FontLayer* layer = nullptr;
    ImageSurface* image = nullptr;
    std::shared_ptr<ImageSurface> scaled;
    std::array<std::optional<IRect>, 256> rects;
    // Layer units to font pixels.
    float factor = 1;
    bool unscaled = true;
};

// A bitmap font made from a font descriptor: it picks the layers that fit its point size and tags,
// pre-scales their glyphs once per size, measures with kerning and spacing, and draws every glyph as an
// image draw per layer in five order buckets. Duplicates share the descriptor data.
class ImageFont : public Font {
public:
    // At most this many glyphs are drawn by one call.
    static constexpr int kMaxGlyphs = 4096;

    ImageFont(const std::string& descriptor, bool batched, double scale, const FontContext& context);
    ~ImageFont() override;

    float Ascent() const override;
    float AscentPadding() const override;
    float Descent() const override;
    float Height() const override;
    float LineSpacingOffset() const override;
    float LineSpacing() const override;
    float StringWidth(std::string_view text) override;
    float CharWidth(char c) override { return CharWidthKern(c, 0); }
    float CharWidthKern(char c, char previous) override;
    void DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                    const FRect& clip) override;
    std::unique_ptr<Font> Duplicate() const override;

    virtual void Prepare();
    // Draws and, when asked, gives every glyph's rectangle (x, y, width, height) and the pen's advance.
    virtual void DrawStringEx(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                              const FRect& clip, std::vector<FRect>* glyphRects, int* width);
    virtual void SetPointSize(float size);
    virtual float GetPointSize() const { return pointSize_; }
    virtual void SetScale(double scale);
    double Scale() const { return scale_; }
    virtual float GetDefaultPointSize() const;
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag) const;
    // The descriptor's definition of a name as text, or "".
    virtual std::string GetDefine(const std::string& name) const;
    virtual void EnsurePrepared();

    bool IsLoaded() const;
    const FontData& Data() const { return *data_; }
    const std::vector<ActiveFontLayer>& ActiveLayers() const { return active_; }

private:
    ImageFont(const ImageFont& other);
    void EnsurePreparedConst() const { const_cast<ImageFont*>(this)->EnsurePrepared(); }
    // Pre-scales a layer's glyphs into one strip.
    void BuildScaledStrip(ActiveFontLayer& active);

    std::shared_ptr<FontData> data_;
    float pointSize_ = 0;
    std::vector<std::string> tags_;
    double scale_ = 1;
    bool prepared_ = false;
    std::vector<ActiveFontLayer> active_;
};

} // namespace zintra
