// What scripted buttons do: the scripts their hover and leave play and what a click starts.
#include "script/AnimationWidget.h"

namespace zintra {

void AnimationWidget::RegisterButton(const ButtonConfiguration& config) {
    // Keyed by the widget's id, so registering the same button again replaces its earlier
    // configuration. config.button is dereferenced here and must not be null.
    buttons_[config.button->Id()] = config;
}

void AnimationWidget::ButtonConfigEntered(const ButtonConfiguration& config) {
    // Returns before the leave script too: without a hover script, entering plays nothing, though
    // leaving still plays the leave script.
    if (config.hover.empty()) {
        return;
    }
    // With hover "a" and leave "b", entering asks for "b" and then "a"; leaving asks for "b"
    // alone.
    if (!config.leave.empty()) {
        PlayAfter(config.leave);
    }
    variables_["button_id"] = Value::String(ButtonName(config));
    PlayAfter(config.hover);
}

void AnimationWidget::ButtonConfigLeft(const ButtonConfiguration& config) {
    if (!config.leave.empty()) {
        PlayAfter(config.leave);
    }
}

std::string AnimationWidget::ButtonName(const ButtonConfiguration& config) const {
    // A button that is not a DynamicWidget, or a null one, fails the cast and yields an empty
    // name.
    auto* dynamic = dynamic_cast<DynamicWidget*>(config.button);
    return dynamic ? dynamic->WidgetName() : std::string();
}

void AnimationWidget::Activate(const ButtonConfiguration& config) {
    variables_["button_id"] = Value::String(ButtonName(config));
    switch (config.kind) {
        case ButtonConfiguration::Kind::Launch:
            // An empty parameter leaves the variable at the value an earlier launch gave it,
            // whereas "object" is overwritten on every launch.
            if (!config.parameter.empty()) {
                variables_["parameter"] = Value::String(config.parameter);
            }
            variables_["object"] = Value::Int(config.object);
            Play(config.action);
            break;
        case ButtonConfiguration::Kind::Call:
            CallDefinition(config.action);
            break;
        case ButtonConfiguration::Kind::Action:
            DoAction(config.action, config.parameter, config.object);
            break;
        case ButtonConfiguration::Kind::None:
            break;
    }
}

void AnimationWidget::CallDefinition(const std::string& name) {
    std::shared_ptr<AnimationDefinition> definition = environment_.Table().Find(name);
    // An unknown name leaves position and wait state untouched.
    if (!definition) {
        return;
    }
    // The script goes on where it stands (a wait starts again) once the called one returns.
    positions_.push_back(Position{listOwner_, list_, index_});
    // Shares ownership of the definition, because list_ points into its commands. The caller's
    // owner was saved with its position just above, before being overwritten.
    listOwner_ = definition;
    list_ = &definition->commands;
    index_ = 0;
    waitState_ = kWaitNone;
    if (FullyInTree()) {
        Run(false);
    }
}

} // namespace zintra
