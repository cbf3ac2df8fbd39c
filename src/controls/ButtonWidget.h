#pragma once

#include "gfx/Font.h"
#include "script/AnimationWidget.h"

#include <array>
#include <memory>
#include <string>

namespace zintra {

// The scripted push button of every screen: an animation widget showing the image registered under
// its template name, with a label drawn in the font of its visual state (normal, hovered, pressed,
// disabled). Mouse events run the template's event scripts ("TEMPLATE_hover", falling back to
// "button_hover"), play the hover and press sounds and reach the button listener, which is the
// parent the button is added to unless one is set.
//
// The script variables "disabled", "mouse_over" and "mouse_down" follow the button's state, so the
// event scripts can read it. Only left clicks (and left double clicks when accepted) press it.
class ButtonWidget : public AnimationWidget {
public:
    enum VisualState { kNormal = 0, kHovered = 1, kPressed = 2, kDisabled = 3 };

    // translate looks the label up as a key of the localized texts.
    ButtonWidget(AnimationEnvironment& environment, float x, float y, const std::string& templateName,
                 const std::string& label, bool translate);
    ~ButtonWidget() override;

    const char* ClassName() const override { return "ButtonWidget"; }
    std::string Text() const override { return label_; }
    // "type" answers the template name.
    Value GetProperty(const std::string& name) override;

    const std::string& TemplateName() const { return templateName_; }
    const std::string& Label() const { return label_; }
    void SetLabel(const std::string& label);
    // Keeps a copy of the font (null clears the slot) for that visual state.
    void SetFont(const Font* font, int state);
    Font* StateFont(int state) const;
    Font* CurrentFont() const { return currentFont_; }
    int CurrentVisualState() const { return visualState_; }
    // A button that stands for a choice (a tool) looks pressed while selected; its scripts see the
    // variable "selected" and the events "selected" and "deselected".
    void SetSelected(bool selected);
    bool IsSelected() const { return selected_; }

    // 0 centred, 1 right-aligned, anything else left-aligned.
    void SetLabelAlignment(int alignment) { labelAlignment_ = alignment; }
    // 0 wraps at the widget's width, a negative width does not wrap.
    void SetWrapWidth(int width) { wrapWidth_ = width; }
    int WrapWidth() const { return wrapWidth_; }
    void SetLabelOffset(int x, int y) { labelOffsetX_ = x, labelOffsetY_ = y; }
    int LabelOffsetX() const { return labelOffsetX_; }
    int LabelOffsetY() const { return labelOffsetY_; }
    // How far the label moves while the button is held down.
    void SetPressedShift(int x, int y) { pressedShiftX_ = x, pressedShiftY_ = y; }
    int PressedShiftX() const { return pressedShiftX_; }
    int PressedShiftY() const { return pressedShiftY_; }
    void SetPlaySounds(bool on) { playSounds_ = on; }
    void SetAcceptDoubleClicks(bool on) { acceptDoubleClicks_ = on; }
    void SetSounds(int hoverSound, int pressSound) { hoverSound_ = hoverSound, pressSound_ = pressSound; }
    int HoverSound() const { return hoverSound_; }
    int PressSound() const { return pressSound_; }

    // The label's width in the current font and the font's height; (0, 0) without a font.
    int LabelWidth() const;

    // Runs the event script TEMPLATE_event, or button_event when the template has none, after what
    // the button's script is doing.
    void RunEvent(const std::string& event);
    // Re-chooses the visual state from the disabled, pressed and hovered flags; a state without a
    // font keeps the current one.
    void UpdateVisualState();

    void SetDisabled(bool disabled) override;
    void OnPress(int x, int y, int code) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;
    void Tick() override;
    void Paint(Graphics& g) override;

protected:
    // The label's font for drawing: the current font, else a system font made once.
    Font* DrawingFont();
    void SetVariable(const char* name, int value);
    void PlayButtonSound(int soundId);
    void DrawLabel(Graphics& g, int justification);

private:
    std::string templateName_;
    std::string label_;
    std::array<std::unique_ptr<Font>, 4> fonts_;
    std::unique_ptr<Font> fallbackFont_;
    Font* currentFont_ = nullptr;
    int visualState_ = kNormal;
    bool selected_ = false;
    int labelAlignment_ = 0;
    int wrapWidth_ = 0;
    int labelOffsetX_ = 0;
    int labelOffsetY_ = 0;
    int pressedShiftX_ = 1;
    int pressedShiftY_ = 1;
    bool playSounds_ = true;
    bool acceptDoubleClicks_ = false;
    int hoverSound_ = -1;
    int pressSound_ = -1;
    // A press the button does not take (right, middle, an unwanted double click): the button does
    // not look or act pressed and its release is not reported.
    bool pressIgnored_ = false;
};

} // namespace zintra
