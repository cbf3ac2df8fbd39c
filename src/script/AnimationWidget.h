#pragma once

#include "animation/DynamicWidget.h"
#include "expr/ExpressionContext.h"
#include "script/AnimationDefinition.h"
#include "script/AnimationEnvironment.h"
#include "script/CommandTable.h"
#include "script/SoundCommands.h"
#include "widgets/AnimationListener.h"
#include "widgets/ButtonListener.h"
#include "widgets/ClickListener.h"
#include "widgets/RemovalListener.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zintra {

// Wait states of a script. Subclasses that block in their own commands use values above
// kWaitMusicTrack, which the per-frame resumption never tests.
enum AnimationWait : int {
    kWaitNone = 0,
    kWaitPersisting = 1,
    kWaitNoticeMenu = 2,
    kWaitCondition = 3, // time, a click or the "cond" expression
    kWaitObjects = 4,
    kWaitAnimations = 5,
    kWaitObject = 6,
    kWaitAnimation = 7,
    kWaitController = 8,
    kWaitMouseUp = 9,
    kWaitMouseDown = 10,
    kWaitMouseHover = 11,
    kWaitMouseLeave = 12,
    kWaitSound = 13,
    kWaitMusicTrack = 14,
};

// A dynamic widget that runs an animation definition as a script. Commands run one after another
// until one blocks (a wait) or the script ends; waits resume in the per-frame update, on clicks,
// on button events and when watched widgets leave the tree. Blocks with children run their
// children; "call" runs another definition as a subroutine; queued definitions run when
// everything pending has returned. Every screen and scripted button is one of these; subclasses
// add commands through CommandHook.
//
// The script only runs while the widget is in a managed widget tree. Starting a definition bumps
// the generation, which ends any run of the old one after its current command.

// What a scripted button made by "add-button" does: the scripts its hover and leave play, and what
// a click starts ("launch" replaces the script, "call" runs another as a subroutine, "action" goes
// to the screen).
struct ButtonConfiguration {
    enum class Kind { None, Launch, Call, Action };
    Widget* button = nullptr;
    std::string hover;
    std::string leave;
    std::string action;
    std::string parameter;
    Kind kind = Kind::None;
    int object = 0;
    bool activateOnRelease = true; // "depress"
};

class AnimationWidget : public DynamicWidget,
                        public AnimationListener::Reporter,
                        public ClickListener,
                        public RemovalListener {
public:
    // Plays the named definition (an undefined name creates an empty one).
    AnimationWidget(AnimationEnvironment& environment, const std::string& name, float x, float y,
                    bool removeWhenDone);
    // Shows an image and runs nothing (the empty definition).
    AnimationWidget(AnimationEnvironment& environment, float x, float y, Image* image, float opacity);
    ~AnimationWidget() override;

    const char* ClassName() const override { return "AnimationWidget"; }

    // Script control.
    virtual void Start(std::shared_ptr<AnimationDefinition> definition);
    virtual void Play(const std::string& name);
    // Runs the definition after everything pending (returns from blocks and calls, earlier queued
    // definitions) has run; at once when the script is idle.
    virtual void Queue(std::shared_ptr<AnimationDefinition> definition);
    virtual void Queue(const std::string& name);
    // Queues, after resetting a persisting or finished script.
    virtual void PlayAfter(std::shared_ptr<AnimationDefinition> definition);
    virtual void PlayAfter(const std::string& name);
    virtual bool RestartIfCurrent(const std::string& name);
    // Removes the objects (keeping the variables) and starts the current definition again.
    virtual void Restart();
    virtual void ClearObjects(bool clearVariables);
    // Reset, then the finished hook.
    virtual void Stop();
    // No wait, nothing pending: the script stops where it is.
    virtual void Reset();
    // Removes a remove-when-done animation from its parent.
    virtual void FinishedHook();
    // Adds the interpreter's own commands (flow, objects, motion, appearance, shaders, sound).
    static void AddBuiltInCommands(CommandTable& table);

    // Offered every command before the built-ins: 0 = not handled, 1 = handled and blocking (the
    // subclass sets a wait state above kWaitMusicTrack and later calls Run(true)), 2 = handled.
    virtual int CommandHook(const AnimationCommand& command) { return 0; }
    // Called instead of running when an empty definition starts.
    virtual void EmptyScriptHook() {}
    virtual bool AnyObjectChanging();
    // Moves to the next command: into the current command's children, back out of finished
    // blocks, calls and loop bodies.
    virtual void Advance(bool skipCurrent);
    // What a scripted button's click starts (see ButtonConfiguration).
    virtual void Activate(const ButtonConfiguration& config);
    // A button made by "add-button" is in place; screens keep their own lists here.
    virtual void ButtonAddedHook(const ButtonConfiguration& config) {}
    const std::map<int, ButtonConfiguration>& Buttons() const { return buttons_; }
    // Keeps what a scripted button does (by its widget id) for its events.
    void RegisterButton(const ButtonConfiguration& config);
    // Passed up to the nearest animation ancestor; screens act on it.
    virtual void DoAction(const std::string& action, const std::string& parameter, int object);

    // Executes commands until one blocks or the script ends; advance moves past the current
    // command first (resumption).
    void Run(bool advance);

    // Index at the end, nothing pending, not waiting.
    bool IsFinished() const;
    // Index at the end and nothing pending (the wait state aside).
    bool IsIdle() const;
    bool RemovesWhenDone() const { return removeWhenDone_; }
    int WaitState() const { return waitState_; }
    void SetWaitState(int state) { waitState_ = state; }
    int Generation() const { return generation_; }
    bool IsClickArmed() const { return clickArmed_; }
    const AnimationDefinition* CurrentDefinition() const { return definition_.get(); }
    // The command the script stands on; null at the end.
    const AnimationCommand* CurrentCommand() const;

    VariableMap& Variables() { return variables_; }
    const VariableMap* LocalVariables() const override { return &variables_; }
    ExpressionContext& Context() { return context_; }
    AnimationEnvironment& Environment() const { return environment_; }
    Value Evaluate(std::string_view text) { return context_.Evaluate(text); }
    // The attribute evaluated, or the fallback when the command does not have it.
    Value Argument(const AnimationCommand& command, std::string_view name, const Value& fallback);

    // The object an object command acts on: the value of "id" when it is a widget, otherwise the
    // widget held by the local variable of that name; null when there is none.
    Widget* ResolveTarget(const AnimationCommand& command);
    // The same for another attribute naming an object.
    Widget* ResolveNamed(const AnimationCommand& command, std::string_view attribute);
    // An image value, or the image registered under the attribute's text; null when there is none.
    Image* ImageArgument(const AnimationCommand& command, std::string_view attribute);
    // "text", localized unless "lookup" is false, with "[player]" replaced by the player's name.
    std::string PreparedText(const AnimationCommand& command);
    // Moves the object to (x, y) less its width for "align" "right" (half for "center") and its
    // height for "valign" "bottom" (half for "center").
    void AlignObject(const AnimationCommand& command, Widget* object, float x, float y);

    // Registers a widget as an object of this animation under a name (the local variable of that
    // name holds it; an empty name sets none), watches its removal and adds it to the current layer.
    void AttachAsObject(const std::string& name, Widget* widget);
    const std::map<int, Widget*>& Objects() const { return objects_; }
    const std::map<int, AnimationWidget*>& ChildAnimations() const { return children_; }
    WidgetContainer* CurrentLayer() const { return layer_; }
    void SetCurrentLayer(WidgetContainer* layer) { layer_ = layer ? layer : this; }

    AnimationListener* CreatorListener() const { return creator_; }
    // Reports to this listener from now on (leaving the set of the previous one).
    void SetCreatorListener(AnimationListener* listener);
    // Registers a child animation: it reports to this one and counts for "animations" waits.
    void AdoptChild(AnimationWidget* child);

    // A removal that keeps the script as it is (waits and pending commands): moving the
    // animation to another parent this way does not run it again there.
    void RemoveFromParentKeeping();
    bool KeepFlag() const { return keep_; }

    // Tree events.
    void AttachedToParent(WidgetContainer* parent) override;
    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void DetachedFromParent(WidgetContainer* parent) override;

    // The dynamic widget update, then the resumption of waits.
    void Update(float dt) override;

    // Listener roles.
    void AnimationDone(int id) override;
    void AnimationPersisting(int id) override {}
    void AnimationSignal(int id, const std::string& message) override;
    void ListenerGone(AnimationListener* listener) override;
    void BeforePress(int code, int x, int y) override;
    void WidgetRemoved(Widget* widget) override;
    void ButtonPressed(int id) override;
    void ButtonReleased(int id) override;
    void ButtonEntered(int id) override;
    void ButtonLeft(int id) override;

protected:
    using Step = ScriptStep;
    // Runs a command through the environment's command table; unknown names do nothing.
    virtual Step ExecuteBuiltIn(const AnimationCommand& command);
    // The command families. Commands on an object do nothing without one.
    Step RunFlowCommand(const AnimationCommand& command);
    void RunMotionCommand(const AnimationCommand& command);
    void RunAppearanceCommand(const AnimationCommand& command);
    // Objects and layout: creating objects, layers, stacking; false for an "add" that is another
    // family's.
    bool RunObjectCommand(const AnimationCommand& command);
    // Attaching, showing, merging, placing the object named by "id".
    bool RunTargetCommand(const AnimationCommand& command);
    void ButtonConfigEntered(const ButtonConfiguration& config);
    void ButtonConfigLeft(const ButtonConfiguration& config);
    std::string ButtonName(const ButtonConfiguration& config) const;
    // Runs the named definition as "call" does, from outside the script's own run.
    void CallDefinition(const std::string& name);
    void AddImageObject(const AnimationCommand& command);
    void AddTextBubble(const AnimationCommand& command);
    void WhenDoneCommand(const AnimationCommand& command, DynamicWidget& object);
    void PointCommand(const AnimationCommand& command, DynamicWidget& object);
    void MergeCommand(const AnimationCommand& command, DynamicWidget& object);
    void AnalyzeText(const AnimationCommand& command);
    std::optional<Step> RunSoundCommand(const AnimationCommand& command);
    // The "curve" attribute as a curve whose parameters are the command's other attributes.
    std::unique_ptr<EasingCurve> CurveArgument(const AnimationCommand& command);
    // An evaluated list attribute, each item read as a real through its text; empty when absent.
    std::vector<float> RealListArgument(const AnimationCommand& command, std::string_view name);
    // Resumes a wait on one of the notifications.
    void Resume() { Run(true); }
    void ArmClick();
    void DisarmClick();
    bool InTree() const { return Manager() != nullptr; }
    // WidgetRemoved is called when the widget leaves the tree.
    void WatchRemoval(Widget* widget);

private:
    struct Position {
        std::shared_ptr<AnimationDefinition> owner; // keeps the list alive
        const std::vector<AnimationCommand>* list;
        size_t index;
    };
    struct LoopFrame {
        std::shared_ptr<AnimationDefinition> owner;
        const std::vector<AnimationCommand>* list;
        size_t index; // the loop command
        size_t depth; // position stack length when the loop began
        int remaining;
        std::string variable;
        std::string condition;
        std::string step;
    };

    void Initialise(const std::string& name);
    bool AtListEnd() const { return !list_ || index_ >= list_->size(); }
    void EndWait(bool timedOut);
    bool WaitConditionHolds();
    void UnwatchAll();
    // Sets the attributes of a command, except those named in skip, as variables of target.
    void DefineArguments(const AnimationCommand& command, VariableMap& target,
                         std::initializer_list<std::string_view> skip);
    VariableMap* GlobalVariables();

    // The commands.
    Step WaitFor(const AnimationCommand& command);
    Step Persist();
    void PlayCommand(const AnimationCommand& command);
    void SpawnCommand(const AnimationCommand& command);
    void OverlayCommand(const AnimationCommand& command);
    Step CallCommand(const AnimationCommand& command);
    void AssignCommand(const AnimationCommand& command, VariableMap* variables);
    Step LoopCommand(const AnimationCommand& command);
    Step ForCommand(const AnimationCommand& command);
    void BreakOrContinue(bool isBreak);
    Step SignalCommand(const AnimationCommand& command);
    // "shader" and "set-shader-constant" on the target object.
    void ShaderCommand(const AnimationCommand& command);

    static void AddObjectCommands(CommandTable& table);
    static void AddMotionCommands(CommandTable& table);
    static void AddAppearanceCommands(CommandTable& table);
    static void AddShaderCommands(CommandTable& table);
    static void AddSoundCommands(CommandTable& table);
    // In a managed tree whose every ancestor is still attached (not in the middle of a removal).
    bool FullyInTree() const;

    AnimationEnvironment& environment_;
    AnimationListener* creator_ = nullptr;
    WidgetContainer* layer_;
    std::vector<WidgetContainer*> layerStack_;
    std::map<int, Widget*> objects_;
    std::map<int, Widget*> overlays_;
    VariableMap variables_;
    bool removeWhenDone_ = false;
    std::vector<LoopFrame> loops_;
    int waitState_ = kWaitNone;
    float waitTime_ = 0.0f;
    Widget* awaitedObject_ = nullptr;
    int awaitedId_ = -1;
    std::string awaitedController_;
    int awaitedSound_ = -1;
    std::shared_ptr<AnimationDefinition> definition_;
    std::shared_ptr<AnimationDefinition> listOwner_;
    const std::vector<AnimationCommand>* list_ = nullptr;
    size_t index_ = 0;
    std::vector<Position> positions_;
    // Scripted buttons by widget id.
    std::map<int, ButtonConfiguration> buttons_;
    std::map<int, AnimationWidget*> children_;
    int generation_ = 0;
    ExpressionContext context_;
    bool clickArmed_ = false;
    bool keep_ = false;
    // Set when a run reached its step budget: the script goes on in the next update.
    bool yielded_ = false;
    bool yieldFresh_ = false; // the yield happened in the current update

    // Widgets whose removal this animation is registered for.
    std::map<Widget*, DynamicWidget*> watched_;
    // Sound loops held and the notice shown; last, so it goes first while the widget is whole.
    SoundCommands soundCommands_{*this};
};

// Typed reads of one command's evaluated attributes, each with the value it takes when absent.
class CommandArguments {
public:
    CommandArguments(AnimationWidget& animation, const AnimationCommand& command)
        : animation_(animation), command_(command) {}

    float Real(std::string_view name, float fallback) const {
        return animation_.Argument(command_, name, Value::Real(fallback)).ToReal();
    }
    int Int(std::string_view name, int fallback) const {
        return animation_.Argument(command_, name, Value::Int(fallback)).ToInt();
    }
    std::string Text(std::string_view name) const {
        return animation_.Argument(command_, name, Value::String("")).ToString();
    }
    bool Flag(std::string_view name, bool fallback) const {
        return animation_.Argument(command_, name, Value::Bool(fallback)).ToBool();
    }

private:
    AnimationWidget& animation_;
    const AnimationCommand& command_;
};

// The animation a widget value refers to; null for every other value.
AnimationWidget* AsAnimationWidget(const Value& value);

} // namespace zintra
