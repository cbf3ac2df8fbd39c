#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zintra {

class RenderDevice;
struct GlShader;
enum class ShaderKind;

// One stage of a shader program: the program's text compiled for that stage, its constant table and
// the last value given to each constant, which is sent again every time the stage is applied. Owned by
// its ShaderProgram; every call runs under the device lock.
class ShaderStage {
public:
    ShaderStage(const ShaderStage&) = delete;
    ShaderStage& operator=(const ShaderStage&) = delete;
    ~ShaderStage();

    ShaderKind Kind() const { return kind_; }
    bool IsCreated() const { return created_; }
    // Compiles the text on the device. A text that does not compile has its messages shown once and is
    // not compiled again until the device resources are released (the result would be the same).
    bool Create();
    // Drops the device objects and the saved constants.
    void Release();
    // Binds the stage (or switches its kind of shading off when it cannot be created), then its
    // constants: the declared defaults first, then every saved value.
    void Apply();
    // Sets a constant (as many floats as given, from its first element on) and saves the value. False,
    // with nothing changed, when the stage is not created or does not use a constant of that name.
    bool SetConstant(const std::string& name, const float* values, int count);
    // Whether the stage's code uses a constant of that name.
    bool HasConstant(const std::string& name) const;

    // The device goes before the program (the program then compiles nowhere).
    void DetachDevice() { device_ = nullptr; }

protected:
    ShaderStage(RenderDevice& device, ShaderKind kind, const std::string& source);

private:
    struct SavedConstant {
        std::string name;
        std::vector<float> values;
    };

    RenderDevice* device_;
    ShaderKind kind_;
    std::string source_;
    // The compiled stage and its constant table; null until created.
    std::unique_ptr<GlShader> shader_;
    bool created_ = false;
    bool compileFailed_ = false;
    // By index in the constant table.
    std::map<int, SavedConstant> saved_;
};

// The stage that runs the text's "PS" function for every pixel drawn.
class PixelShader : public ShaderStage {
public:
    PixelShader(RenderDevice& device, const std::string& source);
};

// The stage that runs the text's "VS" function for every vertex drawn.
class VertexShader : public ShaderStage {
public:
    VertexShader(RenderDevice& device, const std::string& source);
};

// A program from one source text with a pixel stage, a vertex stage or both; either kind of shading
// it lacks is off (the built-in stage draws) while it is current. Made by LoadShader and owned by the
// caller (the application for the blend modes, widgets for their own); it must go before its device,
// or the device detaches it. The device releases it with its resources; it compiles again at its next
// use, with its constants back at their declared values.
class ShaderProgram {
public:
    // Joins the device's shader set and creates the stages the text defines: " PS(" makes a pixel
    // stage, " VS(" a vertex stage.
    ShaderProgram(RenderDevice& device, const std::string& source);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void Create();
    void Release();
    bool IsCreated() const { return created_; }
    RenderDevice* Device() const { return device_; }
    void DetachDevice();

    PixelShader* Pixel() const { return pixel_.get(); }
    VertexShader* Vertex() const { return vertex_.get(); }

    // Sets the constant on each stage that has one of that name; true when a stage took it.
    bool SetConstant(const std::string& name, float value);
    bool SetConstant(const std::string& name, const float* values, int count);

private:
    RenderDevice* device_;
    std::unique_ptr<PixelShader> pixel_;
    std::unique_ptr<VertexShader> vertex_;
    bool created_ = false;
};

// Whether the device runs shader programs (set when it starts). Process-wide, since there is one device.
bool ShadersSupported();
void SetShadersSupported(bool on);

// The text of "properties/NAME.glsl" read through the archive layer, kept in a process-wide cache; empty
// when the file is missing or empty (a missing file is tried again on the next request).
std::string ShaderSourceText(const std::string& name);

// A program from "properties/NAME.glsl"; null when shaders are not supported or the text is missing or
// empty. The caller owns the program.
std::unique_ptr<ShaderProgram> LoadShader(RenderDevice& device, const std::string& name);

// Makes the program current on its device (creating it first when released); nothing is sent when it
// already is. Draws that carry a program call this.
void MakeShaderCurrent(ShaderProgram& program);
// Switches both kinds of shading off when a program is current.
void ClearCurrentShader(RenderDevice& device);
bool SetShaderConstant(ShaderProgram& program, const std::string& name, float value);
// Sets the current program's "ProjMatrix" to the current render target's projection, when the program
// has a vertex stage. Called each time a surface becomes the render target.
void UpdateProjectionConstant(RenderDevice& device);

} // namespace zintra
