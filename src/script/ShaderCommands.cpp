// The script commands that give an object a shader program and feed its constants.
#include "expr/PropertyReference.h"
#include "gfx/ShaderProgram.h"
#include "script/AnimationWidget.h"

namespace zintra {

void AnimationWidget::AddShaderCommands(CommandTable& table) {
    table.Add({"shader", "set-shader-constant"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  script.ShaderCommand(command);
                  return ScriptStep::GoOn;
              });
}

void AnimationWidget::ShaderCommand(const AnimationCommand& command) {
    auto* object = dynamic_cast<DynamicWidget*>(ResolveTarget(command));
    if (!object) {
        return;
    }
    std::string name = Argument(command, "name", Value::String("")).ToString();
    if (command.name == "shader") {
        RenderDevice* device = environment_.Device();
        // Without a device or shader support the object draws as it did.
        object->SetShader(device ? LoadShader(*device, name) : nullptr);
        return;
    }
    if (command.Has("real_ptr")) {
        float* value = PropertyReference::ResolveFloat(Argument(command, "real_ptr", Value::Int(0)).ToInt());
        object->BindShaderConstant(name, value);
    } else if (command.Has("real") && object->Shader()) {
        object->Shader()->SetConstant(name, Argument(command, "real", Value::Real(0.0f)).ToReal());
    }
}

} // namespace zintra
