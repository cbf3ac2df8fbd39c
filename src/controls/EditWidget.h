#pragma once

#include "animation/DynamicWidget.h"
#include "core/Color.h"
#include "gfx/Font.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zintra {

class AnimationEnvironment;
class EditListener;

// A single-line text field (the player-name entry): caret and selection moved by keys and the
// mouse, word moves with Ctrl, cut, copy and paste through the system clipboard, one step of undo,
// a mask character for hidden text, limits in characters and in pixels, horizontal scrolling and
// a blinking caret while it has the keyboard focus. Every change is offered to the listener, which
// may refuse keys, characters or the resulting text.
//
// Positions (caret, anchor, first visible character) are indices into the text; the anchor is the
// other end of the selection, or -1 without one. Blink times are update ticks.
class EditWidget : public DynamicWidget {
public:
    enum ColorIndex { kBackground = 0, kFrame = 1, kText = 2, kSelection = 3, kSelectedText = 4 };
    static constexpr int kDefaultBlinkPeriod = 40;

    // Both are borrowed and must outlive the widget.
    EditWidget(AnimationEnvironment& environment, EditListener& listener);
    ~EditWidget() override;

    const char* ClassName() const override { return "EditWidget"; }
    std::string Text() const override { return text_; }
    // "text" answers the text.
    Value GetProperty(const std::string& name) override;

    // Selects everything, so the next character typed replaces it. With keepScroll the view shows
    // the start of the text; otherwise it scrolls to the caret.
    void SetText(const std::string& text, bool keepScroll = false);
    // Keeps copies. An extra font is held to its own width limit (-1: the widget's maximum width).
    void SetFont(const Font* font, const Font* extraFont = nullptr);
    void AddExtraFont(const Font& font, int widthLimit);
    Font* GetFont() const { return font_.get(); }
    void SetMaskCharacter(char mask) { mask_ = mask, Invalidate(); }
    void SetMaxCharacters(int count) { maxCharacters_ = count; }
    void SetMaxPixelWidth(int width) { maxPixelWidth_ = width; }
    void SetBlinkPeriod(int ticks) { blinkPeriod_ = ticks; }
    void SetColor(int index, const Color& color);
    const Color& GetColor(int index) const { return colors_[static_cast<size_t>(index)]; }

    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }
    int FirstVisible() const { return firstVisible_; }
    bool CaretShown() const { return caretShown_; }
    bool HasSelection() const { return anchor_ != -1 && anchor_ != caret_; }
    // The text as drawn: the mask character repeated, or the text itself.
    std::string ShownText() const;
    // The caret index a click at x (widget coordinates) puts the caret at.
    int CaretFromPoint(int x);

    // One key or one typed character (the other 0), as the keyboard entry points pass them.
    void ProcessKey(int key, unsigned char character);

    bool TakesFocusOnPress() const override { return true; }
    void OnKeyPressed(int key) override;
    void OnCharTyped(unsigned char character) override;
    void OnButtonPressed(int x, int y, int button, int clicks) override;
    void OnPointerDragged(int x, int y) override;
    void OnButtonReleased(int x, int y, int button, int clicks) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void Tick() override;
    void Paint(Graphics& g) override;

private:
    static constexpr int kFineScroll = 1;
    static constexpr int kCoarseScroll = 10;

    // The font to measure and draw with; a system font is made on first use when none is set.
    Font* MeasureFont();
    int ShownWidth(int from, int to);
    void Scroll(int step);
    void SelectWord();
    void DeleteSelection();
    void InsertAt(int position, const std::string& text);
    void LimitText();
    void RestartBlink();
    bool IsKeyDown(int key) const;

    AnimationEnvironment& environment_;
    EditListener& listener_;
    std::string text_;
    char mask_ = 0;
    int caret_ = 0;
    int anchor_ = -1;
    int firstVisible_ = 0;
    std::unique_ptr<Font> font_;
    std::vector<std::pair<std::unique_ptr<Font>, int>> extraFonts_;
    int maxCharacters_ = -1;
    int maxPixelWidth_ = -1;
    int blinkPeriod_ = kDefaultBlinkPeriod;
    int blinkCounter_ = 0;
    bool caretShown_ = false;
    std::array<Color, 5> colors_{Color(255, 255, 255, 255), Color(0, 0, 0, 255), Color(0, 0, 0, 255),
                                 Color(0, 0, 0, 255), Color(255, 255, 255, 255)};
    std::string undoText_;
    int undoCaret_ = 0;
    int undoAnchor_ = -1;
    int lastEditPosition_ = -1;
    bool wordSelectPending_ = false;
};

} // namespace zintra
