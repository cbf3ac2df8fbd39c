// The script commands that make and configure controls and texts: scripted buttons (with the
// scripts and actions they start), labels, expression labels, counters, text images and draggable
// objects.
#include "controls/ControlCommands.h"

#include "controls/ButtonWidget.h"
#include "controls/DragButton.h"
#include "controls/DragWidget.h"
#include "controls/ExpressionTextWidget.h"
#include "controls/NumericalTextWidget.h"
#include "controls/TextImage.h"
#include "controls/TextLabel.h"
#include "expr/ExpressionHost.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "script/AnimationWidget.h"
#include "text/FontRegistry.h"

#include <algorithm>

namespace zintra {

namespace {

// Any word other than "center" and "right", an empty one included, gives -1, which stands for
// left. It also reads the horizontal "align" attribute.
int JustificationOf(const std::string& word) {
    return word == "center" ? 0 : word == "right" ? 1 : -1;
}

void ConfigureButton(AnimationWidget& script, const AnimationCommand& command, ButtonWidget& button);
void AddButtonCommand(AnimationWidget& script, const AnimationCommand& command);
void AddLabelCommand(AnimationWidget& script, const AnimationCommand& command);
void AddCounter(AnimationWidget& script, const AnimationCommand& command);
void AddTextImage(AnimationWidget& script, const AnimationCommand& command);

// Returns false for a command it does not take, which AddControlCommands turns into nullopt. "add"
// is shared with other handlers, so it is claimed here just for texts and counters.
bool RunControlCommand(AnimationWidget& script, const AnimationCommand& command) {
    const std::string& name = command.name;
    if (name == "add") {
        // Tested before "template", so an "add" with both makes a text image and no counter.
        if (command.Has("text") || command.Has("textbox")) {
            AddTextImage(script, command);
            return true;
        }
        if (command.Has("template")) {
            AddCounter(script, command);
            return true;
        }
        return false;
    }
    if (name == "add-button") {
        AddButtonCommand(script, command);
        return true;
    }
    if (name == "add-label") {
        AddLabelCommand(script, command);
        return true;
    }
    if (name == "config-button") {
        // A target that is missing or is no button is passed over, yet the command still counts as
        // handled.
        if (auto* button = dynamic_cast<ButtonWidget*>(script.ResolveTarget(command))) {
            ConfigureButton(script, command, *button);
            // The setters for wrap width, label offset and pressed shift merely store their
            // values, so the repaint is asked for here.
            button->Invalidate();
        }
        return true;
    }
    if (name == "config-label") {
        if (auto* label = dynamic_cast<TextLabel*>(script.ResolveTarget(command))) {
            CommandArguments args(script, command);
            // Attributes that are not given leave the label's present settings alone.
            if (command.Has("font")) {
                label->SetFont(args.Text("font"));
            }
            if (command.Has("text")) {
                label->SetText(script.PreparedText(command));
            }
            if (command.Has("justification")) {
                label->SetJustification(JustificationOf(args.Text("justification")));
            }
        }
        return true;
    }
    return false;
}

// Applies just the attributes the command carries, so it serves both a new button and a later
// "config-button" that changes a few settings.
void ConfigureButton(AnimationWidget& script, const AnimationCommand& command, ButtonWidget& button) {
    CommandArguments args(script, command);
    ExpressionHost& host = script.Environment().Host();
    if (command.Has("text")) {
        button.SetLabel(script.PreparedText(command));
    }
    // The order must match ButtonWidget::VisualState, since the index is passed to SetFont as the
    // state: "font_down" is 2, kPressed.
    static const char* const kFonts[] = {"font", "font_over", "font_down", "font_disabled"};
    for (int state = 0; state < 4; ++state) {
        if (command.Has(kFonts[state])) {
            button.SetFont(FontRegistry::Global().Find(args.Text(kFonts[state])), state);
        }
    }
    // Sets the width the label wraps at, not the size of the button.
    if (command.Has("width")) {
        button.SetWrapWidth(args.Int("width", 0));
    }
    if (command.Has("check_pixels")) {
        button.SetCheckPixels(args.Flag("check_pixels", true));
    }
    // An offset given alone keeps the other one: from (3, 5), a text_offset_y of 8 gives (3, 8).
    if (command.Has("text_offset_x") || command.Has("text_offset_y")) {
        button.SetLabelOffset(args.Int("text_offset_x", button.LabelOffsetX()),
                              args.Int("text_offset_y", button.LabelOffsetY()));
    }
    if (command.Has("use_hand_cursor")) {
        button.SetHandCursor(args.Flag("use_hand_cursor", true));
    }
    if (command.Has("sound")) {
        button.SetPlaySounds(args.Flag("sound", true));
    }
    // SetSounds takes both sounds at once, so each branch passes the other's present value back.
    // With both attributes given, the second branch reads the press sound the first has just set.
    if (command.Has("sound_down")) {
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

void AddButtonCommand(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    std::string type = args.Text("type");
    std::string label = command.Has("text") ? script.PreparedText(command) : std::string();
    float x = static_cast<float>(args.Int("x", 0));
    float y = static_cast<float>(args.Int("y", 0));
    // The label is not translated again by the constructor, since PreparedText has already
    // produced it.
    ButtonWidget* button = args.Flag("drag_through", false)
                               ? new DragButton(script.Environment(), x, y, type, label, false)
                               : new ButtonWidget(script.Environment(), x, y, type, label, false);
    button->SetAcceptDoubleClicks(args.Flag("allow_fast_click", false));
    button->SetListenToMouse(args.Flag("depress_only_when_over", true));
    if (command.Has("depth")) {
        button->SetDepth(args.Int("depth", 0));
    }
    if (command.Has("justification")) {
        std::string justification = args.Text("justification");
        // An unknown word centres the label here, whereas JustificationOf would make it
        // left-aligned.
        button->SetLabelAlignment(justification == "left" ? -1 : justification == "right" ? 1 : 0);
    }
    // Replaces the picture the constructor may have found under the template name.
    if (Image* image = script.ImageArgument(command, "image")) {
        button->SetImage(image);
    }
    // Comes before the measuring below, because it can change the normal font, the label and the
    // wrap width that the height depends on.
    ConfigureButton(script, command, *button);
    if (!button->GetImage()) {
        // Without a picture the button is as tall as its wrapped label.
        Font* font = button->CurrentFont();
        if (font) {
            Graphics measure(nullptr);
            measure.SetFont(font);
            // A wrap width of 0 or less measures at the button's own width, which the constructor
            // took from the unwrapped label.
            int width = button->WrapWidth() > 0 ? button->WrapWidth() : button->Width();
            button->Resize(button->Width(), measure.GetWordWrappedHeight(width, button->Label(), -1));
        }
    }
    button->SetButtonListener(&script);

    ButtonConfiguration config;
    config.button = button;
    config.hover = args.Text("hover");
    config.leave = args.Text("leave");
    static const std::pair<const char*, ButtonConfiguration::Kind> kKinds[] = {
        {"launch", ButtonConfiguration::Kind::Launch},
        {"call", ButtonConfiguration::Kind::Call},
        {"action", ButtonConfiguration::Kind::Action}};
    // The first attribute with a non-empty text wins, in the order launch, call, action. A button
    // with both "launch" and "action" launches, and the action text is dropped.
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
    // Must come before ButtonAddedHook, which is given the entry looked up under the button's id.
    script.RegisterButton(config);

    // The raw pointer is handed over here; nothing in this function deletes it.
    script.AttachAsObject(args.Text("id"), button);
    script.AlignObject(command, button, x, y);
    script.ButtonAddedHook(script.Buttons().at(button->Id()));
}

void AddLabelCommand(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    float x = args.Real("x", 0.0f);
    float y = args.Real("y", 0.0f);
    int justification = JustificationOf(args.Text("justification"));
    int width = args.Int("width", 0);
    std::string font = args.Text("font");
    // A label anchors its text block at (x, y) by "align" and "valign" itself, so a text whose size
    // changes stays placed.
    int anchorX = JustificationOf(args.Text("align"));
    // An unknown or empty "valign" gives -1, the top.
    std::string valign = args.Text("valign");
    int anchorY = valign == "center" ? 0 : valign == "bottom" ? 1 : -1;
    TextLabel* label = nullptr;
    // "text" wins if both attributes are given. Otherwise the label is built on the expression
    // together with the script's variables.
    if (command.Has("text")) {
        label =
            new TextLabel(script.PreparedText(command), x, y, font, width, justification, anchorX, anchorY);
    } else {
        label = new ExpressionTextWidget(script.Environment().Host(), command.Attr("expression"), font,
                                         script.Variables(), x, y, width, justification, anchorX, anchorY);
    }
    if (command.Has("depth")) {
        label->SetDepth(args.Int("depth", 0));
    }
    if (command.Has("opacity")) {
        label->SetProperty("opacity", args.Real("opacity", 1.0f));
    }
    script.AttachAsObject(args.Text("id"), label);
}

void AddCounter(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    std::string format = args.Text("template");
    // The template is taken as a key of the localized texts unless "lookup" is turned off; an
    // empty one is not looked up.
    if (!format.empty() && args.Flag("lookup", true)) {
        format = script.Environment().Host().Localize(format);
    }
    float x = args.Real("x", 0.0f);
    float y = args.Real("y", 0.0f);
    auto* counter = new NumericalTextWidget(script.Environment(), x, y, args.Int("integer", 0),
                                            JustificationOf(args.Text("justification")), args.Text("font"),
                                            format, args.Int("speed", 1), args.Int("delay", 1));
    ExpressionHost& host = script.Environment().Host();
    // A sound that is not named becomes -1 instead of being looked up under an empty name.
    counter->SetSounds(command.Has("up_sound") ? host.SoundId(args.Text("up_sound")) : -1,
                       command.Has("down_sound") ? host.SoundId(args.Text("down_sound")) : -1);
    if (command.Has("depth")) {
        counter->SetDepth(args.Int("depth", 0));
    }
    script.AttachAsObject(args.Text("id"), counter);
    script.AlignObject(command, counter, x, y);
}

// The frame images named by "textbox", from the images the script's host knows.
TextImageFrame ScriptTextFrame(AnimationWidget& script, const std::string& textbox) {
    ExpressionHost& host = script.Environment().Host();
    // A registered object that is not an Image comes back as null, the same as a name that is not
    // found.
    return FindTextImageFrame(textbox, [&host](const std::string& name) {
        return dynamic_cast<Image*>(host.FindImage(name));
    });
}

// Works in two ways: with a "to" target the text is painted into that object's picture and no
// widget is made; otherwise a new widget holds the text.
void AddTextImage(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    TextImageRequest request = ReadTextImageRequest(script, command);
    if (Widget* to = script.ResolveNamed(command, "to")) {
        Font* font = FontRegistry::Global().Find(args.Text("font"));
        TextImageFrame frame = ScriptTextFrame(script, request.textbox);
        auto* target = dynamic_cast<DynamicWidget*>(to);
        // The target must be a DynamicWidget for which OwnImage holds and whose image is an
        // ImageSurface. For anything else the command ends without drawing.
        if (!target || !target->OwnImage()) {
            return;
        }
        auto* picture = dynamic_cast<ImageSurface*>(target->GetImage());
        if (!picture) {
            return;
        }
        TextImageLayout layout = LayoutTextImage(request, font, frame);
        FPoint layer = script.CurrentLayer()->ScreenOrigin();
        FPoint object = target->ScreenOrigin();
        // Opacity is folded into the alpha: 200 at opacity 0.5 becomes 100. The clamp keeps
        // opacities below 0 or above 1 within the channel's range. This changes the local request
        // alone.
        request.color.alpha = std::clamp(static_cast<int>(request.color.alpha * request.opacity), 0, 255);
        Graphics g(picture);
        // Converts from the current layer's coordinates to the target picture's. With the layer at
        // 100, the object at 130 and x0 at 50, the text starts at 50 + 100 - 130 = 20 in the
        // picture.
        g.Translate(static_cast<float>(layout.x0) + layer.x - object.x,
                    static_cast<float>(layout.y0) + layer.y - object.y);
        DrawTextImage(g, request, layout, font, frame);
        // Batched drawing is flushed into the picture before the target is asked to repaint.
        g.FlushBatch();
        target->Invalidate();
        return;
    }
    std::unique_ptr<TextImageWidget> widget = MakeTextImage(script, command, request);
    // MakeTextImage may return null, in which case no object is attached.
    if (!widget) {
        return;
    }
    if (command.Has("depth")) {
        widget->SetDepth(args.Int("depth", 0));
    }
    if (command.Has("z")) {
        widget->SetProperty("z", args.Real("z", 0.0f));
    }
    // Ownership leaves the unique_ptr here, so the settings above are made while it still holds
    // the widget.
    script.AttachAsObject(args.Text("id"), widget.release());
}

// A draggable image object, with the limits it may be dragged in.
void AddDragObject(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    float x = static_cast<float>(args.Int("x", 0));
    float y = static_cast<float>(args.Int("y", 0));
    Image* image = script.ImageArgument(command, "image");
    float opacity = args.Real("opacity", 1.0f);
    std::string boundary = args.Text("boundary");
    // Any word but "inner" and "outer" means no boundary.
    DragWidget::Boundary mode = boundary == "inner"   ? DragWidget::Boundary::Inner
                                : boundary == "outer" ? DragWidget::Boundary::Outer
                                                      : DragWidget::Boundary::None;
    // Boundary values that are not given are passed as -1.
    auto* drag = new DragWidget(script.Environment(), x, y, image, opacity, mode, args.Int("boundary_x", -1),
                                args.Int("boundary_y", -1), args.Int("boundary_width", -1),
                                args.Int("boundary_height", -1));
    drag->SetDraggable(args.Flag("draggable", false), false);
    drag->SetDragThrough(args.Flag("drag_through", false));
    drag->SetMomentum(args.Flag("momentum", true));
    drag->SetFlingable(args.Flag("flingable", false));
    drag->SetCanDragPast(args.Flag("can_drag_past_boundary_x", false),
                         args.Flag("can_drag_past_boundary_y", false));
    // One dimension may be given alone: a 64 by 32 widget with width 100 becomes 100 by 32.
    if (command.Has("width") || command.Has("height")) {
        drag->Resize(args.Int("width", drag->Width()), args.Int("height", drag->Height()));
    }
    if (command.Has("animation")) {
        drag->PlayAfter(args.Text("animation"));
    }
    // Depth and z are set even when the command does not name them, with 0 as the default, unlike
    // in the other add commands here.
    drag->SetDepth(args.Int("depth", 0));
    drag->SetProperty("z", args.Real("z", 0.0f));
    script.AttachAsObject(args.Text("id"), drag);
    script.AlignObject(command, drag, x, y);
}

// Answers nullopt for an "add" that is not draggable, leaving it to other handlers. The two set
// commands count as handled even if their target is no DragWidget.
std::optional<ScriptStep> RunDragCommand(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    if (command.name == "add") {
        // The attribute must be present and also true, so draggable="false" does not make a drag
        // widget.
        if (!command.Has("draggable") || !args.Flag("draggable", false)) {
            return std::nullopt;
        }
        AddDragObject(script, command);
    } else if (auto* drag = dynamic_cast<DragWidget*>(script.ResolveTarget(command))) {
        if (command.name == "set-draggable") {
            drag->SetDraggable(args.Flag("enable", true), true);
        } else {
            drag->SetDragThrough(args.Flag("enable", true));
        }
    }
    return ScriptStep::GoOn;
}

} // namespace

// Gathers the attributes that layout and drawing need, so both ways of AddTextImage work from the
// same request. The font is not part of it; callers look that up from the command.
TextImageRequest ReadTextImageRequest(AnimationWidget& script, const AnimationCommand& command) {
    CommandArguments args(script, command);
    TextImageRequest request;
    request.text = script.PreparedText(command);
    // Kept apart from the width, because the default of 10000 could not be told from a width the
    // script gave.
    request.hasWidth = command.Has("width");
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
            // Maps 0 to 1 onto 0 to 255 with rounding: 0.5 gives 127.5 + 0.5 = 128. Values outside
            // are clamped, and a channel that is not given keeps the request's own default.
            channel = std::clamp(static_cast<int>(args.Real(attribute, 0.0f) * 255.0f + 0.5f), 0, 255);
        }
    };
    component("red", request.color.red);
    component("green", request.color.green);
    component("blue", request.color.blue);
    component("alpha", request.color.alpha);
    request.paddingBottom = args.Int("aPaddingBottom", 0);
    request.textDy = args.Int("aTextDY", 0);
    return request;
}

// The request should come from the same command, since the font is still read from the command
// here. The result can be null, which callers must check.
std::unique_ptr<TextImageWidget> MakeTextImage(AnimationWidget& script, const AnimationCommand& command,
                                               const TextImageRequest& request) {
    CommandArguments args(script, command);
    Font* font = FontRegistry::Global().Find(args.Text("font"));
    TextImageFrame frame = ScriptTextFrame(script, request.textbox);
    RenderDevice* device = script.Environment().Device();
    // RenderTextImage gets a function for making its picture, so the size can be settled there
    // while the device is chosen here.
    return RenderTextImage(request, font, frame,
                           [device](int width, int height) { return NewClearPicture(device, width, height); });
}

void AddControlCommands(CommandTable& table) {
    // "add" is registered here and again for RunDragCommand. Each handler answers nullopt for an
    // "add" it does not take.
    table.Add({"add", "add-button", "add-label", "config-button", "config-label"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  if (!RunControlCommand(script, command)) {
                      return std::nullopt;
                  }
                  return ScriptStep::GoOn;
              });
    table.Add({"add", "set-draggable", "set-drag-through"}, RunDragCommand);
    table.AddHooked({"set-bump"}); // the drag widget's own command
}

const CommandTable& StandardCommandTable() {
    // Built once, on the first call, and shared as a constant table afterwards; the built-in
    // commands are added before the control commands.
    static const CommandTable table = [] {
        CommandTable commands;
        AnimationWidget::AddBuiltInCommands(commands);
        AddControlCommands(commands);
        return commands;
    }();
    return table;
}

} // namespace zintra
