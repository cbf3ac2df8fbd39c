// The script commands that create the objects a screen is made of and arrange them in the widget
// tree: images, drag widgets, rectangles, text bubbles, layers, stacking order, attaching, merging
// and random placement.
#include "animation/RectWidget.h"
#include "expr/ExpressionHost.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "script/AnimationWidget.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetFlags.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zintra {

namespace {

// -1 left/top, 0 centre, 1 right/bottom, as the "align" and "valign" words ask.
int AlignmentOf(const std::string& word, const char* far) {
    // The far word differs by axis, so the caller passes it in. An empty or unknown word ends up
    // as -1, the near edge, which needs no shift.
    if (word == "center") {
        return 0;
    }
    return word == far ? 1 : -1;
}

// A picture of one colour kept in memory.
std::unique_ptr<ImageSurface> SolidPicture(int width, int height, const Color& color) {
    auto picture = std::make_unique<ImageSurface>();
    // Clamping the sides to 0 keeps a negative size from turning into an enormous unsigned count.
    // The cast comes before the multiplication, so the product is computed in size_t and not in
    // int.
    std::vector<uint32_t> pixels(static_cast<size_t>(std::max(0, width)) * std::max(0, height),
                                 color.ToPackedPremultiplied());
    picture->SetPixels(false, pixels.data(), width, height);
    return picture;
}

} // namespace

// The attribute can evaluate to a widget itself or to the name of a variable that holds one.
// Anything else gives null, which callers must test for.
Widget* AnimationWidget::ResolveNamed(const AnimationCommand& command, std::string_view attribute) {
    if (!command.Has(attribute)) {
        return nullptr;
    }
    Value value = context_.Evaluate(command.Attr(attribute));
    if (value.Type() != ValueType::Widget) {
        auto it = variables_.find(value.ToString());
        // find is used instead of operator[] so that asking for an unknown name does not create an
        // empty variable. The lookup goes one step only: a variable holding another name is not
        // followed.
        if (it == variables_.end() || it->second.Type() != ValueType::Widget) {
            return nullptr;
        }
        value = it->second;
    }
    return dynamic_cast<Widget*>(value.Object());
}

// Accepts either an image value or a name that the host looks up. An absent attribute gives null,
// and so does an object that turns out not to be an Image.
Image* AnimationWidget::ImageArgument(const AnimationCommand& command, std::string_view attribute) {
    if (!command.Has(attribute)) {
        return nullptr;
    }
    Value image = Argument(command, attribute, Value::String(""));
    ExtendedPropertyInterface* found =
        image.Type() == ValueType::Image ? image.Object() : environment_.Host().FindImage(image.ToString());
    return dynamic_cast<Image*>(found);
}

// Localization comes before the player's name is filled in, so a translated string may contain the
// placeholder anywhere.
std::string AnimationWidget::PreparedText(const AnimationCommand& command) {
    std::string text = Argument(command, "text", Value::String("")).ToString();
    // An empty text is never looked up, and lookup="false" keeps a text exactly as it was written.
    if (!text.empty() && Argument(command, "lookup", Value::Bool(true)).ToBool()) {
        text = environment_.Host().Localize(text);
    }
    const std::string player = environment_.PlayerName();
    for (size_t at = text.find("[player]"); at != std::string::npos; at = text.find("[player]", at)) {
        // The 8 is the length of the placeholder and must change with it.
        text.replace(at, 8, player);
        // The search resumes behind the inserted name. Were the name itself to contain the
        // placeholder, starting again at the same place would never end.
        at += player.size();
    }
    return text;
}

// The shift depends on the object's size, so the picture or the size must be set before this is
// called. For x 100 and a width of 40, "center" moves the object to 80 and "right" to 60.
void AnimationWidget::AlignObject(const AnimationCommand& command, Widget* object, float x, float y) {
    int align = AlignmentOf(Argument(command, "align", Value::String("")).ToString(), "right");
    int valign = AlignmentOf(Argument(command, "valign", Value::String("")).ToString(), "bottom");
    if (command.Has("align") && align >= 0) {
        x -= static_cast<float>(object->Width()) * (align == 1 ? 1.0f : 0.5f);
    }
    if (command.Has("valign") && valign >= 0) {
        y -= static_cast<float>(object->Height()) * (valign == 1 ? 1.0f : 0.5f);
    }
    object->Move(x, y);
}

void AnimationWidget::AddObjectCommands(CommandTable& table) {
    table.Add({"add", "add-rect", "push-layer", "pop-layer", "put-in-front", "put-behind", "analyze"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  // A false result becomes nullopt, which marks the command as not handled here.
                  // This is how "add" leaves draggable objects, texts and counters to other
                  // handlers.
                  if (!script.RunObjectCommand(command)) {
                      return std::nullopt;
                  }
                  return ScriptStep::GoOn;
              });
    // Commands on the object named by "id"; without one they do nothing.
    table.Add({"attach",
               "resize",
               "replace",
               "child-image",
               "set-layer",
               "bring-to-front",
               "bring-to-back",
               "set-depth",
               "remove",
               "remove-children",
               "when-done",
               "show",
               "hide",
               "enable",
               "disable",
               "update",
               "allow-mouse",
               "batch",
               "batch-by-depth",
               "crossfade",
               "mouse-visible",
               "check-pixels",
               "use-hand-cursor",
               "merge",
               "get-point",
               "pick"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  // The result is not looked at, because RunTargetCommand returns true even when
                  // it finds no object or no matching kind of object.
                  script.RunTargetCommand(command);
                  return ScriptStep::GoOn;
              });
}

// Returns whether the command was taken. For "add" the attributes decide, and their order matters:
// draggable, then image, then textends, then video.
bool AnimationWidget::RunObjectCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    CommandArguments args(*this, command);
    auto idName = [&] { return Argument(command, "id", Value::String("")).ToString(); };

    if (name == "add") {
        if (command.Has("draggable") && args.Flag("draggable", false)) {
            return false; // a draggable object: the controls' command
        }
        // Since a true "draggable" has already returned, its presence here means false. Such a
        // command makes an ordinary object even if no image is named.
        if (command.Has("image") || command.Has("draggable")) {
            AddImageObject(command);
        } else if (command.Has("textends")) {
            AddTextBubble(command);
        } else if (command.Has("video")) {
            // No video playback: an empty object of the asked size stands in its place.
            auto* object = new DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
            object->Resize(args.Int("width", 0), args.Int("height", 0));
            object->SetDepth(args.Int("depth", 0));
            AttachAsObject(idName(), object);
            AlignObject(command, object, args.Real("x", 0.0f), args.Real("y", 0.0f));
        } else {
            return false; // text and counters: the text widgets' commands
        }
        return true;
    }
    if (name == "add-rect") {
        Color fill = Color::FromFloats(args.Real("red", 0.0f), args.Real("green", 0.0f),
                                       args.Real("blue", 0.0f), 1.0f);
        // Alpha is rounded and then clamped: 0.5 becomes 128, and 1.7 becomes 255. The colour is
        // marked as not premultiplied because its channels were given without regard to alpha.
        fill.alpha = std::clamp(static_cast<int>(args.Real("alpha", 1.0f) * 255.0f + 0.5f), 0, 255);
        fill.premultiplied = false;
        auto* rect = new RectWidget(0.0f, 0.0f, args.Int("width", 0), args.Int("height", 0), fill);
        if (command.Has("opacity")) {
            rect->SetProperty("opacity", args.Real("opacity", 1.0f));
        }
        if (command.Has("depth")) {
            rect->SetDepth(args.Int("depth", 0));
        }
        AttachAsObject(idName(), rect);
        AlignObject(command, rect, args.Real("x", 0.0f), args.Real("y", 0.0f));
        return true;
    }
    if (name == "push-layer") {
        // "set-layer" overwrites the current layer without saving it. A script that wants to
        // return to it pushes first and pops afterwards.
        layerStack_.push_back(layer_);
        return true;
    }
    if (name == "pop-layer") {
        // A pop without a matching push leaves the current layer as it is.
        if (!layerStack_.empty()) {
            layer_ = layerStack_.back();
            layerStack_.pop_back();
        }
        return true;
    }
    if (name == "put-in-front" || name == "put-behind") {
        Widget* first = ResolveNamed(command, "id1");
        Widget* second = ResolveNamed(command, "id2");
        // Stacking order exists only among the children of one container, so both objects must sit
        // directly in the current layer. A request that names the same object twice is ignored.
        if (first && second && first != second && layer_->HasChild(first) && layer_->HasChild(second)) {
            if (name == "put-in-front") {
                layer_->PutInFrontOf(first, second);
            } else {
                layer_->PutBehind(first, second);
            }
        }
        return true;
    }
    if (name == "analyze") {
        AnalyzeText(command);
        return true;
    }

    return false;
}

// Runs a command on an object that already exists. Names that need a DynamicWidget test for it in
// their condition, so on a plain widget they match no branch and nothing happens.
bool AnimationWidget::RunTargetCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    CommandArguments args(*this, command);
    auto idName = [&] { return Argument(command, "id", Value::String("")).ToString(); };
    Widget* object = ResolveTarget(command);
    if (!object) {
        return true;
    }
    auto* dynamic = dynamic_cast<DynamicWidget*>(object);
    if (name == "attach") {
        Widget* to = ResolveNamed(command, "to");
        // Attaching an object to itself or to something inside it would close a loop in the widget
        // tree.
        if (!to || to == object || object->Contains(to)) {
            return true;
        }
        // Both origins are read while the object still has its parent, because the removal below
        // ends that link.
        FPoint from = object->Parent()->ScreenOrigin();
        FPoint into = to->ScreenOrigin();
        object->RemoveFromParentKeeping();
        // The position is converted so that the object stays where it is on the screen. With x 5
        // under an origin of 100 and a new origin of 30, x becomes 75, and both add up to 105.
        object->Move(object->X() + from.x - into.x, object->Y() + from.y - into.y);
        WidgetContainer* layer = layer_;
        // AttachAsObject works on the current layer, so the new parent takes that place for one
        // call. It is put back at once so that later commands keep adding to the script's own
        // layer.
        layer_ = to;
        AttachAsObject(idName(), object);
        layer_ = layer;
    } else if (name == "resize") {
        // A side that is not given keeps its present length.
        object->Resize(args.Int("width", object->Width()), args.Int("height", object->Height()));
        object->Invalidate();
    } else if (name == "replace" && dynamic) {
        // An image that can be found wins. Otherwise a picture of one colour is made, provided
        // both width and height are given; with only one of them the object is left unchanged.
        if (Image* image = ImageArgument(command, "image")) {
            dynamic->SetImage(image);
        } else if (command.Has("width") && command.Has("height")) {
            Color fill = Color::FromFloats(args.Real("red", 0.0f), args.Real("green", 0.0f),
                                           args.Real("blue", 0.0f), 1.0f);
            fill.alpha = std::clamp(static_cast<int>(args.Real("alpha", 1.0f) * 255.0f + 0.5f), 0, 255);
            fill.premultiplied = false;
            dynamic->AdoptImage(SolidPicture(args.Int("width", 0), args.Int("height", 0), fill));
        }
    } else if (name == "child-image" && dynamic) {
        if (Image* image = ImageArgument(command, "image")) {
            // Setting the image is skipped when the object already shows it. Without an image
            // attribute the object keeps its picture, and only OwnImage below takes effect.
            if (image != dynamic->GetImage()) {
                dynamic->SetImage(image);
            }
        }
        dynamic->OwnImage();
    } else if (name == "set-layer") {
        layer_ = object;
    } else if (name == "bring-to-front" || name == "bring-to-back") {
        if (WidgetContainer* parent = object->Parent()) {
            if (name == "bring-to-front") {
                parent->PutInFront(object);
            } else {
                parent->PutAtBack(object);
            }
        }
    } else if (name == "set-depth") {
        object->SetDepth(args.Int("depth", object->Depth()));
    } else if (name == "remove") {
        object->RemoveFromParent();
    } else if (name == "remove-children") {
        // The list is copied because each removal changes the parent's own list, which would upset
        // a loop running over it.
        std::vector<Widget*> children(object->Children().begin(), object->Children().end());
        for (Widget* child : children) {
            child->RemoveFromParent();
        }
    } else if (name == "when-done" && dynamic) {
        WhenDoneCommand(command, *dynamic);
    } else if (name == "show" || name == "hide") {
        object->SetVisible(name == "show");
    } else if (name == "enable" || name == "disable") {
        object->SetDisabled(name == "disable");
    } else if (name == "update" || name == "allow-mouse" || name == "batch" || name == "batch-by-depth" ||
               name == "crossfade") {
        int bit = name == "update"           ? kWidgetFlagUpdate
                  : name == "allow-mouse"    ? kWidgetFlagMouse
                  : name == "batch"          ? kWidgetFlagBatched
                  : name == "batch-by-depth" ? kWidgetFlagDepthOffset
                                             : kWidgetFlagLayered;
        // Two masks are edited separately: "enable" sets or clears the bit among the flags to add,
        // "disable" among those to remove. So enable="false" only withdraws an earlier addition,
        // while disable="true" asks for the flag to be taken away. An absent attribute leaves its
        // mask alone.
        int add = object->FlagsToAdd();
        int remove = object->FlagsToRemove();
        if (command.Has("enable")) {
            add = args.Flag("enable", false) ? add | bit : add & ~bit;
        }
        if (command.Has("disable")) {
            remove = args.Flag("disable", false) ? remove | bit : remove & ~bit;
        }
        object->SetFlagModifiers(add, remove);
        object->Invalidate();
    } else if (name == "mouse-visible") {
        object->SetMouseVisible(args.Flag("enable", true));
    } else if (name == "check-pixels" && dynamic) {
        dynamic->SetCheckPixels(args.Flag("enable", true));
    } else if (name == "use-hand-cursor") {
        object->SetHandCursor(args.Flag("enable", true));
    } else if (name == "merge" && dynamic) {
        MergeCommand(command, *dynamic);
    } else if ((name == "get-point" || name == "pick") && dynamic) {
        PointCommand(command, *dynamic);
    }
    return true;
}

// Creates an object with a picture, or a nested animation if one is named, and places it in the
// current layer.
void AnimationWidget::AddImageObject(const AnimationCommand& command) {
    CommandArguments args(*this, command);
    float x = static_cast<float>(args.Int("x", 0));
    float y = static_cast<float>(args.Int("y", 0));
    Image* image = ImageArgument(command, "image");
    float opacity = args.Real("opacity", 1.0f);
    DynamicWidget* object = nullptr;
    if (command.Has("animation")) {
        auto* animation = new AnimationWidget(
            environment_, Argument(command, "animation", Value::String("")).ToString(), x, y, false);
        animation->SetImage(image);
        // This constructor is not given an opacity, unlike that of the plain object, so it is set
        // as a property.
        animation->SetProperty("opacity", opacity);
        object = animation;
    } else {
        object = new DynamicWidget(x, y, image, opacity);
    }
    object->SetDepth(args.Int("depth", 0));
    object->SetProperty("z", args.Real("z", 0.0f));
    AttachAsObject(Argument(command, "id", Value::String("")).ToString(), object);
    // Alignment comes last because it reads the size of the finished object.
    AlignObject(command, object, x, y);
}

void AnimationWidget::WhenDoneCommand(const AnimationCommand& command, DynamicWidget& object) {
    DynamicWidget::WhenDoneActions& actions = object.WhenDone();
    // The state is read before the requested actions are changed, and it decides below whether
    // they wait or run now.
    bool changing = object.IsChanging();
    auto apply = [&](const char* attribute, bool& pending) {
        // Only attributes that are written change anything. An action requested earlier stays
        // pending until a later command sets it to false or it is fired.
        if (command.Has(attribute)) {
            pending = Argument(command, attribute, Value::Bool(false)).ToBool();
        }
    };
    apply("hide", actions.hide);
    apply("stop_crossfading", actions.stopCrossfading);
    apply("stop_recursion", actions.stopRecursion);
    apply("remove", actions.remove);
    if (!changing) {
        // Nothing to wait for: what was asked happens now.
        object.FireWhenDoneActions();
    }
}

// Both commands look for random points that belong to the object's shape. "get-point" stores one
// in variables, and "pick" starts an animation at each point it finds.
void AnimationWidget::PointCommand(const AnimationCommand& command, DynamicWidget& object) {
    ExpressionHost& host = environment_.Host();
    int tries = Argument(command, "tries", Value::Int(100)).ToInt();
    auto findPoint = [&](int& px, int& py) {
        // An empty object has no points, and its size would be the divisor of a modulo below.
        if (object.Width() <= 0 || object.Height() <= 0) {
            return false;
        }
        for (int attempt = 0; attempt < tries; ++attempt) {
            px = static_cast<int>(host.NextRandom() % static_cast<uint32_t>(object.Width()));
            py = static_cast<int>(host.NextRandom() % static_cast<uint32_t>(object.Height()));
            // Points are drawn evenly over the rectangle and rejected until one hits. An object
            // that fills little of its rectangle needs more tries, and with "tries" at 0 or below
            // the search fails at once.
            if (object.HitsPrecisely(static_cast<float>(px), static_cast<float>(py))) {
                return true;
            }
        }
        return false;
    };
    if (command.name == "get-point") {
        int px = 0;
        int py = 0;
        bool found = findPoint(px, py);
        // The coordinates are relative to the object itself, and the attributes hold the names of
        // the variables to write. After a failed search x and y keep their old values, so a script
        // should test "found" before using them.
        if (found) {
            if (command.Has("x")) {
                variables_[command.Attr("x")] = Value::Int(px);
            }
            if (command.Has("y")) {
                variables_[command.Attr("y")] = Value::Int(py);
            }
        }
        if (command.Has("found")) {
            variables_[command.Attr("found")] = Value::Bool(found);
        }
        return;
    }
    WidgetContainer* target = ResolveNamed(command, "target");
    if (!target) {
        // Without a usable target the animations become children of the object itself. Both
        // origins are then the same and cancel out in the positions below.
        target = &object;
    }
    std::string animation = Argument(command, "animation", Value::String("")).ToString();
    int points = Argument(command, "points", Value::Int(1)).ToInt();
    FPoint from = object.ScreenOrigin();
    FPoint into = target->ScreenOrigin();
    for (int i = 0; i < points; ++i) {
        int px = 0;
        int py = 0;
        // A point that cannot be found is skipped, so fewer animations than "points" may appear.
        if (findPoint(px, py)) {
            auto* spark =
                new AnimationWidget(environment_, animation, static_cast<float>(px) + from.x - into.x,
                                    static_cast<float>(py) + from.y - into.y, true);
            target->AttachChild(spark);
        }
    }
}

// Paints the object, as it stands on the screen, into the picture of the "with" object. By default
// it then removes the object, so that one widget is left showing both.
void AnimationWidget::MergeCommand(const AnimationCommand& command, DynamicWidget& object) {
    auto* destination = dynamic_cast<DynamicWidget*>(ResolveNamed(command, "with"));
    RenderDevice* device = environment_.Device();
    if (!destination || destination == &object || !device) {
        return;
    }
    FPoint at = object.ScreenOrigin();
    FPoint base = destination->ScreenOrigin();
    // From here on the object's position is expressed in the destination's own coordinates, which
    // are also the pixel coordinates of its picture.
    float dx = at.x - base.x;
    float dy = at.y - base.y;
    if (Argument(command, "expand", Value::Bool(false)).ToBool()) {
        // The new area is the smallest rectangle around both. For a destination of 100 by 50 and
        // an object of 40 by 40 at (-10, 30), left is -10, top 0, right 100 and bottom 70, which
        // makes 110 by 70.
        float left = std::min(0.0f, dx);
        float top = std::min(0.0f, dy);
        float right =
            std::max(static_cast<float>(destination->Width()), dx + static_cast<float>(object.Width()));
        float bottom =
            std::max(static_cast<float>(destination->Height()), dy + static_cast<float>(object.Height()));
        int width = static_cast<int>(std::ceil(right - left));
        int height = static_cast<int>(std::ceil(bottom - top));
        // An object that lies wholly inside the destination needs no larger picture, so the
        // existing one is kept.
        if (width > destination->Width() || height > destination->Height()) {
            std::unique_ptr<ImageSurface> grown = NewClearPicture(device, width, height);
            if (Image* old = destination->GetImage()) {
                // The old content starts where the old corner now lies, at (10, 0) in the example.
                // ResolveFrame may adjust x, y and the source rectangle, so it has to run before
                // they are used to draw.
                float x = -left;
                float y = -top;
                std::optional<FRect> source;
                if (ImageSurface* surface = old->ResolveFrame(destination->Frame(), x, y, source, nullptr)) {
                    Graphics g(grown.get());
                    g.DrawImage(surface, x, y, *source);
                }
            }
            // The old picture has been drawn by now. Adopting the new one any earlier would
            // replace the image that the copy above reads from.
            destination->AdoptImage(std::move(grown));
            // When the area grows to the left or upwards, the widget moves by the same amount, and
            // its children move the opposite way, so that nothing shifts on the screen.
            destination->Move(destination->X() + left, destination->Y() + top);
            for (Widget* child : destination->Children()) {
                child->Move(child->X() - left, child->Y() - top);
            }
            // The offset must follow the new corner: in the example dx goes from -10 to 0 and dy
            // stays 30.
            dx -= left;
            dy -= top;
        }
    }
    // The painting below changes the pixels of the destination's picture. If OwnImage fails, the
    // command stops before anything is painted and the object is not removed.
    if (!destination->OwnImage()) {
        return;
    }
    if (auto* picture = dynamic_cast<ImageSurface*>(destination->GetImage())) {
        Graphics g(picture);
        // The translation puts the drawing at the object's place within the destination's picture.
        g.Translate(dx, dy);
        FlagPair flags;
        object.PaintTree(flags, g);
    }
    destination->Invalidate();
    // The removal has to follow the painting, since PaintTree needs the object whole.
    if (Argument(command, "remove", Value::Bool(true)).ToBool()) {
        object.RemoveFromParent();
    }
}

// Measures a text as it would be shown, after localization and with the player's name, and writes
// the results into variables. Nothing is drawn.
void AnimationWidget::AnalyzeText(const AnimationCommand& command) {
    Font* font = FontRegistry::Global().Find(Argument(command, "font", Value::String("")).ToString());
    // With an unknown font the variables keep their earlier values.
    if (!font) {
        return;
    }
    std::string text = PreparedText(command);
    int maxWidth = Argument(command, "maxWidth", Value::Int(10000)).ToInt();
    // There is no surface behind this Graphics; it is used for measuring only.
    Graphics measure(nullptr);
    measure.SetFont(font);
    int widest = 0;
    int height = measure.GetWordWrappedHeight(maxWidth, text, -1, &widest);
    // In this command "width" and "height" are not sizes but the names of variables that receive
    // the results. One that is not written is left out.
    if (command.Has("width")) {
        variables_[command.Attr("width")] = Value::Int(widest);
    }
    if (command.Has("height")) {
        variables_[command.Attr("height")] = Value::Int(height);
    }
    if (command.Has("ascent")) {
        variables_[command.Attr("ascent")] = Value::Real(font->Ascent());
    }
}

// Builds a speech bubble from two end pictures and a stretched centre, finds a width at which the
// text fits the fixed height, and draws it all into a new object or into the picture of an
// existing one.
void AnimationWidget::AddTextBubble(const AnimationCommand& command) {
    CommandArguments args(*this, command);
    std::string ends = Argument(command, "textends", Value::String("")).ToString();
    ExpressionHost& host = environment_.Host();
    // The pictures share one base name: "balloon" leads to balloon_left, balloon_center and
    // balloon_right. The ends are optional and count as zero wide; without the centre or the font
    // no bubble appears.
    auto* leftImage = dynamic_cast<Image*>(host.FindImage(ends + "_left"));
    auto* centreImage = dynamic_cast<Image*>(host.FindImage(ends + "_center"));
    auto* rightImage = dynamic_cast<Image*>(host.FindImage(ends + "_right"));
    Font* font = FontRegistry::Global().Find(Argument(command, "font", Value::String("")).ToString());
    if (!centreImage || !font) {
        return;
    }
    std::string text = PreparedText(command);
    std::string justify = Argument(command, "justification", Value::String("")).ToString();
    int justification = justify == "center" ? 0 : justify == "right" ? 1 : -1;
    int boxHeight = centreImage->CellHeight();
    int marginTop = args.Int("margin_top", 0);
    int marginBottom = args.Int("margin_bottom", 0);
    // The height of the bubble is that of the centre picture and never grows. What remains between
    // the margins is the room for text, and only the width can adapt.
    int textRoom = boxHeight - marginTop - marginBottom;
    int minWidth = args.Int("min_width", 0);
    // The search begins with a text area about as wide as it is high, or wider if a minimum width
    // asks for it.
    int wrap = std::max(minWidth, textRoom);
    Graphics measure(nullptr);
    measure.SetFont(font);
    int textWidth = 0;
    int textHeight = measure.GetWordWrappedHeight(wrap, text, -1, &textWidth);
    // Wider until the wrapped text fits the bubble's height (a single word that never fits stops
    // growing once the text is one line).
    while (textHeight > textRoom && wrap < 10000) {
        // Each pass measures again and updates the text's width as well. The cap on wrap in the
        // loop condition ends the search for a text whose height never comes down to the room
        // available.
        wrap += 10;
        textHeight = measure.GetWordWrappedHeight(wrap, text, -1, &textWidth);
    }
    int leftWidth = leftImage ? leftImage->CellWidth() : 0;
    int rightWidth = rightImage ? rightImage->CellWidth() : 0;
    // By default the text begins and ends where the end pictures do. An explicit margin lets it
    // reach over them.
    int leftMargin = command.Has("margin_left") ? args.Int("margin_left", 0) : leftWidth;
    int rightMargin = command.Has("margin_right") ? args.Int("margin_right", 0) : rightWidth;
    if (textWidth < minWidth) {
        leftMargin += (minWidth - textWidth) / 2;
        textWidth = minWidth;
    }
    int bubbleWidth = leftMargin + rightMargin + textWidth;
    std::string align = Argument(command, "align", Value::String("")).ToString();
    std::string valign = Argument(command, "valign", Value::String("")).ToString();
    int a = align == "center" ? 0 : align == "right" ? 1 : -1;
    int v = valign == "center" ? 0 : valign == "bottom" ? 1 : -1;
    // The factor a + 1 is 0, 1 or 2, so the shift is nothing, half the width or all of it. The
    // division is done in integers: a bubble 75 wide moves left by 37 when centred.
    float x = static_cast<float>(args.Int("x", 0) - ((a + 1) * bubbleWidth) / 2);
    float y = static_cast<float>(args.Int("y", 0) - ((v + 1) * boxHeight) / 2);

    // Text is opaque black unless a channel is given, and each channel can be set without the
    // others.
    Color textColor(0, 0, 0, 255);
    auto component = [&](const char* attribute, int& channel) {
        if (command.Has(attribute)) {
            channel = std::clamp(
                static_cast<int>(Argument(command, attribute, Value::Real(0.0f)).ToReal() * 255.0f + 0.5f), 0,
                255);
        }
    };
    component("red", textColor.red);
    component("green", textColor.green);
    component("blue", textColor.blue);
    component("alpha", textColor.alpha);

    // The outer values are captured by reference, so a change to textColor made after this point
    // but before the call still takes effect.
    auto drawBubble = [&](Graphics& g, float ox, float oy) {
        g.Translate(ox, oy);
        auto draw = [&](Image* image, float px, float py, float width) {
            float sx = 0.0f;
            float sy = 0.0f;
            std::optional<FRect> source;
            ImageSurface* surface = image ? image->ResolveFrame(0, sx, sy, source, nullptr) : nullptr;
            if (!surface) {
                return;
            }
            // The sign of the width picks the way of drawing: negative keeps the picture's natural
            // size, positive stretches it to that width and the full height, and zero draws
            // nothing.
            if (width < 0.0f) {
                g.DrawImage(surface, px + sx, py + sy, *source);
            } else if (width > 0.0f) {
                g.DrawImageScaled(surface, FRect{px, py, width, static_cast<float>(boxHeight)}, *source);
            }
        };
        draw(leftImage, 0.0f, 0.0f, -1.0f);
        draw(centreImage, static_cast<float>(leftWidth), 0.0f,
             static_cast<float>(bubbleWidth - leftWidth - rightWidth));
        draw(rightImage, static_cast<float>(bubbleWidth - rightWidth), 0.0f, -1.0f);
        g.SetFont(font);
        g.SetColor(textColor);
        // The text is centred between the two margins. With a height of 60, margins of 10 and 4
        // and a text 30 high, top is (60 + 10 - 4 - 30) / 2 = 18, which leaves 8 on either side.
        float top = static_cast<float>(boxHeight + marginTop - marginBottom - textHeight) / 2.0f;
        g.WriteWordWrapped(static_cast<float>(leftMargin), top, textWidth, text, -1, justification);
        g.FlushBatch();
    };

    RenderDevice* device = environment_.Device();
    if (Widget* to = ResolveNamed(command, "to")) {
        auto* target = dynamic_cast<DynamicWidget*>(to);
        // With "to" the bubble becomes part of another object's pixels and no widget is created,
        // so "id", "depth" and "z" are not used on this path.
        if (!target || !target->OwnImage()) {
            return;
        }
        if (auto* picture = dynamic_cast<ImageSurface*>(target->GetImage())) {
            FPoint mine = ScreenOrigin();
            FPoint theirs = target->ScreenOrigin();
            // No widget exists here to carry an opacity, so it is worked into the alpha of the
            // text colour. This must precede the drawing.
            textColor.alpha = std::clamp(
                static_cast<int>(textColor.alpha * Argument(command, "opacity", Value::Real(1.0f)).ToReal()),
                0, 255);
            Graphics g(picture);
            // x and y are relative to this widget, while the picture uses the target's
            // coordinates; the difference of the two origins converts them.
            drawBubble(g, x + mine.x - theirs.x, y + mine.y - theirs.y);
            target->Invalidate();
        }
        return;
    }
    std::unique_ptr<ImageSurface> picture = NewClearPicture(device, bubbleWidth, boxHeight);
    // Without a device nothing is drawn, but the object is still created and attached, so that
    // later commands can find it by its id.
    if (device) {
        Graphics g(picture.get());
        drawBubble(g, 0.0f, 0.0f);
    }
    // The position already contains the alignment, so AlignObject is not called for a bubble; it
    // would apply the shift a second time.
    auto* bubble = new DynamicWidget(x, y, nullptr, Argument(command, "opacity", Value::Real(1.0f)).ToReal());
    bubble->AdoptImage(std::move(picture));
    bubble->SetDepth(args.Int("depth", 0));
    bubble->SetProperty("z", Argument(command, "z", Value::Real(0.0f)).ToReal());
    AttachAsObject(Argument(command, "id", Value::String("")).ToString(), bubble);
}

} // namespace zintra
