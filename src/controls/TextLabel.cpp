/*
 * Keeps a wrapped text block placed around the widget's origin and draws it there. Layout measures
 * the block and turns the anchors into a draw position; hit testing and painting only read those
 * cached results. Whatever changes the text or font must therefore run Layout again before the
 * next paint or hit test.
 */
#include "controls/TextLabel.h"

#include "gfx/Graphics.h"
#include "text/FontRegistry.h"

namespace zintra {

namespace {

constexpr int kNoWrap = 10000;

} // namespace

TextLabel::TextLabel(const std::string& text, float x, float y, const std::string& fontName, int width,
                     int justification, int horizontalAnchor, int verticalAnchor)
    : DynamicWidget(x, y, nullptr, 1.0f), justification_(justification), text_(text),
      font_(FontRegistry::Global().Find(fontName)), wrapWidth_(width <= 0 ? kNoWrap : width),
      horizontalAnchor_(horizontalAnchor), verticalAnchor_(verticalAnchor) {
    Layout();
}

void TextLabel::SetText(const std::string& text) {
    text_ = text;
    Layout();
}

void TextLabel::SetFont(const std::string& fontName) {
    SetFont(FontRegistry::Global().Find(fontName));
}

void TextLabel::SetFont(Font* font) {
    font_ = font;
    Layout();
}

void TextLabel::SetJustification(int justification) {
    justification_ = justification;
    // Justification affects neither the block's size nor its anchor, so a repaint is enough.
    Invalidate();
}

void TextLabel::Layout() {
    textWidth_ = 0;
    textHeight_ = 0;
    if (font_) {
        Graphics measure(nullptr);
        measure.SetFont(font_);
        textHeight_ = measure.GetWordWrappedHeight(wrapWidth_, text_, -1, &textWidth_);
    }
    // Shifts by no, half or the full width: a width of 101 gives 0, -50 or -101.
    drawX_ = (horizontalAnchor_ + 1) * textWidth_ / -2;
    int ascent = font_ ? static_cast<int>(font_->Ascent()) : 0;
    // Drawing starts at a baseline, hence the added ascent. With ascent 12 and height 40 the
    // results are 12, -8 and -28.
    drawY_ = ascent + (verticalAnchor_ + 1) * textHeight_ / -2;
    Invalidate();
}

bool TextLabel::HitsPoint(float x, float y) const {
    // The block's top lies one ascent above the first baseline.
    float top = static_cast<float>(drawY_ - (font_ ? static_cast<int>(font_->Ascent()) : 0));
    // Right and bottom edges are excluded, so a label without a font, whose size is 0, is never
    // hit.
    return static_cast<float>(drawX_) <= x && x < static_cast<float>(drawX_ + textWidth_) && top <= y &&
           y < top + static_cast<float>(textHeight_);
}

void TextLabel::Paint(Graphics& g) {
    if (!font_) {
        return;
    }
    Graphics text = g;
    text.SetFont(font_);
    // Lines are aligned inside the block, not inside the wrap width; wrapping at the block's own
    // width breaks the lines at the same places.
    int width = justification_ == 0 || justification_ == 1 ? textWidth_ : wrapWidth_;
    DrawInColorPasses(text, [&](Graphics& pass) {
        pass.WriteWordWrappedAt(static_cast<float>(drawX_), static_cast<float>(drawY_), width, text_,
                                justification_);
    });
}

} // namespace zintra
