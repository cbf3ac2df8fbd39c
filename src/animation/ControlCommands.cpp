// The script commands that make and configure controls and texts: scripted buttons (with the
// scripts and actions they start), labels, expression labels, counters and text images.
#include "animation/AnimationWidget.h"
#include "animation/ButtonWidget.h"
#include "animation/DragButton.h"
#include "animation/ExpressionHost.h"
#include "animation/ExpressionTextWidget.h"
#include "animation/NumericalTextWidget.h"
#include "animation/TextImage.h"
#include "animation/TextLabel.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "text/Font.h"
#include "text/FontRegistry.h"

#include <algorithm>

namespace zintra {

namespace {

// Gives -1 for left, 0 for center and 1 for right. An empty or unknown word counts as left.
int JustificationOf(const std::string& word) {
    return word == "center" ? 0 : word == "right" ? 1 : -1;
}

} // namespace

// True means the command was dealt with here, even when its target was not found or had the wrong
// type. False means that nothing was done, either because the name is unknown or because an "add"
// has none of the attributes tested here.
bool AnimationWidget::RunControlCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    if (name == "add") {
        // Text is tested before the template, so an "add" that carries both makes a text image and
        // no counter.
        if (command.Has("text") || command.Has("textbox")) {
            AddTextImage(command);
            return true;
        }
        if (command.Has("template")) {
            AddCounter(command);
            return true;
        }
        return false;
    }
    if (name == "add-button") {
        AddButtonCommand(command);
        return true;
    }
    if (name == "add-label") {
        AddLabelCommand(command);
        return true;
    }
    if (name == "config-button") {
        // The cast gives null for a missing target as well as for one that is not a button, and
        // the command is then dropped quietly.
        if (auto* button = dynamic_cast<ButtonWidget*>(ResolveTarget(command))) {
            ConfigureButton(command, *button);
            button->Invalidate();
        }
        return true;
    }
    if (name == "config-label") {
        if (auto* label = dynamic_cast<TextLabel*>(ResolveTarget(command))) {
            CommandArguments args(*this, command);
            // Attributes that are absent leave the label's present settings alone.
            if (command.Has("font")) {
                label->SetFont(args.Text("font"));
            }
            if (command.Has("text")) {
                label->SetText(PreparedText(command));
            }
            if (command.Has("justification")) {
                label->SetJustification(JustificationOf(args.Text("justification")));
            }
        }
        return true;
    }
    return false;
}

// Serves both new buttons and "config-button". Each setting is touched only when its attribute is
// present, so reconfiguring one aspect of a button keeps the others.
void AnimationWidget::ConfigureButton(const AnimationCommand& command, ButtonWidget& button) {
    CommandArguments args(*this, command);
    ExpressionHost& host = environment_.Host();
    if (command.Has("text")) {
        button.SetLabel(PreparedText(command));
    }
    // The position in this list is the state number given to SetFont: 0 for the plain font, 1 for
    // over, 2 for down and 3 for disabled. Reordering the names would assign fonts to the wrong
    // states.
    static const char* const kFonts[] = {"font", "font_over", "font_down", "font_disabled"};
    for (int state = 0; state < 4; ++state) {
        if (command.Has(kFonts[state])) {
            button.SetFont(FontRegistry::Global().Find(args.Text(kFonts[state])), state);
        }
    }
    if (command.Has("width")) {
        button.SetWrapWidth(args.Int("width", 0));
    }
    if (command.Has("check_pixels")) {
        button.SetCheckPixels(args.Flag("check_pixels", true));
    }
    if (command.Has("text_offset_x") || command.Has("text_offset_y")) {
        // Both offsets are set together, so the one that is not given falls back to the button's
        // current value. With only text_offset_x="4" on a button at (1, 2), the result is (4, 2).
        button.SetLabelOffset(args.Int("text_offset_x", button.LabelOffsetX()),
                              args.Int("text_offset_y", button.LabelOffsetY()));
    }
    if (command.Has("use_hand_cursor")) {
        button.SetHandCursor(args.Flag("use_hand_cursor", true));
    }
    if (command.Has("sound")) {
        button.SetPlaySounds(args.Flag("sound", true));
    }
    if (command.Has("sound_down")) {
        // SetSounds takes the hover and press sounds as a pair, so the one not being changed is
        // read back and passed again.
        button.SetSounds(button.HoverSound(), host.SoundId(args.Text("sound_down")));
    }
    if (command.Has("sound_over")) {
        button.SetSounds(host.SoundId(args.Text("sound_over")), button.PressSound());
    }
    if (command.Has("down_text_offset_x") || command.Has("down_text_offset_y")) {
        button.SetPressedShift(args.Int("down_text_offset_x", button.PressedShiftX()),
                               args.Int("down_text_offset_y", button.PressedShiftY()));
    }
}

// Builds the button, applies its settings, fixes its size, then records what it starts and
// attaches it. Sizing depends on the settings and alignment comes after sizing, so these steps
// must keep their order.
void AnimationWidget::AddButtonCommand(const AnimationCommand& command) {
    CommandArguments args(*this, command);
    std::string type = args.Text("type");
    std::string label = command.Has("text") ? PreparedText(command) : std::string();
    float x = static_cast<float>(args.Int("x", 0));
    float y = static_cast<float>(args.Int("y", 0));
    // Dragging through needs the subclass that forwards pointer events to its parent, so the
    // choice is made at construction and cannot be configured later.
    ButtonWidget* button = args.Flag("drag_through", false)
                               ? new DragButton(environment_, x, y, type, label, false)
                               : new ButtonWidget(environment_, x, y, type, label, false);
    button->SetAcceptDoubleClicks(args.Flag("allow_fast_click", false));
    button->SetListenToMouse(args.Flag("depress_only_when_over", true));
    if (command.Has("depth")) {
        button->SetDepth(args.Int("depth", 0));
    }
    if (command.Has("justification")) {
        std::string justification = args.Text("justification");
        // A button centres its label for an unknown word, whereas JustificationOf would fall back
        // to left.
        button->SetLabelAlignment(justification == "left" ? -1 : justification == "right" ? 1 : 0);
    }
    if (Image* image = ImageArgument(command, "image")) {
        button->SetImage(image);
    }
    // This must come before the measuring below, which reads the font, label and wrap width set
    // here.
    ConfigureButton(command, *button);
    if (!button->GetImage()) {
        // Without a picture the button is as tall as its wrapped label.
        Font* font = button->CurrentFont();
        if (font) {
            // No picture is needed behind this Graphics, because it only measures text.
            Graphics measure(nullptr);
            measure.SetFont(font);
            // A wrap width of zero or less means none was set, and the button's own width is used
            // to break lines.
            int width = button->WrapWidth() > 0 ? button->WrapWidth() : button->Width();
            button->Resize(button->Width(), measure.GetWordWrappedHeight(width, button->Label(), -1));
        }
    }
    // This widget receives the button's events and looks up what to do from the configuration
    // stored below.
    button->SetButtonListener(this);

    ButtonConfiguration config;
    config.button = button;
    config.hover = args.Text("hover");
    config.leave = args.Text("leave");
    static const std::pair<const char*, ButtonConfiguration::Kind> kKinds[] = {
        {"launch", ButtonConfiguration::kLaunch},
        {"call", ButtonConfiguration::kCall},
        {"action", ButtonConfiguration::kAction}};
    // The first attribute with text wins, in the order launch, call, action. A button with both
    // "launch" and "action" therefore only launches. With none of them, the kind keeps its
    // default.
    for (const auto& [attribute, kind] : kKinds) {
        std::string text = args.Text(attribute);
        if (!text.empty()) {
            config.action = text;
            config.kind = kind;
            break;
        }
    }
    config.parameter = args.Text("parameter");
    config.object = args.Int("object", 0);
    config.activateOnRelease = args.Flag("depress", true);
    // The configuration is stored under the button's id before the button is attached, and the
    // hook at the end gets this stored entry, not the local copy.
    buttons_[button->Id()] = config;

    AttachAsObject(args.Text("id"), button);
    // Alignment runs after the resizing above, so it sees the final height of a button without a
    // picture.
    AlignObject(command, button, x, y);
    ButtonAddedHook(buttons_[button->Id()]);
}

// Makes a fixed label when "text" is present and otherwise one that shows an expression over this
// widget's variables. There is no AlignObject call here, unlike for buttons and counters, because
// the label does its own anchoring.
void AnimationWidget::AddLabelCommand(const AnimationCommand& command) {
    CommandArguments args(*this, command);
    float x = args.Real("x", 0.0f);
    float y = args.Real("y", 0.0f);
    int justification = JustificationOf(args.Text("justification"));
    int width = args.Int("width", 0);
    std::string font = args.Text("font");
    // A label anchors its text block at (x, y) by "align" and "valign" itself, so a text whose size
    // changes stays placed.
    int anchorX = JustificationOf(args.Text("align"));
    std::string valign = args.Text("valign");
    // Vertical words use the same scale as the horizontal ones: -1 for top, which is also the
    // default, 0 for center and 1 for bottom.
    int anchorY = valign == "center" ? 0 : valign == "bottom" ? 1 : -1;
    TextLabel* label = nullptr;
    if (command.Has("text")) {
        label = new TextLabel(PreparedText(command), x, y, font, width, justification, anchorX, anchorY);
    } else {
        label = new ExpressionTextWidget(environment_.Host(), command.Attr("expression"), font, variables_, x,
                                         y, width, justification, anchorX, anchorY);
    }
    if (command.Has("depth")) {
        label->SetDepth(args.Int("depth", 0));
    }
    if (command.Has("opacity")) {
        label->SetProperty("opacity", args.Real("opacity", 1.0f));
    }
    AttachAsObject(args.Text("id"), label);
}

// Makes a number display whose template is localized first, unless the template is empty or the
// script turns "lookup" off.
void AnimationWidget::AddCounter(const AnimationCommand& command) {
    CommandArguments args(*this, command);
    std::string format = args.Text("template");
    if (!format.empty() && args.Flag("lookup", true)) {
        format = environment_.Host().Localize(format);
    }
    float x = args.Real("x", 0.0f);
    float y = args.Real("y", 0.0f);
    auto* counter = new NumericalTextWidget(environment_, x, y, args.Int("integer", 0),
                                            JustificationOf(args.Text("justification")), args.Text("font"),
                                            format, args.Int("speed", 1), args.Int("delay", 1));
    ExpressionHost& host = environment_.Host();
    // A sound that the script does not name is passed as -1 in place of a sound id.
    counter->SetSounds(command.Has("up_sound") ? host.SoundId(args.Text("up_sound")) : -1,
                       command.Has("down_sound") ? host.SoundId(args.Text("down_sound")) : -1);
    if (command.Has("depth")) {
        counter->SetDepth(args.Int("depth", 0));
    }
    AttachAsObject(args.Text("id"), counter);
    AlignObject(command, counter, x, y);
}

// Lays out text, optionally in a textbox frame, and then takes one of two ways. With a "to" target
// the text is painted into that widget's own picture and no new object is made. Otherwise the text
// becomes a widget of its own.
void AnimationWidget::AddTextImage(const AnimationCommand& command) {
    CommandArguments args(*this, command);
    TextImageRequest request;
    request.text = PreparedText(command);
    request.hasWidth = command.Has("width");
    // The flag tells a width chosen by the script from the large fallback, since the number alone
    // would not show the difference.
    request.width = args.Int("width", 10000);
    request.justification = JustificationOf(args.Text("justification"));
    request.textbox = args.Text("textbox");
    request.forceWidth = args.Flag("force_width", false);
    request.height = args.Int("height", 0);
    request.align = JustificationOf(args.Text("align"));
    std::string valign = args.Text("valign");
    request.valign = valign == "center" ? 0 : valign == "bottom" ? 1 : -1;
    request.x = args.Int("x", 0);
    request.y = args.Int("y", 0);
    request.opacity = args.Real("opacity", 1.0f);
    auto component = [&](const char* attribute, int& channel) {
        if (command.Has(attribute)) {
            // Script colours run from 0 to 1 and are rounded to a byte: 0.5 gives 127.5 + 0.5 =
            // 128, and values outside the range are clamped. An absent attribute keeps the default
            // channel.
            channel = std::clamp(static_cast<int>(args.Real(attribute, 0.0f) * 255.0f + 0.5f), 0, 255);
        }
    };
    component("red", request.color.red);
    component("green", request.color.green);
    component("blue", request.color.blue);
    component("alpha", request.color.alpha);
    request.paddingBottom = args.Int("aPaddingBottom", 0);
    request.textDy = args.Int("aTextDY", 0);

    Font* font = FontRegistry::Global().Find(args.Text("font"));
    ExpressionHost& host = environment_.Host();
    // The cast turns a result that is not an Image into null before the frame lookup sees it.
    TextImageFrame frame = FindTextImageFrame(request.textbox, [&host](const std::string& name) {
        return dynamic_cast<Image*>(host.FindImage(name));
    });
    RenderDevice* device = environment_.Device();

    if (Widget* to = ResolveNamed(command, "to")) {
        auto* target = dynamic_cast<DynamicWidget*>(to);
        // The target must have a private picture before it is painted on, or every other user of a
        // shared image would show the text too.
        if (!target || !target->OwnImage()) {
            return;
        }
        // The picture is fetched after OwnImage, because that call may have replaced the image
        // with a copy.
        auto* picture = dynamic_cast<ImageSurface*>(target->GetImage());
        if (!picture) {
            return;
        }
        TextImageLayout layout = LayoutTextImage(request, font, frame);
        FPoint layer = layer_->ScreenOrigin();
        FPoint object = target->ScreenOrigin();
        // No new widget exists here to carry the opacity, so it is folded into the colour: alpha
        // 200 at opacity 0.5 becomes 100.
        request.color.alpha = std::clamp(static_cast<int>(request.color.alpha * request.opacity), 0, 255);
        Graphics g(picture);
        // The layout is relative to the layer, while drawing is relative to the target's picture.
        // With x0 at 50, the layer at 10 and the target at 30 on screen, the text starts at 50 +
        // 10 - 30 = 30 in the picture.
        g.Translate(static_cast<float>(layout.x0) + layer.x - object.x,
                    static_cast<float>(layout.y0) + layer.y - object.y);
        DrawTextImage(g, request, layout, font, frame);
        g.FlushBatch();
        target->Invalidate();
        return;
    }
    // The callback supplies a cleared picture once the renderer knows which size it needs.
    std::unique_ptr<TextImageWidget> widget =
        RenderTextImage(request, font, frame,
                        [device](int width, int height) { return NewClearPicture(device, width, height); });
    // Without a rendered widget nothing is attached, and the command ends quietly.
    if (!widget) {
        return;
    }
    // Depth and z matter only for a new widget, so the painting path above ignores them.
    if (command.Has("depth")) {
        widget->SetDepth(args.Int("depth", 0));
    }
    if (command.Has("z")) {
        widget->SetProperty("z", args.Real("z", 0.0f));
    }
    // Ownership leaves the unique_ptr here, so the widget must not be used through it afterwards.
    AttachAsObject(args.Text("id"), widget.release());
}

// ---- Button events ----

void AnimationWidget::ButtonConfigEntered(const ButtonConfiguration& config) {
    // Without a hover script the pointer's arrival does nothing at all, and the leave script below
    // is not played either.
    if (config.hover.empty()) {
        return;
    }
    // The leave script is passed on before the hover script, so the order of these two PlayAfter
    // calls matters.
    if (!config.leave.empty()) {
        PlayAfter(config.leave);
    }
    // Scripts learn from this variable which button they are running for, so it is set before the
    // hover script is handed over.
    variables_["button_id"] = Value::String(ButtonName(config));
    PlayAfter(config.hover);
}

void AnimationWidget::ButtonConfigLeft(const ButtonConfiguration& config) {
    // The leave script does not depend on a hover script being present.
    if (!config.leave.empty()) {
        PlayAfter(config.leave);
    }
}

std::string AnimationWidget::ButtonName(const ButtonConfiguration& config) const {
    // A button that is not a DynamicWidget has no script name, and an empty string stands for it.
    auto* dynamic = dynamic_cast<DynamicWidget*>(config.button);
    return dynamic ? dynamic->WidgetName() : std::string();
}

// Carries out what AddButtonCommand recorded for the button. The id variable is set first, so it
// is up to date whichever kind follows.
void AnimationWidget::Activate(const ButtonConfiguration& config) {
    variables_["button_id"] = Value::String(ButtonName(config));
    switch (config.kind) {
        case ButtonConfiguration::kLaunch:
            // An empty parameter leaves the variable with its earlier value, while "object" is
            // overwritten on each launch.
            if (!config.parameter.empty()) {
                variables_["parameter"] = Value::String(config.parameter);
            }
            variables_["object"] = Value::Int(config.object);
            Play(config.action);
            break;
        case ButtonConfiguration::kCall:
            // A call saves the current script position, and the parameter and object are not
            // passed along.
            CallDefinition(config.action);
            break;
        case ButtonConfiguration::kAction:
            // An action gets its parameter and object as arguments instead of through variables.
            DoAction(config.action, config.parameter, config.object);
            break;
        case ButtonConfiguration::kNone:
            break;
    }
}

// Works like a subroutine call: the current list and index go onto a stack, and the named
// definition becomes the running list from its first command. An unknown name changes nothing.
void AnimationWidget::CallDefinition(const std::string& name) {
    std::shared_ptr<AnimationDefinition> definition = environment_.Table().Find(name);
    if (!definition) {
        return;
    }
    // The script goes on where it stands (a wait starts again) once the called one returns.
    positions_.push_back(Position{listOwner_, list_, index_});
    // Holding the shared pointer keeps the definition alive while list_ points into it. The saved
    // position does the same for the interrupted script.
    listOwner_ = definition;
    list_ = &definition->commands;
    index_ = 0;
    waitState_ = kWaitNone;
    // Outside a full widget tree only the position is switched, and no command is run from here.
    if (FullyInTree()) {
        Run(false);
    }
}

} // namespace zintra
