// The script commands that shape how an object draws: transform settings, blending, culling,
// tessellation, blinking, image and mask frames, masks, recursion and the render cache.
#include "expr/ExpressionHost.h"
#include "script/AnimationWidget.h"

#include <algorithm>

namespace zintra {

namespace {

// Only these exact lowercase words are matched; anything else, an empty word included, gives
// Forward, so a track always gets some direction.
FrameDirection DirectionByName(const std::string& word) {
    if (word == "back") {
        return FrameDirection::Back;
    }
    if (word == "both") {
        return FrameDirection::Both;
    }
    if (word == "random") {
        return FrameDirection::Random;
    }
    return FrameDirection::Forward;
}

// Scans the table for an exact match and returns the number paired with it, so "softlight" gives
// 4. A word outside the table gives 0, which is not the 10 that "none" gives.
int DrawModeByName(const std::string& word) {
    static const std::pair<std::string_view, int> kModes[] = {
        {"additive", 1}, {"multiply", 2}, {"overlay", 3}, {"softlight", 4}, {"subtractive", 5}, {"none", 10}};
    for (const auto& [name, mode] : kModes) {
        if (word == name) {
            return mode;
        }
    }
    return 0;
}

} // namespace

// Registers one handler for the whole family. It reports GoOn whatever the command did, so a
// missing target never holds the script up, and a handler added later under one of these names is
// not reached. A new command needs its name here as well as a branch in RunAppearanceCommand.
void AnimationWidget::AddAppearanceCommands(CommandTable& table) {
    table.Add({"rotation-axis", "set-center", "flip", "blend", "cull", "tesselate", "tile-texture", "flash",
               "cycle", "cycle-mask", "set-frame", "fade-to-frame", "set-mask-frame", "set-mask", "mask-rect",
               "recursive", "cache"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  script.RunAppearanceCommand(command);
                  return ScriptStep::GoOn;
              });
}

// Resolves the target once, then lets the name choose what to call on it. Where leaving an
// attribute out must not disturb the current value, the branch asks Has first instead of relying
// on a default.
void AnimationWidget::RunAppearanceCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    auto* object = dynamic_cast<DynamicWidget*>(ResolveTarget(command));
    // The cast gives null both for an unresolved target and for a widget that is not a
    // DynamicWidget; either way the command does nothing.
    if (!object) {
        return;
    }
    CommandArguments args(*this, command);

    if (name == "rotation-axis") {
        object->SetRotationAxis(args.Real("x", 0.0f), args.Real("y", 0.0f), args.Real("z", 0.0f));
    } else if (name == "set-center") {
        // A coordinate left out is passed as kKeepCenter instead of 0, so a set-center with only
        // x=5 does not hand over 0 for y and z.
        constexpr float kKeep = DynamicWidget::kKeepCenter;
        object->SetCenter(args.Real("x", kKeep), args.Real("y", kKeep), args.Real("z", kKeep));
    } else if (name == "flip") {
        object->Flip(args.Text("dir") == "vertical");
    } else if (name == "blend") {
        object->SetDrawMode(DrawModeByName(args.Text("mode")));
        object->Invalidate();
    } else if (name == "cull") {
        object->SetCull(args.Flag("enable", true));
        object->Invalidate();
    } else if (name == "tesselate") {
        object->SetTesselation(args.Int("cols", 1), args.Int("rows", 1));
        object->Invalidate();
    } else if (name == "tile-texture") {
        // Without an image the command is dropped, and the flag is not remembered for an image set
        // later.
        if (object->GetImage()) {
            object->SetTileTexture(args.Flag("enable", false));
            object->Invalidate();
        }
    } else if (name == "flash") {
        object->StartFlash(args.Int("interval", 0), args.Int("cycles", 0), args.Int("timer_init", -20));
    } else if (name == "cycle" || name == "cycle-mask") {
        bool mask = name == "cycle-mask";
        // The starting frame is set before the track is configured, and only when given, so a
        // cycle without it does not force frame 0.
        if (command.Has("frame")) {
            int frame = args.Int("frame", 0);
            if (mask) {
                object->SetMaskFrame(frame);
            } else {
                object->SetFrame(frame);
            }
        }
        std::vector<int> sequence;
        // Only the image track reads the list; a mask track gets an empty sequence even when the
        // attribute is present.
        if (!mask && command.Has("sequence")) {
            for (float item : RealListArgument(command, "sequence")) {
                sequence.push_back(TruncateToInt(item));
            }
        }
        object->ConfigureTrack(mask, DirectionByName(args.Text("dir")), args.Int("max", -1),
                               args.Real("rate", 0.0f), args.Int("cycles", 0), args.Int("min", 0),
                               mask ? 0.0f : args.Real("timer", 0.0f),
                               mask ? 0.0f : args.Real("crossfade", 0.0f), sequence);
    } else if (name == "set-frame") {
        object->SetFrame(args.Int("frame", 0));
    } else if (name == "fade-to-frame") {
        object->CrossfadeToFrame(args.Int("frame", 0), args.Real("time", 20.0f), CurveArgument(command));
    } else if (name == "set-mask-frame") {
        object->SetMaskFrame(args.Int("frame", 0));
    } else if (name == "set-mask") {
        // Stays null when no image is given, when the name finds nothing or when the result is not
        // an Image. The null is still passed to SetMaskImage, so set-mask without an image
        // replaces the earlier mask with none.
        Image* mask = nullptr;
        if (command.Has("image")) {
            Value image = Argument(command, "image", Value::String(""));
            ExtendedPropertyInterface* found = image.Type() == ValueType::Image
                                                   ? image.Object()
                                                   : environment_.Host().FindImage(image.ToString());
            mask = dynamic_cast<Image*>(found);
        }
        object->SetMaskImage(mask);
        object->Invalidate();
    } else if (name == "mask-rect") {
        object->SetMaskRect(args.Real("x", 0.0f), args.Real("y", 0.0f), args.Real("width", 0.0f),
                            args.Real("height", 0.0f), args.Flag("enable", true));
        object->Invalidate();
    } else if (name == "recursive") {
        // Each setting changes only when its attribute is present, so color="inherit" alone leaves
        // the transform and clipping recursion as they were.
        if (command.Has("transform")) {
            object->SetTransformRecursion(args.Flag("transform", false));
        }
        if (command.Has("clipping")) {
            object->SetClippingRecursion(args.Flag("clipping", false));
        }
        if (command.Has("color")) {
            std::string mode = args.Text("color");
            object->SetColorRecursion(mode == "inherit"      ? DynamicWidget::ColorRecursion::Inherit
                                      : mode == "postrender" ? DynamicWidget::ColorRecursion::PostRender
                                                             : DynamicWidget::ColorRecursion::None);
        }
        object->Invalidate();
    } else if (name == "cache") {
        object->SetCache(args.Flag("enable", true), args.Flag("immediate", false));
    }
}

} // namespace zintra
