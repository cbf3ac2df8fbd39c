// The script commands that move an object: property writes, tweens, hops, propellers, binders,
// circlers, shearers, oscillations and clamps. Times are update ticks.
#include "expr/ExpressionHost.h"
#include "motion/Binder.h"
#include "motion/Circler.h"
#include "motion/CurveParser.h"
#include "motion/OscillatingCurve.h"
#include "motion/Propeller.h"
#include "motion/Shearer.h"
#include "motion/Tweener.h"
#include "script/AnimationWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zintra {

namespace {

constexpr float kPi = 3.1415927f;

// The properties a command names ("property", a raw list) resolved on the object. Unknown names
// stay as null entries, which every controller skips.
struct PropertyList {
    // Entry i belongs to the i-th name of the attribute, so value lists can be matched by index.
    // Dropping an unknown name instead of storing null would shift the values of the properties
    // after it.
    std::vector<float*> floats;
    // FindFloat receives this by reference for each name, so the bits of the whole list gather
    // here. The commands hand them on to ApplyPropertyChange or to the controller they create.
    int changeBits = 0;
};

// The result has as many entries as the attribute has names. For three names of which the second
// is unknown, the entries are pointer, null, pointer, and the third value still reaches the third
// property.
PropertyList ResolveProperties(DynamicWidget& object, const AnimationCommand& command) {
    PropertyList list;
    for (const std::string& name : ExpressionContext::RawList(command.Attr("property"))) {
        list.floats.push_back(object.FindFloat(name, list.changeBits));
    }
    return list;
}

// Item i of a value list; a short list repeats its last item, an empty one gives the fallback.
float ListItem(const std::vector<float>& values, size_t i, float fallback = 0.0f) {
    // This test has to come first: size() is unsigned, so size() - 1 on an empty vector would wrap
    // round and let an index through that does not exist.
    if (values.empty()) {
        return fallback;
    }
    // With the values 5 and 7, item 0 gives 5, and items 1, 2 and 3 give 7.
    return values[std::min(i, values.size() - 1)];
}

// Two components of a vector given by an angle in degrees (counter-clockwise on the screen) and a
// length, for the x and y properties.
std::vector<float> AngleVector(float degrees, float length) {
    // The angle is negated because y grows downwards on the screen. With 90 degrees and length 10
    // the vector is about (0, -10), which points up.
    float radians = -degrees * kPi / 180.0f;
    // The order is fixed: the first component goes to the first property named and the second to
    // the second, so a command that uses an angle should list x before y.
    return {length * std::cos(radians), length * std::sin(radians)};
}

// Keeps the oscillations and clamps off the raw values while a command reads or writes them.
class RawValues {
public:
    // Whether offsets were in place is recorded before they are taken off, so the destructor
    // restores them just when this object removed them.
    explicit RawValues(DynamicWidget& object) : motion_(object.Motion()), offsets_(motion_.HasOffsets()) {
        if (offsets_) {
            motion_.RemoveOffsets();
        }
    }
    // The work is done in a destructor so that the offsets also come back on an early return or an
    // exception. What follows the end of the guard's scope runs with the offsets applied again.
    ~RawValues() {
        if (offsets_) {
            motion_.RestoreOffsets();
        }
    }
    // A copy would run the destructor a second time and restore the same offsets twice, so copying
    // is ruled out.
    RawValues(const RawValues&) = delete;
    RawValues& operator=(const RawValues&) = delete;

private:
    // This member must stay declared before offsets_. Members are initialised in declaration
    // order, and offsets_ is read through this reference.
    MotionRegistry& motion_;
    bool offsets_;
};

// The amount that moves a coordinate so that the "align" word puts the right or bottom edge, or
// the centre, where the coordinate was.
float AlignShift(const std::string& word, bool vertical, float width, float height) {
    // Callers subtract the result. For a width of 80, "right" gives 80 and "center" gives 40, so
    // an object asked to end at x 300 goes to 220 or 260.
    float size = vertical ? height : width;
    if (word == "center") {
        return size * 0.5f;
    }
    // The far-edge word depends on the axis: "bottom" has no effect on a horizontal coordinate,
    // nor "right" on a vertical one. Such words, like an empty one, fall through to a shift of 0.
    if (word == (vertical ? "bottom" : "right")) {
        return size;
    }
    return 0.0f;
}

// A parabola a*p^2 + b*p through (0, 0) and (1, 1) whose vertex lies near progress t of a hop
// whose apex is reached at relative height t. Nine passes each take the parabola through (0, 0),
// (s, t) and (1, 1) and move s halfway toward that parabola's vertex.
void HopParabola(float t, float& a, float& b) {
    // This is the first guess for the progress of the vertex. With t = 1.25 it is 1.25 / 1.5 =
    // 0.833; the first pass then finds a = -3 and b = 4 with the vertex at 0.667, and s moves to
    // 0.75.
    float s = t / (2.0f * t - 1.0f);
    for (int pass = 0; pass < 9; ++pass) {
        // For any usable s the two coefficients add up to 1, so the curve of each pass still ends
        // at height 1. An s of exactly 0 or 1 makes the divisor zero.
        a = (s - t) / (s * (1.0f - s));
        b = (t - s * s) / (s * (1.0f - s));
        s = (s - b / (2.0f * a)) * 0.5f;
    }
    // The loop changes s after computing a and b, so both are worked out once more to belong to
    // the final s.
    a = (s - t) / (s * (1.0f - s));
    b = (t - s * s) / (s * (1.0f - s));
    // With t exactly 1, s starts at 1 and both divisions are 0/0. The NaN runs through all the
    // passes and is caught here, before it can reach a tween.
    if (!std::isfinite(a) || !std::isfinite(b)) {
        a = 0.0f; // an apex between the ends has no such parabola: a straight move instead
        b = 1.0f;
    }
}

} // namespace

// Turns the "curve" attribute into an easing curve. The parser can ask for named parameters, and
// these are answered from the other attributes of the same command, evaluated when they are asked
// for.
std::unique_ptr<EasingCurve> AnimationWidget::CurveArgument(const AnimationCommand& command) {
    class Parameters : public CurveParameterSource {
    public:
        Parameters(AnimationWidget& animation, const AnimationCommand& command)
            : animation_(animation), command_(command) {}
        std::optional<Value> CurveParameter(std::string_view name) override {
            // An absent attribute gives nullopt, not a zero value, so the parser can tell a
            // parameter that was not written from one that evaluates to 0.
            if (!command_.Has(name)) {
                return std::nullopt;
            }
            return animation_.Evaluate(command_.Attr(name));
        }

    private:
        AnimationWidget& animation_;
        const AnimationCommand& command_;
    };
    // The source lives on this stack frame and holds references to the command and the widget, so
    // its pointer is valid only while the parse below runs.
    Parameters parameters(*this, command);
    return ParseCurveAttribute(command.Attr("curve"), &parameters, variables_, environment_.Host());
}

// Gives one float per list item, in order. An absent attribute gives an empty vector, which
// ListItem then reads as its fallback, so a command without its values works with zeros.
std::vector<float> AnimationWidget::RealListArgument(const AnimationCommand& command, std::string_view name) {
    std::vector<float> values;
    if (!command.Has(name)) {
        return values;
    }
    for (const Value& item : context_.EvaluateList(command.Attr(name))) {
        // Numbers keep their precision; anything else is read through its text.
        bool number = item.Type() == ValueType::Int || item.Type() == ValueType::Real;
        values.push_back(number ? item.ToReal() : static_cast<float>(LeadingReal(item.ToString())));
    }
    return values;
}

// Each name listed here needs a matching branch in RunMotionCommand, which compares the same
// strings. The handler returns GoOn whatever happened, so the script does not wait for a motion it
// starts.
void AnimationWidget::AddMotionCommands(CommandTable& table) {
    table.Add({"set", "change", "arc", "propel", "bind", "stop-controller", "oscillate", "stop-oscillation",
               "stop-oscillations", "clamp", "stop-clamp", "stop-clamps", "circle", "shear"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  script.RunMotionCommand(command);
                  return ScriptStep::GoOn;
              });
}

// Runs one command to its end. It resolves the target and its measures once, then the branches
// either write the properties directly or build a controller, oscillation or clamp that is handed
// over by unique_ptr.
void AnimationWidget::RunMotionCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    // The cast also turns a null target into null, so a command whose target is absent or is not a
    // DynamicWidget is ignored without an error.
    auto* object = dynamic_cast<DynamicWidget*>(ResolveTarget(command));
    if (!object) {
        return;
    }
    CommandArguments args(*this, command);
    float width = static_cast<float>(object->GetProperty("width").ToInt());
    float height = static_cast<float>(object->GetProperty("height").ToInt());
    int positionBits = 0;
    // These two pointers serve as identities as well: alignValues recognises a position property
    // by comparing addresses, while arc and circle drive the coordinates through them directly.
    float* xProperty = object->FindFloat("x", positionBits);
    float* yProperty = object->FindFloat("y", positionBits);
    MotionRegistry& motion = object->Motion();

    // "align" moves x and y values by the object's size; the list runs parallel to the properties.
    auto alignValues = [&](const PropertyList& properties, std::vector<float>& values) {
        if (!command.Has("align")) {
            return;
        }
        std::vector<Value> words = context_.EvaluateList(command.Attr("align"));
        // Unlike the value lists, a short list of words does not repeat its last one: properties
        // beyond it stay unshifted. The values vector must have an entry for each property, as it
        // does in both callers.
        for (size_t i = 0; i < properties.floats.size() && i < words.size(); ++i) {
            float* property = properties.floats[i];
            // The null test comes first so that an unknown property can never compare equal to a
            // coordinate pointer that is itself null.
            if (property && (property == xProperty || property == yProperty)) {
                values[i] -= AlignShift(words[i].ToString(), property == yProperty, width, height);
            }
        }
    };

    if (name == "set") {
        PropertyList properties = ResolveProperties(*object, command);
        // When both attributes are written, "value" wins and "offset" is not read.
        bool absolute = command.Has("value");
        std::vector<float> values = RealListArgument(command, absolute ? "value" : "offset");
        std::vector<float> items(properties.floats.size());
        for (size_t i = 0; i < items.size(); ++i) {
            items[i] = ListItem(values, i);
        }
        {
            // The guard has a block of its own so that the offsets are back before
            // ApplyPropertyChange is called below. Without it, an added offset would be based on a
            // value that contains the current oscillation.
            RawValues raw(*object);
            // Only an absolute value names a place that an edge can be put at. An offset is
            // relative to where the object already is, so it is left unshifted.
            if (absolute) {
                alignValues(properties, items);
            }
            for (size_t i = 0; i < items.size(); ++i) {
                if (float* property = properties.floats[i]) {
                    *property = absolute ? items[i] : *property + items[i];
                }
            }
        }
        object->ApplyPropertyChange(properties.changeBits);
    } else if (name == "change") {
        PropertyList properties = ResolveProperties(*object, command);
        size_t count = properties.floats.size();
        // With "start" the properties jump first, and the tween is then built from there. A start
        // of 10 with an offset of 5 therefore aims at 15, whatever the value was before.
        if (command.Has("start")) {
            std::vector<float> starts = RealListArgument(command, "start");
            {
                RawValues raw(*object);
                for (size_t i = 0; i < count; ++i) {
                    if (float* property = properties.floats[i]) {
                        *property = ListItem(starts, i);
                    }
                }
            }
            object->ApplyPropertyChange(properties.changeBits);
        }
        // This second guard lasts to the end of the branch: the base of a relative target is read,
        // and the Tweener is built and added, while the raw values are exposed.
        RawValues raw(*object);
        std::vector<float> targets(count);
        bool absolute = command.Has("end");
        std::vector<float> values = RealListArgument(command, absolute ? "end" : "offset");
        for (size_t i = 0; i < count; ++i) {
            float* property = properties.floats[i];
            // An unknown property counts as 0 here. Its target is never used, but the slot keeps
            // both vectors parallel to the list of names.
            targets[i] = absolute ? ListItem(values, i) : (property ? *property : 0.0f) + ListItem(values, i);
        }
        // Targets from "end" and from "offset" are both shifted here; the start values written
        // above are not.
        alignValues(properties, targets);
        std::vector<Tweener::Target> entries;
        for (size_t i = 0; i < count; ++i) {
            entries.push_back({properties.floats[i], targets[i]});
        }
        // The object takes ownership of the tween. Without "time" it lasts 50 ticks, and "timer"
        // lets it begin part of the way through.
        object->AddController(std::make_unique<Tweener>(
            object, args.Text("controller"), CurveArgument(command), properties.changeBits, entries,
            args.Real("time", 50.0f), args.Real("timer", 0.0f)));
    } else if (name == "arc") {
        int minDy = args.Int("min_dy", 0);
        int maxDy = args.Int("max_dy", 0);
        int time = args.Int("time", 0);
        // A hop needs a height and a duration. Since both default to 0, a command that leaves one
        // out does nothing.
        if (minDy == 0 || time <= 0) {
            return;
        }
        RawValues raw(*object);
        float x = *xProperty;
        // "x" replaces the current coordinate and "dx" is added to either. From x 100 with dx 50
        // and "right" on an object 80 wide, the target is 100 + 50 - 80 = 70.
        float targetX =
            args.Real("x", x) + args.Real("dx", 0.0f) - AlignShift(args.Text("align"), false, width, height);
        float targetY = args.Real("y", *yProperty) + args.Real("dy", 0.0f) -
                        AlignShift(args.Text("valign"), true, width, height);
        // Heights are compared as whole numbers, so 40.2 and 40.9 count as equal. The hop is
        // scaled by targetY - y further down, and a difference of zero would leave that division
        // without a meaning. The target was computed before the nudge and stays put.
        if (TruncateToInt(targetY) == TruncateToInt(*yProperty)) {
            *yProperty += maxDy < 0 ? 1.0f : -1.0f; // a hop needs two different heights
            object->ApplyPropertyChange(kChangePosition);
        }
        float y = *yProperty;
        float lo = std::min(y, targetY);
        float hi = std::max(y, targetY);
        // The apex clears the nearer extreme by at least min_dy and lies maxDy or more from the
        // other one. From y 100 to 80 with min_dy -30 and max_dy 0 it is min(100, 50) = 50. As
        // min_dy is not 0, the apex never falls between the two ends.
        float apex = minDy <= 0 ? std::min(hi + static_cast<float>(maxDy), lo + static_cast<float>(minDy))
                                : std::max(hi + static_cast<float>(minDy), lo + static_cast<float>(maxDy));
        float a = 0.0f;
        float b = 1.0f;
        // The apex is passed relative to the move, with 0 at the start and 1 at the target: an
        // apex of 50 on the way from 100 to 80 gives (50 - 100) / (80 - 100) = 2.5.
        HopParabola((apex - y) / (targetY - y), a, b);
        auto duration = static_cast<float>(time);
        // The hop is two tweens of equal duration, one for each axis, so both coordinates arrive
        // together. The parabola belongs to the y tween alone.
        object->AddController(std::make_unique<Tweener>(object, std::string(), nullptr, kChangePosition,
                                                        std::vector<Tweener::Target>{{xProperty, targetX}},
                                                        duration));
        object->AddController(std::make_unique<Tweener>(
            object, std::string(), std::make_unique<ParabolicCurve>(a, b, 0.0f), kChangePosition,
            std::vector<Tweener::Target>{{yProperty, targetY}}, duration));
    } else if (name == "propel") {
        PropertyList properties = ResolveProperties(*object, command);
        // The angle form uses just the first amplitude as its length and ignores "velocity".
        // Otherwise each property gets its own item from the velocity list.
        std::vector<float> velocities =
            command.Has("angle")
                ? AngleVector(args.Real("angle", 0.0f), ListItem(RealListArgument(command, "amplitude"), 0))
                : RealListArgument(command, "velocity");
        float rate = args.Real("curve_speed", 0.01f);
        float progress = args.Real("timer", 0.0f);
        RawValues raw(*object);
        // The presence of "end" chooses the controller: with it each property also carries a
        // terminal value, and "snap" is read; without it there is no value to arrive at.
        if (command.Has("end")) {
            std::vector<float> terminals = RealListArgument(command, "end");
            std::vector<TerminalPropeller::Target> entries;
            for (size_t i = 0; i < properties.floats.size(); ++i) {
                entries.push_back({properties.floats[i], ListItem(velocities, i), ListItem(terminals, i)});
            }
            object->AddController(std::make_unique<TerminalPropeller>(
                object, args.Text("controller"), CurveArgument(command), properties.changeBits, entries, rate,
                progress, args.Flag("snap", false)));
        } else {
            std::vector<Propeller::Target> entries;
            for (size_t i = 0; i < properties.floats.size(); ++i) {
                entries.push_back({properties.floats[i], ListItem(velocities, i)});
            }
            object->AddController(std::make_unique<Propeller>(object, args.Text("controller"),
                                                              CurveArgument(command), properties.changeBits,
                                                              entries, rate, progress));
        }
    } else if (name == "bind") {
        PropertyList properties = ResolveProperties(*object, command);
        // The formulas are kept as text and not evaluated here. The Binder receives them together
        // with the variables and the host they need.
        std::vector<std::string> formulas = ExpressionContext::RawList(command.Attr("value"));
        if (formulas.empty()) {
            return; // nothing to bind to
        }
        std::vector<Binder::Target> entries;
        for (size_t i = 0; i < properties.floats.size(); ++i) {
            // As with numbers, a short list repeats its last formula. The empty list was turned
            // away above, so size() - 1 is a valid index.
            entries.push_back({properties.floats[i], formulas[std::min(i, formulas.size() - 1)]});
        }
        object->AddController(std::make_unique<Binder>(object, args.Text("controller"), properties.changeBits,
                                                       entries, variables_, environment_.Host()));
    } else if (name == "stop-controller") {
        object->StopController(args.Text("controller"));
    } else if (name == "oscillate") {
        PropertyList properties = ResolveProperties(*object, command);
        std::vector<float> amplitudes =
            command.Has("angle")
                ? AngleVector(args.Real("angle", 0.0f), ListItem(RealListArgument(command, "amplitude"), 0))
                : RealListArgument(command, "amplitude");
        ExpressionHost& host = environment_.Host();
        auto randomPhase = [&host](int limit) {
            // Drawing from limit * 65536 whole numbers and dividing by 65536 gives a phase from 0
            // up to, but not including, the limit, in steps of 1/65536.
            return static_cast<double>(host.NextRandom() % (static_cast<unsigned>(limit) * 65536u)) / 65536.0;
        };
        double phase = 0.0;
        const std::string& start = command.Attr("start");
        bool timed = command.Has("timer");
        // An explicit timer outranks the "start" word. Without a timer, an absent or unknown word
        // leaves the phase at 0.
        if (timed) {
            phase = args.Real("timer", 0.0f);
        } else if (start == "top") {
            phase = 0.25;
        } else if (start == "bottom") {
            phase = 0.75;
        } else if (start == "random") {
            phase = randomPhase(100);
        }
        const std::string& waveName = command.Attr("curve");
        std::unique_ptr<OscillatingCurve> wave;
        if (waveName.empty()) {
            wave = std::make_unique<SineWave>();
        } else {
            wave = WaveByName(waveName, variables_, host);
        }
        // Noise replaces whatever phase "start" chose with a whole number from 0 to 99. A timer is
        // still respected, so a script can fix the starting point.
        if (waveName == "noise" && !timed) {
            phase = static_cast<double>(host.NextRandom() % 100u);
        }
        std::vector<Oscillation::Target> entries;
        for (size_t i = 0; i < properties.floats.size(); ++i) {
            entries.push_back({properties.floats[i], ListItem(amplitudes, i)});
        }
        motion.AddOscillation(std::make_unique<Oscillation>(object, args.Text("oscillation"), std::move(wave),
                                                            properties.changeBits, entries,
                                                            args.Real("rate", 200.0f), phase));
    } else if (name == "stop-oscillation") {
        motion.StopOscillation(args.Text("oscillation"), args.Flag("undo", true));
    } else if (name == "stop-oscillations") {
        motion.StopAllOscillations(args.Flag("undo", true));
    } else if (name == "clamp") {
        PropertyList properties = ResolveProperties(*object, command);
        std::vector<float> lows = RealListArgument(command, "min");
        std::vector<float> highs = RealListArgument(command, "max");
        std::vector<Clamp::Target> entries;
        for (size_t i = 0; i < properties.floats.size(); ++i) {
            // A side that is not given gets a bound so large that it does not bite: with only
            // min="0" the range is 0 to 1e20. An attribute that is present but gives an empty list
            // would mean 0 instead.
            entries.push_back({properties.floats[i], command.Has("min") ? ListItem(lows, i) : -1e20f,
                               command.Has("max") ? ListItem(highs, i) : 1e20f});
        }
        motion.AddClamp(std::make_unique<Clamp>(object, args.Text("clamp"), properties.changeBits, entries));
    } else if (name == "stop-clamp") {
        motion.StopClamp(args.Text("clamp"), args.Flag("undo", true));
    } else if (name == "stop-clamps") {
        motion.StopAllClamps(args.Flag("undo", true));
    } else if (name == "circle") {
        RawValues raw(*object);
        object->AddController(std::make_unique<Circler>(
            object, args.Text("controller"), CurveArgument(command), kChangePosition, xProperty, yProperty,
            args.Int("x", 0), args.Int("y", 0), args.Real("angle", 0.0f), args.Real("time", 0.0f)));
    } else if (name == "shear") {
        // Shear offsets are measured from the centre of the object, while "x_offset" counts from
        // its left edge. On a width of 100, an x_offset of 30 becomes -20, and "left" becomes -50.
        // The explicit number outranks the word, and with neither the offset stays at the centre.
        float offsetX = 0.0f;
        if (command.Has("x_offset")) {
            offsetX = args.Real("x_offset", 0.0f) - width / 2.0f;
        } else if (std::string align = args.Text("align"); align == "left" || align == "right") {
            offsetX = align == "left" ? -width / 2.0f : width / 2.0f;
        }
        float offsetY = 0.0f;
        if (command.Has("y_offset")) {
            offsetY = args.Real("y_offset", 0.0f) - height / 2.0f;
        } else if (std::string valign = args.Text("valign"); valign == "top" || valign == "bottom") {
            offsetY = valign == "top" ? -height / 2.0f : height / 2.0f;
        }
        int bits = 0;
        // Braced initialisers run from left to right, and each lookup adds to the same bits. They
        // are complete before the Shearer is given them below.
        Shearer::Properties shear{object->FindFloat("shear_x", bits), object->FindFloat("shear_y", bits),
                                  object->FindFloat("shear_x_offset", bits),
                                  object->FindFloat("shear_y_offset", bits)};
        RawValues raw(*object);
        // In this command "x" and "y" are amounts of shear, not positions. Leaving one out passes
        // the kKeepCurrent marker instead of 0.
        object->AddController(std::make_unique<Shearer>(
            object, args.Text("controller"), bits, shear, args.Real("x", Shearer::kKeepCurrent),
            args.Real("y", Shearer::kKeepCurrent), offsetX, offsetY, args.Real("speed", -1.0f),
            args.Real("accel", 0.0f), args.Real("decay", 1.0f)));
    }
}

} // namespace zintra
