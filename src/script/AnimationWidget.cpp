/*
 * Runs an animation definition as a script inside a widget, one command at a time. list_ and
 * index_ mark the current command, and positions_ is a stack of places to return to, with queued
 * definitions at its bottom. Run executes commands and uses Advance to move between them until one
 * blocks, the script ends or the step budget runs out. Update, clicks, button events and removals
 * end a wait by calling Run(true). Commands can start other definitions or remove widgets in the
 * middle of a run, so generation_ and tree checks follow them.
 */
#include "script/AnimationWidget.h"

#include "widgets/WidgetManager.h"

namespace zintra {

namespace {

// Counts a run in progress for the nesting limit.
struct RunDepthGuard {
    explicit RunDepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~RunDepthGuard() { --depth_; }
    // A copy would lower the depth twice for one increase.
    RunDepthGuard(const RunDepthGuard&) = delete;
    RunDepthGuard& operator=(const RunDepthGuard&) = delete;
    int& depth_;
};

} // namespace

AnimationWidget::AnimationWidget(AnimationEnvironment& environment, const std::string& name, float x, float y,
                                 bool removeWhenDone)
    : DynamicWidget(x, y, nullptr, 1.0f), environment_(environment), layer_(this),
      removeWhenDone_(removeWhenDone), context_(variables_, environment.Host()) {
    Initialise(name);
}

AnimationWidget::AnimationWidget(AnimationEnvironment& environment, float x, float y, Image* image,
                                 float opacity)
    : DynamicWidget(x, y, image, opacity), environment_(environment), layer_(this),
      context_(variables_, environment.Host()) {
    Initialise("");
}

AnimationWidget::~AnimationWidget() {
    // Watched widgets hold a pointer to this listener, so it must be withdrawn before the object
    // is gone.
    UnwatchAll();
    if (clickArmed_ && Manager()) {
        Manager()->RemovePressObserver(this);
    }
    if (creator_) {
        creator_->RemoveReporter(this);
        if (auto* creator = dynamic_cast<AnimationWidget*>(creator_)) {
            creator->children_.erase(Id());
        }
    }
}

void AnimationWidget::Initialise(const std::string& name) {
    waitState_ = kWaitNone;
    generation_ = 0;
    awaitedObject_ = nullptr;
    variables_["self"] = Value::Widget(static_cast<ExtendedPropertyInterface*>(this));
    layer_ = this;
    // Called from the constructors, so a subclass's override of Play or EmptyScriptHook is not
    // reached here.
    Play(name);
}

// ---- Script control ----

void AnimationWidget::Start(std::shared_ptr<AnimationDefinition> definition) {
    if (!definition) {
        definition = std::make_shared<AnimationDefinition>();
    }
    Reset();
    // If a command of a running script led here, the outer Run sees the changed number once
    // control returns and stops, rather than stepping through the new list.
    ++generation_;
    definition_ = definition;
    listOwner_ = definition;
    list_ = &definition->commands;
    index_ = 0;
    // An empty definition never reaches Run, so FinishedHook is not called and a remove-when-done
    // widget stays.
    if (list_->empty()) {
        EmptyScriptHook();
    } else if (InTree()) {
        Run(false);
    }
}

void AnimationWidget::Play(const std::string& name) {
    Start(environment_.Table().FindOrCreate(name));
}

void AnimationWidget::Queue(std::shared_ptr<AnimationDefinition> definition) {
    if (!definition) {
        return;
    }
    bool idle = IsIdle();
    // The back of positions_ is returned to first, so the front runs last. Queueing A and then B
    // gives [B, A], and A runs before B.
    positions_.insert(positions_.begin(), Position{definition, &definition->commands, 0});
    // Loop depths are lengths of positions_, which has just grown by one underneath them.
    for (LoopFrame& frame : loops_) {
        frame.depth += 1;
    }
    if (!idle) {
        return;
    }
    waitState_ = kWaitNone;
    if (definition->commands.empty()) {
        positions_.erase(positions_.begin());
        for (LoopFrame& frame : loops_) {
            frame.depth -= 1;
        }
        EmptyScriptHook();
    } else if (InTree()) {
        Run(false);
    }
}

void AnimationWidget::Queue(const std::string& name) {
    Queue(environment_.Table().FindOrCreate(name));
}

void AnimationWidget::PlayAfter(std::shared_ptr<AnimationDefinition> definition) {
    // After the reset a persisting script counts as idle, so Queue starts the definition at once
    // instead of leaving it behind the wait.
    if (waitState_ == kWaitPersisting || (IsIdle() && waitState_ == kWaitNone)) {
        Reset();
    }
    Queue(std::move(definition));
}

void AnimationWidget::PlayAfter(const std::string& name) {
    PlayAfter(environment_.Table().FindOrCreate(name));
}

bool AnimationWidget::RestartIfCurrent(const std::string& name) {
    if (!definition_ || definition_->name != name) {
        return false;
    }
    Restart();
    return true;
}

void AnimationWidget::Restart() {
    ClearObjects(false);
    Start(definition_);
}

void AnimationWidget::ClearObjects(bool clearVariables) {
    // Removing a widget can call WidgetRemoved, which erases from objects_, so the loop walks a
    // copy. The count check skips widgets that went along with an earlier one.
    std::map<int, Widget*> objects = objects_;
    for (const auto& [id, widget] : objects) {
        if (objects_.count(id)) {
            widget->RemoveFromParent();
        }
    }
    objects_.clear();
    if (clearVariables) {
        variables_.clear();
        variables_["self"] = Value::Widget(static_cast<ExtendedPropertyInterface*>(this));
    }
}

void AnimationWidget::Stop() {
    Reset();
    FinishedHook();
}

void AnimationWidget::Reset() {
    waitState_ = kWaitNone;
    // Standing at the end with no positions makes the script idle. A Run still in progress then
    // finds nothing left and ends through FinishedHook.
    index_ = list_ ? list_->size() : 0;
    positions_.clear();
    loops_.clear();
    DisarmClick();
    yielded_ = false;
    awaitedObject_ = nullptr;
    awaitedId_ = -1;
}

void AnimationWidget::FinishedHook() {
    if (removeWhenDone_) {
        RemoveFromParent();
    }
}

// Objects that are not dynamic widgets never count as changing.
bool AnimationWidget::AnyObjectChanging() {
    for (const auto& [id, widget] : objects_) {
        auto* dynamic = dynamic_cast<DynamicWidget*>(widget);
        if (dynamic && dynamic->IsChanging()) {
            return true;
        }
    }
    return false;
}

void AnimationWidget::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (auto* parent = dynamic_cast<AnimationWidget*>(Parent())) {
        parent->DoAction(action, parameter, object);
    }
}

bool AnimationWidget::IsIdle() const {
    return AtListEnd() && positions_.empty();
}

bool AnimationWidget::IsFinished() const {
    return IsIdle() && waitState_ == kWaitNone && !yielded_;
}

const AnimationCommand* AnimationWidget::CurrentCommand() const {
    return AtListEnd() ? nullptr : &(*list_)[index_];
}

Value AnimationWidget::Argument(const AnimationCommand& command, std::string_view name,
                                const Value& fallback) {
    // The text is evaluated anew on each call, which lets a waiting command's "cond" follow
    // changing variables.
    auto it = command.attributes.find(name);
    return it == command.attributes.end() ? fallback : context_.Evaluate(it->second);
}

// ---- Stepping ----

void AnimationWidget::Advance(bool skipCurrent) {
    if (skipCurrent && !AtListEnd()) {
        const AnimationCommand& command = (*list_)[index_];
        if (!command.children.empty()) {
            positions_.push_back(Position{listOwner_, list_, index_ + 1});
            list_ = &command.children;
            index_ = 0;
        } else {
            ++index_;
        }
    }
    while (!positions_.empty() && AtListEnd()) {
        Position back = std::move(positions_.back());
        positions_.pop_back();
        listOwner_ = std::move(back.owner);
        list_ = back.list;
        index_ = back.index;
        // A loop begun at depth 0 has one return place on the stack while its body runs. Popping
        // that place gives 0 and marks the end of the body, while leaving a block nested in the
        // body gives 1 and just goes on.
        if (loops_.empty() || loops_.back().depth != positions_.size()) {
            continue;
        }
        // The body of the innermost loop has just ended.
        LoopFrame& frame = loops_.back();
        // The step comes before the condition, so the condition is tested on the new value.
        if (!frame.step.empty()) {
            variables_[frame.variable] = context_.Evaluate(frame.step);
        }
        // A count of 3 here falls to 2 and repeats, then 1 and repeats, then 0 and ends. A
        // negative count never reaches 0, so only the condition can end that loop.
        if (frame.remaining > 0) {
            --frame.remaining;
        }
        bool holds = frame.condition.empty() || context_.Evaluate(frame.condition).ToBool();
        if (holds && frame.remaining != 0) {
            listOwner_ = frame.owner;
            list_ = frame.list;
            index_ = frame.index;
            const AnimationCommand& loop = (*list_)[index_];
            // The return place is pushed again because it was popped above; the next end of the
            // body needs it to match the frame's depth.
            positions_.push_back(Position{listOwner_, list_, index_ + 1});
            list_ = &loop.children;
            index_ = 0;
            return;
        }
        loops_.pop_back();
    }
}

void AnimationWidget::Run(bool advance) {
    waitState_ = kWaitNone;
    yielded_ = false;
    if (environment_.RunDepth() >= AnimationEnvironment::kMaxRunDepth) {
        // Too deep inside other runs: go on in the next update, from the same place.
        Advance(advance);
        yielded_ = true;
        yieldFresh_ = true;
        return;
    }
    // Only the outermost run refills the budget. Runs nested in it share what is left, so scripts
    // starting one another cannot each claim a full one.
    if (environment_.RunDepth() == 0) {
        environment_.ChainSteps() = environment_.StepBudget();
    }
    RunDepthGuard depthGuard(environment_.RunDepth());
    const int generation = generation_;
    bool skip = advance;
    while (true) {
        Advance(skip);
        skip = true;
        if (AtListEnd() && positions_.empty()) {
            waitState_ = kWaitNone;
            // The hook can remove this widget, and removal may delete it, so nothing of it is
            // touched afterwards. The depth guard refers to the environment's counter, not to the
            // widget.
            FinishedHook();
            return;
        }
        // The current command has not run yet and is the first one of the next update. With a
        // budget of 3, three commands pass and the fourth yields; commands skipped by their
        // conditions count too.
        if (--environment_.ChainSteps() < 0) {
            yielded_ = true;
            yieldFresh_ = true;
            return;
        }
        // The command's list stays alive even when the command starts another definition.
        std::shared_ptr<AnimationDefinition> hold = listOwner_;
        const AnimationCommand& command = (*list_)[index_];
        if ((!command.ifCondition.empty() && !context_.Evaluate(command.ifCondition).ToBool()) ||
            (!command.unlessCondition.empty() && context_.Evaluate(command.unlessCondition).ToBool())) {
            // Stepping the index directly passes over the children as well, whereas Advance(true)
            // would enter them.
            ++index_;
            skip = false;
            continue;
        }
        // The subclass is asked first, then the environment, and the built-ins only when both
        // return 0.
        int hooked = CommandHook(command);
        if (hooked == 0) {
            hooked = environment_.CommandHook(*this, command);
        }
        if (hooked == 1) {
            return;
        }
        if (hooked == 0) {
            Step step = ExecuteBuiltIn(command);
            if (step == Step::Block) {
                return;
            }
            // Tested before index_ is changed, since the index may by now belong to another
            // definition's list.
            if (generation_ != generation) {
                return;
            }
            if (step == Step::Skip) {
                ++index_;
                skip = false;
            } else if (step == Step::Jumped) {
                // The command has already set the position, so the next Advance must not step past
                // it.
                skip = false;
            }
        }
        if (generation_ != generation || !InTree()) {
            return; // another definition took over, or the script left the tree
        }
    }
}

// ---- Waits ----

bool AnimationWidget::WaitConditionHolds() {
    switch (waitState_) {
        case kWaitCondition: {
            // The waiting command stays current for the whole wait. Without a "cond" this is
            // false, leaving only time or a click to end it.
            const AnimationCommand* command = CurrentCommand();
            return command && Argument(*command, "cond", Value::Bool(false)).ToBool();
        }
        case kWaitObjects:
            return !AnyObjectChanging();
        case kWaitAnimations:
            return children_.empty();
        case kWaitObject: {
            // An object that was removed is null here and counts as finished, so the script does
            // not hang on it.
            auto* dynamic = dynamic_cast<DynamicWidget*>(awaitedObject_);
            return !dynamic || !dynamic->IsChanging();
        }
        case kWaitAnimation: {
            auto* animation = dynamic_cast<AnimationWidget*>(awaitedObject_);
            return !animation || animation->IsFinished();
        }
        case kWaitController: {
            auto* dynamic = dynamic_cast<DynamicWidget*>(awaitedObject_);
            return !dynamic || !dynamic->Motion().FindController(awaitedController_);
        }
        case kWaitSound:
            return !environment_.IsSoundPlaying(awaitedSound_);
        case kWaitMusicTrack:
            return !environment_.IsTrackPlaying(awaitedSound_);
        // Waits on the mouse are ended by the button handlers or by the object's removal, not by
        // polling.
        default:
            return false;
    }
}

void AnimationWidget::EndWait(bool timedOut) {
    // The result variables are written before Resume, which moves off this command and may run
    // others that read them.
    if (const AnimationCommand* command = CurrentCommand()) {
        if (Argument(*command, "click", Value::Bool(false)).ToBool()) {
            DisarmClick();
        }
        if (command->Has("clicked")) {
            variables_[command->Attr("clicked")] = Value::Bool(false);
        }
        if (command->Has("timed_out")) {
            variables_[command->Attr("timed_out")] = Value::Bool(timedOut);
        }
    }
    Resume();
}

void AnimationWidget::Update(float dt) {
    DynamicWidget::Update(dt);
    if (!InTree()) {
        return; // the when-done actions removed it
    }
    if (yielded_) {
        // Never in the update the run gave way in: scripts that keep starting new animations
        // would otherwise grow the tree this very update walks.
        if (yieldFresh_) {
            yieldFresh_ = false;
        } else {
            Run(false);
        }
        return;
    }
    if (waitState_ < kWaitCondition || waitState_ > kWaitMusicTrack) {
        return;
    }
    // The condition is tested before the clock, so if both are due in one update "timed_out" is
    // false.
    if (WaitConditionHolds()) {
        EndWait(false);
        return;
    }
    if (waitTime_ <= 0.0f) {
        return; // no time limit
    }
    // With 0.05 left and updates of 0.02, the rest goes 0.03, 0.01, -0.01 and the wait ends in the
    // third update.
    waitTime_ -= dt;
    if (waitTime_ <= 0.0f) {
        EndWait(true);
    }
}

void AnimationWidget::ArmClick() {
    if (clickArmed_) {
        return;
    }
    // The flag is set even without a manager; AttachedToManager then registers the observer.
    clickArmed_ = true;
    if (Manager()) {
        Manager()->AddPressObserver(this);
    }
}

void AnimationWidget::DisarmClick() {
    if (!clickArmed_) {
        return;
    }
    clickArmed_ = false;
    if (Manager()) {
        Manager()->RemovePressObserver(this);
    }
}

void AnimationWidget::BeforePress(int code, int x, int y) {
    if (!clickArmed_ || waitState_ < kWaitCondition || waitState_ > kWaitMusicTrack) {
        return;
    }
    const AnimationCommand* command = CurrentCommand();
    if (!command || !Argument(*command, "click", Value::Bool(false)).ToBool()) {
        return;
    }
    if (command->Has("clicked")) {
        variables_[command->Attr("clicked")] = Value::Bool(true);
    }
    if (command->Has("timed_out")) {
        variables_[command->Attr("timed_out")] = Value::Bool(false);
    }
    // Disarming must come before Resume, as the next command may be a wait that arms the click
    // again.
    DisarmClick();
    Resume();
}

void AnimationWidget::ButtonPressed(int id) {
    if (waitState_ == kWaitMouseDown && id == awaitedId_ && FullyInTree()) {
        Resume();
    }
    // Looked up only after Resume, because the resumed script may have added or removed buttons.
    auto config = buttons_.find(id);
    if (config != buttons_.end() && !config->second.activateOnRelease) {
        ButtonConfiguration copy = config->second; // the action may remove the button
        Activate(copy);
    }
}

void AnimationWidget::ButtonReleased(int id) {
    if (waitState_ == kWaitMouseUp && id == awaitedId_ && FullyInTree()) {
        Resume();
    }
    auto config = buttons_.find(id);
    // Press and release split the buttons by activateOnRelease, so a click starts a button's
    // action only once.
    if (config != buttons_.end() && config->second.activateOnRelease) {
        ButtonConfiguration copy = config->second;
        Activate(copy);
    }
}

void AnimationWidget::ButtonEntered(int id) {
    if (waitState_ == kWaitMouseHover && id == awaitedId_ && FullyInTree()) {
        Resume();
    }
    auto config = buttons_.find(id);
    if (config != buttons_.end()) {
        ButtonConfiguration copy = config->second;
        ButtonConfigEntered(copy);
    }
}

void AnimationWidget::ButtonLeft(int id) {
    if (waitState_ == kWaitMouseLeave && id == awaitedId_ && FullyInTree()) {
        Resume();
    }
    auto config = buttons_.find(id);
    if (config != buttons_.end()) {
        ButtonConfiguration copy = config->second;
        ButtonConfigLeft(copy);
    }
}

// A manager can still be set while an ancestor has already been cut off, so the parents are
// followed to the top, which must be the manager itself.
bool AnimationWidget::FullyInTree() const {
    WidgetManager* manager = Manager();
    if (!manager) {
        return false;
    }
    const WidgetContainer* node = this;
    while (node->Parent()) {
        node = node->Parent();
    }
    return node == manager;
}

// ---- Objects and children ----

void AnimationWidget::WatchRemoval(Widget* widget) {
    auto* dynamic = dynamic_cast<DynamicWidget*>(widget);
    if (dynamic && dynamic != this) {
        dynamic->AddRemovalListener(this);
        watched_[widget] = dynamic;
    }
}

void AnimationWidget::UnwatchAll() {
    for (const auto& [widget, dynamic] : watched_) {
        dynamic->RemoveRemovalListener(this);
    }
    watched_.clear();
}

void AnimationWidget::AttachAsObject(const std::string& name, Widget* widget) {
    if (!widget) {
        return;
    }
    if (auto* dynamic = dynamic_cast<DynamicWidget*>(widget)) {
        dynamic->SetWidgetName(name);
        if (!dynamic->GetButtonListener()) {
            dynamic->SetButtonListener(this);
        }
    }
    // Watching, naming and registering come before the attachment, since attaching can start the
    // widget's own script at once.
    WatchRemoval(widget);
    if (!name.empty()) {
        variables_[name] = Value::Widget(dynamic_cast<ExtendedPropertyInterface*>(widget));
    }
    objects_[widget->Id()] = widget;
    layer_->AttachChild(widget);
}

void AnimationWidget::WidgetRemoved(Widget* widget) {
    auto button = buttons_.find(widget->Id());
    // The pointer is compared as well as the id, so an entry that now belongs to another widget is
    // kept.
    if (button != buttons_.end() && button->second.button == widget) {
        buttons_.erase(button);
    }
    auto watched = watched_.find(widget);
    if (watched == watched_.end()) {
        return;
    }
    // Converted to the interface type that variables hold, so that the comparison below is between
    // like pointers.
    ExtendedPropertyInterface* object = watched->second;
    watched_.erase(watched);
    auto registered = objects_.find(widget->Id());
    auto overlay = overlays_.find(widget->Id());
    bool isObject = registered != objects_.end() && registered->second == widget;
    bool isOverlay = overlay != overlays_.end() && overlay->second == widget;
    if (isObject) {
        objects_.erase(registered);
    }
    if (isOverlay) {
        overlays_.erase(overlay);
    }
    if (isObject || isOverlay) {
        // Each variable holding the object is erased, whatever its name, so no script value points
        // at a removed widget.
        for (auto it = variables_.begin(); it != variables_.end();) {
            if (it->second.Type() == ValueType::Widget && it->second.Object() == object) {
                it = variables_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (widget == awaitedObject_) {
        awaitedObject_ = nullptr;
        // Covers waits on an object, animation, controller or mouse event. While an ancestor is
        // being taken down the script must not go on.
        if (waitState_ >= kWaitObject && waitState_ <= kWaitMouseLeave && FullyInTree()) {
            Resume();
        }
    }
}

void AnimationWidget::SetCreatorListener(AnimationListener* listener) {
    if (creator_ == listener) {
        return;
    }
    if (creator_) {
        creator_->RemoveReporter(this);
    }
    creator_ = listener;
    if (creator_) {
        creator_->AddReporter(this);
    }
}

void AnimationWidget::ListenerGone(AnimationListener* listener) {
    if (creator_ == listener) {
        creator_ = nullptr;
    }
}

void AnimationWidget::AdoptChild(AnimationWidget* child) {
    // Set before the child is attached, so AttachedToParent finds a creator and leaves it in
    // place.
    child->SetCreatorListener(this);
    children_[child->Id()] = child;
}

void AnimationWidget::AnimationDone(int id) {
    // Erased before resuming, so the commands that follow no longer see the child. A wait for all
    // animations is not resumed here; Update finds children_ empty.
    children_.erase(id);
    if (waitState_ == kWaitAnimation && awaitedId_ == id && FullyInTree()) {
        Resume();
    }
}

void AnimationWidget::AnimationSignal(int id, const std::string& message) {
    if (auto* listener = dynamic_cast<AnimationListener*>(Parent())) {
        listener->AnimationSignal(id, message);
    }
}

// ---- Tree events ----

void AnimationWidget::RemoveFromParentKeeping() {
    // Must be set first: DetachedFromParent reads it to spare the script, and AttachedToManager
    // clears it.
    keep_ = true;
    Widget::RemoveFromParentKeeping();
}

void AnimationWidget::AttachedToParent(WidgetContainer* parent) {
    DynamicWidget::AttachedToParent(parent);
    if (!creator_) {
        if (auto* listener = dynamic_cast<AnimationListener*>(parent)) {
            SetCreatorListener(listener);
        }
    }
}

void AnimationWidget::AttachedToManager(WidgetManager* manager) {
    DynamicWidget::AttachedToManager(manager);
    if (clickArmed_) {
        manager->AddPressObserver(this);
    }
    if (keep_) {
        keep_ = false;
        return;
    }
    // A script started or queued outside the tree begins here.
    if (!AtListEnd() || !positions_.empty()) {
        Run(false);
    }
}

void AnimationWidget::DetachedFromManager(WidgetManager* manager) {
    // Tells the creator on leaving the tree, even if the script had not finished.
    if (creator_) {
        creator_->AnimationDone(Id());
    }
    if (clickArmed_) {
        clickArmed_ = false;
        manager->RemovePressObserver(this);
    }
    DynamicWidget::DetachedFromManager(manager);
}

void AnimationWidget::DetachedFromParent(WidgetContainer* parent) {
    if (!keep_) {
        // An ordinary removal drops all pending commands, so attaching the widget again does not
        // continue the old script.
        Reset();
    }
    DynamicWidget::DetachedFromParent(parent); // may delete this widget
}

AnimationWidget* AsAnimationWidget(const Value& value) {
    if (value.Type() != ValueType::Widget) {
        return nullptr;
    }
    return dynamic_cast<AnimationWidget*>(value.Object());
}

} // namespace zintra
