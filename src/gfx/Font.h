#pragma once

#include <memory>
#include <string_view>

#include "core/Color.h"
#include "core/Rect.h"

namespace zintra {

class Graphics;

// The base of every font (image fonts and system fonts). Measuring and drawing strings go through
// these operations only, so the drawing context lays out text alike for every kind of font.
class Font {
public:
    virtual ~Font() = default;

    virtual float Ascent() const { return ascent_; }
    virtual float AscentPadding() const { return ascentPadding_; }
    virtual float Descent() const { return height_ - ascent_; }
    virtual float Height() const { return height_; }
    virtual float LineSpacingOffset() const { return lineSpacingOffset_; }
    virtual float LineSpacing() const { return height_ + lineSpacingOffset_; }
    virtual float StringWidth(std::string_view text) { return 0; }
    virtual float CharWidth(char c) { return StringWidth(std::string_view(&c, 1)); }
    // The advance of c when previous comes before it; previous 0 means none.
    virtual float CharWidthKern(char c, char previous) { return CharWidth(c); }
    // Draws with the baseline at y.
    virtual void DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                            const FRect& clip) {}
    virtual std::unique_ptr<Font> Duplicate() const = 0;

    // Multiplied into the colour of every draw.
    const Color& GetColor() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    void SetLineSpacingOffset(float offset) { lineSpacingOffset_ = offset; }
    // Glyphs go through the drawing context's batch queue.
    bool IsBatched() const { return batched_; }
    void SetBatched(bool batched) { batched_ = batched; }

protected:
    float ascent_ = 0;
    float ascentPadding_ = 0;
    float height_ = 0;
    float lineSpacingOffset_ = 0;
    Color color_ = Color::White();
    bool batched_ = false;
};

} // namespace zintra
