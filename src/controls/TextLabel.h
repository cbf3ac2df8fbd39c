#pragma once

#include "animation/DynamicWidget.h"

#include <string>

namespace zintra {

class Font;

// A wrapped, aligned text whose position is the anchor point of the text block: left/top anchors
// put the block's left or top edge there, centre anchors centre it, right/bottom anchors end it
// there. Takes the colour, opacity, transform and clipping of a dynamic widget. Scripts make them
// with "add-label"; screens make them directly.
class TextLabel : public DynamicWidget {
public:
    // The font is looked up by name in the font registry (none when unknown). A width <= 0 does not
    // wrap. Justification and anchors: -1 left/top, 0 centre, 1 right/bottom.
    TextLabel(const std::string& text, float x, float y, const std::string& fontName, int width,
              int justification, int horizontalAnchor, int verticalAnchor);

    const char* ClassName() const override { return "TextLabel"; }
    std::string Text() const override { return text_; }

    void SetText(const std::string& text);
    void SetFont(const std::string& fontName);
    // Borrowed; the registry's fonts live until the end of the program.
    void SetFont(Font* font);
    Font* GetFont() const { return font_; }
    int Justification() const { return justification_; }
    void SetJustification(int justification);
    int WrapWidth() const { return wrapWidth_; }

    // The laid-out block: where the first baseline starts and the block's size.
    int DrawX() const { return drawX_; }
    int DrawY() const { return drawY_; }
    int TextWidth() const { return textWidth_; }
    int TextHeight() const { return textHeight_; }

    // Inside the laid-out text block.
    bool HitsPoint(float x, float y) const override;
    void Paint(Graphics& g) override;

protected:
    void Layout();

private:
    int justification_;
    std::string text_;
    Font* font_ = nullptr;
    int wrapWidth_;
    int horizontalAnchor_;
    int verticalAnchor_;
    int drawX_ = 0;
    int drawY_ = 0;
    int textWidth_ = 0;
    int textHeight_ = 0;
};

} // namespace zintra
