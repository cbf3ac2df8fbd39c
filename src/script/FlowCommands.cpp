// The flow and variable commands of the script interpreter.
#include "expr/ExpressionHost.h"
#include "script/AnimationWidget.h"
#include "script/OverlayAnimation.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace zintra {

// A command that is unknown, only hooked or taken by no handler counts as GoOn, so it never stops
// the script.
AnimationWidget::Step AnimationWidget::ExecuteBuiltIn(const AnimationCommand& command) {
    return environment_.Commands().Run(*this, command).value_or(Step::GoOn);
}

// Flow commands are registered first, and handlers of one name are tried in that order.
// RunFlowCommand always returns a step, so a later handler under one of these names would not be
// reached. A new flow command needs its name in this list and a branch in RunFlowCommand.
void AnimationWidget::AddBuiltInCommands(CommandTable& table) {
    table.Add({"wait-for",
               "define",
               "assign",
               "if",
               "unless",
               "loop",
               "for",
               "break",
               "continue",
               "print",
               "persist",
               "stop",
               "play",
               "spawn",
               "overlay",
               "call",
               "load-after",
               "play-in",
               "define-global",
               "define-in",
               "assign-global",
               "assign-in",
               "undefine",
               "unassign",
               "undefine-global",
               "unassign-global",
               "undefine-in",
               "unassign-in",
               "do",
               "signal",
               "breakpoint"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  return script.RunFlowCommand(command);
              });
    AddObjectCommands(table);
    AddMotionCommands(table);
    AddAppearanceCommands(table);
    AddShaderCommands(table);
    AddSoundCommands(table);
}

// Branches that steer the run return their own step; the others fall out of the chain to the GoOn
// at the end, also when their target or variable map was not found.
AnimationWidget::Step AnimationWidget::RunFlowCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    if (name == "wait-for") {
        return WaitFor(command);
    }
    if (name == "define") {
        DefineArguments(command, variables_, {});
    } else if (name == "assign") {
        AssignCommand(command, &variables_);
    } else if (name == "if") {
        // A missing condition counts as false, so a bare "if" skips its children while a bare
        // "unless" enters them.
        return Argument(command, "cond", Value::Bool(false)).ToBool() ? Step::GoOn : Step::Skip;
    } else if (name == "unless") {
        return Argument(command, "cond", Value::Bool(false)).ToBool() ? Step::Skip : Step::GoOn;
    } else if (name == "loop") {
        return LoopCommand(command);
    } else if (name == "for") {
        return ForCommand(command);
    } else if (name == "break" || name == "continue") {
        // BreakOrContinue has already set the position, even outside a loop, so Jumped keeps the
        // interpreter from moving it a second time.
        BreakOrContinue(name == "break");
        return Step::Jumped;
    } else if (name == "print") {
        environment_.Print(Argument(command, "message", Value::String("")).ToString());
    } else if (name == "persist") {
        return Persist();
    } else if (name == "stop") {
        // Without an id the script stops itself and its run ends here. With one, only the target's
        // controllers are stopped and this script carries on.
        if (!command.Has("id")) {
            Stop();
            return Step::Block;
        }
        if (auto* target = dynamic_cast<DynamicWidget*>(ResolveTarget(command))) {
            target->StopAllControllers();
        }
    } else if (name == "play") {
        PlayCommand(command);
    } else if (name == "spawn") {
        SpawnCommand(command);
    } else if (name == "overlay") {
        OverlayCommand(command);
    } else if (name == "call") {
        return CallCommand(command);
    } else if (name == "load-after") {
        Queue(Argument(command, "animation", Value::String("")).ToString());
    } else if (name == "play-in") {
        if (auto* target = dynamic_cast<AnimationWidget*>(ResolveTarget(command))) {
            // The variables are defined before Play, so they are in place when the target starts
            // the animation. The two attributes that address the command itself are kept out of
            // them.
            DefineArguments(command, target->variables_, {"id", "animation"});
            target->Play(Argument(command, "animation", Value::String("")).ToString());
        }
    } else if (name == "define-global") {
        if (VariableMap* globals = GlobalVariables()) {
            DefineArguments(command, *globals, {});
        }
    } else if (name == "define-in") {
        if (auto* target = dynamic_cast<AnimationWidget*>(ResolveTarget(command))) {
            DefineArguments(command, target->variables_, {"id"});
        }
    } else if (name == "assign-global") {
        AssignCommand(command, GlobalVariables());
    } else if (name == "assign-in") {
        if (auto* target = dynamic_cast<AnimationWidget*>(ResolveTarget(command))) {
            AssignCommand(command, &target->variables_);
        }
    } else if (name == "undefine" || name == "unassign" || name == "undefine-global" ||
               name == "unassign-global" || name == "undefine-in" || name == "unassign-in") {
        // Starts from the script's own variables and is redirected by the suffix of the name. It
        // becomes null when the globals or the target script cannot be found, and then nothing is
        // erased rather than falling back to the script's own map.
        VariableMap* variables = &variables_;
        if (name.ends_with("-global")) {
            variables = GlobalVariables();
        } else if (name.ends_with("-in")) {
            auto* target = dynamic_cast<AnimationWidget*>(ResolveTarget(command));
            variables = target ? &target->variables_ : nullptr;
        }
        if (variables) {
            // "undefine" names the variable literally, "unassign" with an expression.
            std::string variable = name.starts_with("undefine")
                                       ? command.Attr("name")
                                       : Argument(command, "name", Value::String("")).ToString();
            variables->erase(variable);
        }
    } else if (name == "do") {
        DoAction(Argument(command, "action", Value::String("")).ToString(),
                 Argument(command, "parameter", Value::String("")).ToString(),
                 Argument(command, "object", Value::Int(0)).ToInt());
    } else if (name == "signal") {
        return SignalCommand(command);
    } else if (name == "breakpoint") {
        if (command.Has("message")) {
            environment_.ShowMessage("Message", command.Attr("message"));
        }
    }
    return Step::GoOn;
}

// May be null, so callers check the result before writing through it, or leave that check to
// AssignCommand.
VariableMap* AnimationWidget::GlobalVariables() {
    return environment_.Host().GlobalVariables();
}

// Turns each attribute that is not in the skip list into a variable of the target map. The
// expressions are evaluated in this script's context even when the map belongs to another script,
// so values passed to a child are worked out by the caller.
void AnimationWidget::DefineArguments(const AnimationCommand& command, VariableMap& target,
                                      std::initializer_list<std::string_view> skip) {
    for (const auto& [attribute, text] : command.attributes) {
        if (std::find(skip.begin(), skip.end(), attribute) == skip.end()) {
            target[attribute] = context_.Evaluate(text);
        }
    }
}

// The name is itself an expression, so the variable to write can be chosen at run time. A missing
// value assigns the integer 0, and a variable that does not exist yet is created.
void AnimationWidget::AssignCommand(const AnimationCommand& command, VariableMap* variables) {
    if (!variables) {
        return;
    }
    std::string variable = Argument(command, "name", Value::String("")).ToString();
    (*variables)[variable] = Argument(command, "value", Value::Int(0));
}

Widget* AnimationWidget::ResolveTarget(const AnimationCommand& command) {
    return ResolveNamed(command, "id");
}

// Decides what the script waits for, testing in a fixed order: time, click, the group events, a
// single object, a sound or track, and last the condition. The first of these that applies settles
// the wait state, except that a click is armed alongside whatever follows. GoOn means there is
// nothing to wait for.
AnimationWidget::Step AnimationWidget::WaitFor(const AnimationCommand& command) {
    waitTime_ = Argument(command, "time", Value::Int(0)).ToReal();
    // An explicit time of 0 ends the command at once, whatever else it names. A missing time also
    // reads as 0, so Has is needed to tell the two apart.
    if (command.Has("time") && waitTime_ == 0.0f) {
        return Step::GoOn;
    }
    if (Argument(command, "click", Value::Bool(false)).ToBool()) {
        ArmClick();
    }
    const std::string& event = command.Attr("event");
    if (event == "animations") {
        waitState_ = kWaitAnimations;
        return Step::Block;
    }
    if (event == "objects") {
        if (!AnyObjectChanging()) {
            return Step::GoOn;
        }
        waitState_ = kWaitObjects;
        return Step::Block;
    }
    if (Widget* object = ResolveTarget(command)) {
        // Stays kWaitNone when the event is unknown or already over, such as an animation that has
        // finished or an object that is not changing. The script then goes on, since a wait for it
        // might never end.
        int state = kWaitNone;
        if (event == "mouse_up") {
            state = kWaitMouseUp;
        } else if (event == "mouse_down") {
            state = kWaitMouseDown;
        } else if (event == "mouse_hover") {
            state = kWaitMouseHover;
        } else if (event == "mouse_leave") {
            state = kWaitMouseLeave;
        } else if (event == "animation") {
            auto* animation = dynamic_cast<AnimationWidget*>(object);
            if (animation && !animation->IsFinished()) {
                state = kWaitAnimation;
            }
        } else if ((event.empty() || event == "controller") && command.Has("controller")) {
            state = kWaitController;
            awaitedController_ = Argument(command, "controller", Value::String("")).ToString();
        } else if (event.empty() || event == "object") {
            auto* dynamic = dynamic_cast<DynamicWidget*>(object);
            if (dynamic && dynamic->IsChanging()) {
                state = kWaitObject;
            }
        }
        if (state == kWaitNone) {
            return Step::GoOn;
        }
        awaitedObject_ = object;
        awaitedId_ = object->Id();
        // Watched so that its removal ends the wait instead of leaving a dangling reference.
        WatchRemoval(object);
        waitState_ = state;
        return Step::Block;
    }
    if (command.Has("sound") || command.Has("track")) {
        bool sound = command.Has("sound");
        std::string soundName = Argument(command, sound ? "sound" : "track", Value::String("")).ToString();
        int id = sound ? environment_.Host().SoundId(soundName) : environment_.Host().TrackId(soundName);
        // An unknown sound or track falls back to the condition state and keeps the time given. A
        // known one clears the time, so the wait depends on the sound alone.
        if (id < 0) {
            waitState_ = kWaitCondition;
        } else {
            awaitedSound_ = id;
            waitTime_ = 0.0f;
            waitState_ = sound ? kWaitSound : kWaitMusicTrack;
        }
        return Step::Block;
    }
    if (Argument(command, "cond", Value::Bool(false)).ToBool()) {
        return Step::GoOn;
    }
    // Also the state for a plain timed wait: with time=20 and nothing else, the tests above all
    // fall through to here with waitTime_ at 20.
    waitState_ = kWaitCondition;
    return Step::Block;
}

AnimationWidget::Step AnimationWidget::Persist() {
    // Set before the creator is told, so a creator that looks at the script during the call
    // already finds it persisting.
    waitState_ = kWaitPersisting;
    if (creator_) {
        creator_->AnimationPersisting(Id());
    }
    return Step::Block;
}

// Creates a child script that starts with only the variables given as attributes, unlike
// SpawnCommand, which copies the caller's. An unknown animation creates nothing.
void AnimationWidget::PlayCommand(const AnimationCommand& command) {
    std::string name = Argument(command, "animation", Value::String("")).ToString();
    if (!environment_.Table().Exists(name)) {
        return;
    }
    auto* child = new AnimationWidget(environment_, name, Argument(command, "x", Value::Int(0)).ToReal(),
                                      Argument(command, "y", Value::Int(0)).ToReal(),
                                      Argument(command, "remove", Value::Bool(true)).ToBool());
    child->SetDepth(Argument(command, "depth", Value::Int(0)).ToInt());
    AdoptChild(child);
    // Position, depth and the other attributes used above are skipped so that they do not turn
    // into variables of the child. This comes before attaching, so the child joins the tree with
    // its variables ready.
    DefineArguments(command, child->variables_, {"id", "animation", "x", "y", "depth", "remove"});
    AttachAsObject(command.Attr("id"), child);
}

void AnimationWidget::SpawnCommand(const AnimationCommand& command) {
    std::string name = Argument(command, "animation", Value::String("")).ToString();
    if (!environment_.Table().Exists(name)) {
        return;
    }
    auto* child = new AnimationWidget(environment_, name, 0.0f, 0.0f,
                                      Argument(command, "remove", Value::Bool(true)).ToBool());
    AdoptChild(child);
    // The child gets its own copy, so later changes on either side do not reach the other. "self"
    // must be set after the copy, which would overwrite it, and the attributes come last so that
    // they win over inherited values.
    child->variables_ = variables_;
    child->variables_["self"] = Value::Widget(static_cast<ExtendedPropertyInterface*>(child));
    DefineArguments(command, child->variables_, {"id", "animation", "remove"});
    AnimationWidget* parent = nullptr;
    if (command.Has("parent")) {
        Value value = context_.Evaluate(command.Attr("parent"));
        parent = AsAnimationWidget(value);
    }
    // A parent that is missing or is not an animation leaves the child with this script. In both
    // places an id attaches it as a named object and no id as a plain child.
    if (parent) {
        if (command.Has("id")) {
            parent->AttachAsObject(command.Attr("id"), child);
        } else {
            parent->AttachChild(child);
        }
    } else if (command.Has("id")) {
        AttachAsObject(command.Attr("id"), child);
    } else {
        AttachChild(child);
    }
}

void AnimationWidget::OverlayCommand(const AnimationCommand& command) {
    std::string name = Argument(command, "animation", Value::String("")).ToString();
    if (!environment_.Table().Exists(name)) {
        return;
    }
    auto* overlay = new OverlayAnimation(environment_, name);
    AdoptChild(overlay);
    // The map holds a plain pointer, so the overlay's removal is watched as soon as it is entered.
    overlays_[overlay->Id()] = overlay;
    WatchRemoval(overlay);
    DefineArguments(command, overlay->variables_, {"id", "animation"});
    if (command.Has("id")) {
        variables_[command.Attr("id")] = Value::Widget(static_cast<ExtendedPropertyInterface*>(overlay));
    }
    // The overlay goes to the screen root if there is one, else to the manager, and to this script
    // as the last resort, so it always has a parent.
    WidgetContainer* root = environment_.ScreenRoot();
    if (!root) {
        root = Manager();
    }
    if (!root) {
        root = this;
    }
    root->AttachChild(overlay);
}

// Runs another animation's commands inside this script, like a subroutine. The arguments go into
// this script's own variables, so the called commands share them and the values remain after the
// return. An unknown animation is passed over.
AnimationWidget::Step AnimationWidget::CallCommand(const AnimationCommand& command) {
    std::string name = Argument(command, "animation", Value::String("")).ToString();
    std::shared_ptr<AnimationDefinition> definition = environment_.Table().Find(name);
    if (!definition) {
        return Step::GoOn;
    }
    DefineArguments(command, variables_, {"animation"});
    // The return position is the command after the call: a call at index 4 stores 5. Storing 4
    // would run the call again on return.
    positions_.push_back(Position{listOwner_, list_, index_ + 1});
    // Holding the shared pointer keeps the definition alive while list_ points into its commands,
    // so the two must change together.
    listOwner_ = definition;
    list_ = &definition->commands;
    index_ = 0;
    return Step::Jumped;
}

// Checks the count and condition for the first pass, then records a frame and lets GoOn enter the
// children. The condition is kept as text so that it can be evaluated again, and a missing count
// is stored as -1, which the zero test lets through.
AnimationWidget::Step AnimationWidget::LoopCommand(const AnimationCommand& command) {
    int count = Argument(command, "count", Value::Int(-1)).ToInt();
    const std::string& condition = command.Attr("cond");
    bool holds = condition.empty() || context_.Evaluate(condition).ToBool();
    // A loop over no commands would never give the frame back: it is skipped.
    if (count == 0 || !holds || command.children.empty()) {
        return Step::Skip;
    }
    // The size of positions_ before the body is entered is the depth that BreakOrContinue later
    // unwinds to.
    loops_.push_back(LoopFrame{listOwner_, list_, index_, positions_.size(), count, "", condition, ""});
    return Step::GoOn;
}

// Sets the variable, then builds a loop frame from either a "to" bound, with a pass count worked
// out in advance, or a free "step" expression. The variable keeps its starting value even when the
// loop is skipped.
AnimationWidget::Step AnimationWidget::ForCommand(const AnimationCommand& command) {
    const std::string& variable = command.Attr("name");
    Value from = Argument(command, "from", Value::Int(0));
    // Assigned before the condition is evaluated, so the condition can test the variable on the
    // first pass.
    variables_[variable] = from;
    const std::string& condition = command.Attr("cond");
    if (!condition.empty() && !context_.Evaluate(condition).ToBool()) {
        return Step::Skip;
    }
    LoopFrame frame{listOwner_, list_, index_, positions_.size(), -1, variable, condition, ""};
    if (command.Has("to")) {
        long long start = from.ToInt();
        long long end = Argument(command, "to", Value::Int(0)).ToInt();
        // The end value is excluded, so equal bounds mean no passes at all.
        if (start == end) {
            return Step::Skip;
        }
        int increment = command.Has("inc") ? Argument(command, "inc", Value::Int(0)).ToInt() : 0;
        if (increment == 0 || increment == INT_MIN) {
            increment = start < end ? 1 : -1; // a zero step would never reach the end
        }
        char step[32];
        // The plus flag writes the sign in both directions, so the name and number join into an
        // expression: i with 3 gives "i+3", and with -1 gives "i-1".
        std::snprintf(step, sizeof step, "%+d", increment);
        frame.step = variable + step;
        long long size = std::llabs(increment);
        // Rounds the distance divided by the step size up. From 0 to 10 by 3 gives (3 + 10 - 1) /
        // 3 = 4 passes, for 0, 3, 6 and 9. The long long arithmetic holds distances too wide for
        // an int, and the result is capped at INT_MAX.
        frame.remaining =
            static_cast<int>(std::min<long long>((size + std::llabs(end - start) - 1) / size, INT_MAX));
    } else {
        frame.step = command.Attr("step");
    }
    if (command.children.empty()) {
        return Step::Skip;
    }
    loops_.push_back(std::move(frame));
    return Step::GoOn;
}

// Both commands jump to the end of the innermost loop's body, as if its last command had just run;
// break also leaves no passes remaining. The loop frame itself stays on the stack here.
void AnimationWidget::BreakOrContinue(bool isBreak) {
    if (loops_.empty() || positions_.size() < loops_.back().depth + 1) {
        ++index_; // outside a loop: nothing
        return;
    }
    LoopFrame& frame = loops_.back();
    // Drops the positions saved inside the body, restoring the list of each, until only the loop's
    // own entry is left above its depth. With a depth of 2 and a break one block deeper, the size
    // goes from 4 to 3. A call made from the body is unwound in the same way.
    while (positions_.size() > frame.depth + 1) {
        Position back = std::move(positions_.back());
        positions_.pop_back();
        listOwner_ = std::move(back.owner);
        list_ = back.list;
    }
    index_ = list_->size();
    if (isBreak) {
        frame.remaining = 0;
    }
}

// Both arguments are evaluated before the creator is called, so nothing the creator changes can
// affect them.
AnimationWidget::Step AnimationWidget::SignalCommand(const AnimationCommand& command) {
    std::string message = Argument(command, "message", Value::String("")).ToString();
    bool stop = Argument(command, "stop", Value::Bool(false)).ToBool();
    if (creator_) {
        AnimationListener* creator = creator_;
        creator->AnimationSignal(Id(), message);
        // The signal may have made the script change its creator, so completion is reported only
        // if the same one is still set. A "complete" message therefore reaches it twice, first as
        // a signal and then as done.
        if (message == "complete" && creator_ == creator) {
            creator->AnimationDone(Id());
        }
    }
    return stop ? Step::Block : Step::GoOn;
}

} // namespace zintra
