/*
 * Turns mouse and state changes into script variables, template events, sounds and the label's
 * font. For an accepted press, the handlers set the variable, run the event, re-choose the visual
 * state and then call the base class. The font slots own their fonts while currentFont_ merely
 * points into them, so a replaced font must be repointed. pressIgnored_ carries a refused press
 * from OnPress through Tick and drawing to ReleaseNotice.
 */
#include "controls/ButtonWidget.h"

#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"
#include "text/FontRegistry.h"
#include "text/SysFont.h"
#include "widgets/WidgetFlags.h"

namespace zintra {

namespace {

// Gives null for an empty name and for a registered object that is not an Image; the constructor
// then sizes the button by its label.
Image* FindRegisteredImage(AnimationEnvironment& environment, const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    return dynamic_cast<Image*>(environment.Host().FindImage(name));
}

} // namespace

ButtonWidget::ButtonWidget(AnimationEnvironment& environment, float x, float y,
                           const std::string& templateName, const std::string& label, bool translate)
    : AnimationWidget(environment, x, y, FindRegisteredImage(environment, templateName), 1.0f),
      templateName_(templateName) {
    hoverSound_ = environment.Host().SoundId("Highlight");
    pressSound_ = environment.Host().SoundId("Button");
    SetFont(FontRegistry::Global().Find("button"), kNormal);
    currentFont_ = fonts_[kNormal].get();
    label_ = translate ? environment.Host().Localize(label) : label;
    SetMouseVisible(true);
    SetHandCursor(true);
    SetCheckPixels(false);
    // Needs the label and font set above.
    if (!GetImage() && currentFont_ && !label_.empty()) {
        Resize(LabelWidth(), static_cast<int>(currentFont_->Height()));
    }
    // The variables exist before "init" runs, so its script can read them. "selected" is first set
    // when SetSelected changes the state.
    SetVariable("disabled", 0);
    SetVariable("mouse_over", 0);
    SetVariable("mouse_down", 0);
    RunEvent("init");
}

ButtonWidget::~ButtonWidget() = default;

Value ButtonWidget::GetProperty(const std::string& name) {
    if (name == "type") {
        return Value::String(templateName_);
    }
    return AnimationWidget::GetProperty(name);
}

void ButtonWidget::SetLabel(const std::string& label) {
    if (label_ != label) {
        label_ = label;
        Invalidate();
    }
}

void ButtonWidget::SetFont(const Font* font, int state) {
    if (state < 0 || state > kDisabled) {
        return;
    }
    // Compared before the slot is replaced, because the assignment destroys the old font and would
    // leave currentFont_ dangling. A cleared slot falls back to the normal font.
    bool wasCurrent = currentFont_ != nullptr && currentFont_ == fonts_[state].get();
    fonts_[state] = font ? font->Duplicate() : nullptr;
    if (wasCurrent || state == visualState_) {
        currentFont_ = fonts_[state] ? fonts_[state].get() : fonts_[kNormal].get();
        Invalidate();
    }
}

Font* ButtonWidget::StateFont(int state) const {
    return state >= 0 && state <= kDisabled ? fonts_[state].get() : nullptr;
}

int ButtonWidget::LabelWidth() const {
    return currentFont_ ? static_cast<int>(currentFont_->StringWidth(label_)) : 0;
}

void ButtonWidget::SetVariable(const char* name, int value) {
    Variables()[name] = Value::Int(value);
}

void ButtonWidget::PlayButtonSound(int soundId) {
    if (playSounds_ && !IsDisabled()) {
        Environment().PlayControlSound(soundId);
    }
}

void ButtonWidget::RunEvent(const std::string& event) {
    // Without a template name not even the shared button_ events run.
    if (templateName_.empty()) {
        return;
    }
    AnimationTable& table = Environment().Table();
    std::string name = templateName_ + "_" + event;
    if (!table.Exists(name)) {
        name = "button_" + event;
        if (!table.Exists(name)) {
            return;
        }
    }
    PlayAfter(name);
}

void ButtonWidget::UpdateVisualState() {
    int target = kNormal;
    // Disabled wins over pressed or selected, which win over hovered. A held button with the
    // pointer off it looks normal, unless it is selected.
    bool pressed = IsPressed() && !pressIgnored_;
    if (IsDisabled()) {
        target = kDisabled;
    } else if ((pressed && IsHovered()) || selected_) {
        target = kPressed;
    } else if (IsHovered() && !pressed) {
        target = kHovered;
    }
    // Comparing the font too catches a slot whose font changed while the state did not. A state
    // without a font leaves visualState_ alone as well.
    if (fonts_[target] && (target != visualState_ || currentFont_ != fonts_[target].get())) {
        visualState_ = target;
        currentFont_ = fonts_[target].get();
        Invalidate();
    }
}

void ButtonWidget::SetSelected(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    SetVariable("selected", selected ? 1 : 0);
    RunEvent(selected ? "selected" : "deselected");
    UpdateVisualState();
}

void ButtonWidget::SetDisabled(bool disabled) {
    if (disabled == IsDisabled()) {
        return;
    }
    SetVariable("disabled", disabled ? 1 : 0);
    RunEvent(disabled ? "disabled" : "enabled");
    // UpdateVisualState reads IsDisabled, so the base class must take the new flag first.
    AnimationWidget::SetDisabled(disabled);
    // The disabled look follows the flag at once rather than at the next mouse event.
    UpdateVisualState();
}

void ButtonWidget::OnPress(int x, int y, int code) {
    // A refused press never reaches the base OnPress, sets no "mouse_down" and plays no sound.
    if (code != kMouseLeft && !(code == kMouseLeftDouble && acceptDoubleClicks_)) {
        pressIgnored_ = true;
        UpdateVisualState();
        return;
    }
    pressIgnored_ = false;
    PlayButtonSound(pressSound_);
    SetVariable("mouse_down", 1);
    RunEvent("down");
    UpdateVisualState();
    AnimationWidget::OnPress(x, y, code);
}

void ButtonWidget::ReleaseNotice(int x, int y) {
    // Ends a refused press: "mouse_down" was not set for it, so there is nothing to undo and no
    // "up" event.
    if (pressIgnored_) {
        pressIgnored_ = false;
        UpdateVisualState();
        return;
    }
    SetVariable("mouse_down", 0);
    RunEvent("up");
    UpdateVisualState();
    AnimationWidget::ReleaseNotice(x, y);
}

void ButtonWidget::OnPointerEntered() {
    PlayButtonSound(hoverSound_);
    SetVariable("mouse_over", 1);
    RunEvent("hover");
    UpdateVisualState();
    AnimationWidget::OnPointerEntered();
}

void ButtonWidget::OnPointerLeft() {
    SetVariable("mouse_over", 0);
    RunEvent("leave");
    UpdateVisualState();
    AnimationWidget::OnPointerLeft();
}

void ButtonWidget::Tick() {
    if (!pressIgnored_) {
        AnimationWidget::Tick();
        return;
    }
    // A press the button did not take is not held either.
    ButtonListener* listener = GetButtonListener();
    // The base tick runs without a listener, which is put back straight afterwards.
    SetButtonListener(nullptr);
    AnimationWidget::Tick();
    SetButtonListener(listener);
}

// The fallback serves drawing alone: currentFont_ stays null, so LabelWidth still answers 0.
Font* ButtonWidget::DrawingFont() {
    if (currentFont_) {
        return currentFont_;
    }
    if (!fallbackFont_) {
        fallbackFont_ = std::make_unique<SysFont>("Arial Unicode MS", 10);
    }
    return fallbackFont_.get();
}

void ButtonWidget::Paint(Graphics& g) {
    AnimationWidget::Paint(g);
    if (!label_.empty()) {
        DrawLabel(g, labelAlignment_);
    }
}

void ButtonWidget::DrawLabel(Graphics& g, int justification) {
    Font* font = DrawingFont();
    Graphics text = g;
    text.SetFont(font);
    // A negative width becomes 4096, wide enough to keep ordinary labels on one line.
    int wrap = wrapWidth_ == 0 ? Width() : (wrapWidth_ < 0 ? 4096 : wrapWidth_);
    int x = 0;
    // Places the wrap box in the widget: with width 100 and wrap 60, x is 20 centred, 40
    // right-aligned and 0 otherwise.
    if (labelAlignment_ == 0) {
        x = (Width() - wrap) / 2;
    } else if (labelAlignment_ == 1) {
        x = Width() - wrap;
    }
    float ascent = font->Ascent();
    float spacing = font->LineSpacing();
    float descent = font->Descent();
    int blockHeight = text.GetWordWrappedHeight(wrap, label_, -1);
    // Centres the text block, moving it up by half of what it exceeds one line's spacing less
    // descent. With ascent 12, height 30, spacing 16, descent 4 and a block of 16, y is 19.5 - 2 =
    // 17.5, cut to 17; a block of 32 gives 9.
    int y = TruncateToInt((ascent + static_cast<float>(Height()) - ascent / 6.0f - 1.0f) * 0.5f +
                          static_cast<float>(labelOffsetY_) -
                          (static_cast<float>(blockHeight) - (spacing - descent)) * 0.5f);
    x += labelOffsetX_;
    // Hover is not tested here, unlike for the pressed font in UpdateVisualState.
    if (IsPressed() && !pressIgnored_ && !IsDisabled()) {
        x += pressedShiftX_;
        y += pressedShiftY_;
    }
    // White, in the widget's colour: the label fades and tints with the button's image.
    DrawInColorPasses(text, [&](Graphics& pass) {
        pass.WriteWordWrappedAt(static_cast<float>(x), static_cast<float>(y), wrap, label_, justification);
    });
}

} // namespace zintra
