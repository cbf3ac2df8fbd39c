/*
 * Turns shader text into pixel and vertex stages and puts them on the device. LoadShader() fetches
 * the text through a cache and builds a ShaderProgram, which makes one stage for each entry point
 * it finds. MakeShaderCurrent() applies both stages, and each stage sends its saved constants
 * again whenever it is applied. Releasing drops the compiled objects but keeps the source, so a
 * program can be created again until DetachDevice() cuts it off from its device.
 */
#include "gfx/ShaderProgram.h"

#include <atomic>
#include <mutex>

#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "pak/PakFiles.h"
#include "platform/GlShader.h"

namespace zintra {

namespace {

// Off until SetShadersSupported() turns it on; until then LoadShader() returns null.
std::atomic<bool> shadersSupported{false};

// File name -> text; only texts that were found and not empty are kept.
std::mutex sourceCacheMutex;
// Callers hold sourceCacheMutex while they use the returned map.
std::map<std::string, std::string>& SourceCache() {
    static std::map<std::string, std::string> cache;
    return cache;
}

} // namespace

ShaderStage::ShaderStage(RenderDevice& device, ShaderKind kind, const std::string& source)
    : device_(&device), kind_(kind), source_(source) {
    Create();
}

ShaderStage::~ShaderStage() {
    Release();
}

PixelShader::PixelShader(RenderDevice& device, const std::string& source)
    : ShaderStage(device, ShaderKind::Pixel, source) {}

VertexShader::VertexShader(RenderDevice& device, const std::string& source)
    : ShaderStage(device, ShaderKind::Vertex, source) {}

// Returns whether a compiled shader is there. A real compile failure is remembered, so that
// Apply() does not compile the same bad source on every use; Release() clears that memory.
bool ShaderStage::Create() {
    if (created_) {
        return true;
    }
    if (device_ == nullptr || compileFailed_) {
        return false;
    }
    DeviceLock lock(*device_);
    shader_ = device_->CompileShaderStage(kind_, source_);
    if (shader_ == nullptr) {
        // Without a ready device nothing was compiled; a later use tries again.
        compileFailed_ = device_->IsReady();
        return false;
    }
    created_ = true;
    return true;
}

// The failure flag is cleared before the early return, so a stage that never compiled also gets
// another try.
void ShaderStage::Release() {
    compileFailed_ = false;
    if (!created_) {
        return;
    }
    created_ = false;
    // Saved constants are keyed by their index in this compiled shader, which need not hold for
    // the next one. They have to be set again after a release.
    saved_.clear();
    if (device_ != nullptr) {
        // The device unbinds a deleted stage that is still bound.
        device_->DeleteShaderStage(shader_);
    }
    shader_.reset();
}

// A stage that cannot be created unbinds its kind, so the previous program's stage does not stay
// active.
void ShaderStage::Apply() {
    if (device_ == nullptr) {
        return;
    }
    DeviceLock lock(*device_);
    if (!Create()) {
        device_->SetShaderStage(kind_, nullptr);
        return;
    }
    device_->SetShaderStage(kind_, shader_.get());
    if (kind_ == ShaderKind::Vertex) {
        SetConstant("ProjMatrix", &device_->TargetProjection().m[0][0], 16);
    }
    device_->SetShaderStageDefaults(*shader_);
    // This runs after the defaults so that set values win over them. It also sends ProjMatrix
    // again, because SetConstant() saved it a few lines above.
    for (const auto& [index, saved] : saved_) {
        device_->SetShaderStageConstant(*shader_, index, saved.values.data(),
                                        static_cast<int>(saved.values.size()));
    }
}

// A value is saved only once the device has accepted it. Before the stage is created, or for an
// unknown name, the call returns false and nothing is kept for later.
bool ShaderStage::SetConstant(const std::string& name, const float* values, int count) {
    if (!created_ || device_ == nullptr || values == nullptr || count <= 0) {
        return false;
    }
    DeviceLock lock(*device_);
    int index = shader_->Find(name);
    if (index < 0 || !device_->SetShaderStageConstant(*shader_, index, values, count)) {
        return false;
    }
    SavedConstant& saved = saved_[index];
    saved.name = name;
    saved.values.assign(values, values + count);
    return true;
}

bool ShaderStage::HasConstant(const std::string& name) const {
    return shader_ != nullptr && shader_->Find(name) >= 0;
}

ShaderProgram::ShaderProgram(RenderDevice& device, const std::string& source) : device_(&device) {
    DeviceLock lock(device);
    device.RegisterShader(this);
    // The entry points are found by their text: a name right after a space and right before its
    // parenthesis.
    if (source.find(" PS(") != std::string::npos) {
        pixel_ = std::make_unique<PixelShader>(device, source);
    }
    if (source.find(" VS(") != std::string::npos) {
        vertex_ = std::make_unique<VertexShader>(device, source);
    }
    Create();
}

ShaderProgram::~ShaderProgram() {
    Release();
    pixel_.reset();
    vertex_.reset();
    if (device_ != nullptr) {
        device_->UnregisterShader(this);
    }
}

// The program counts as created even if a stage failed to compile. Further tries then come from
// the stage itself, when it is applied.
void ShaderProgram::Create() {
    if (created_ || device_ == nullptr) {
        return;
    }
    DeviceLock lock(*device_);
    if (pixel_ != nullptr) {
        pixel_->Create();
    }
    if (vertex_ != nullptr) {
        vertex_->Create();
    }
    created_ = true;
}

void ShaderProgram::Release() {
    if (!created_ || device_ == nullptr) {
        return;
    }
    DeviceLock lock(*device_);
    // Unbinding comes first, so the device is not left pointing at a program whose stages are
    // gone.
    if (device_->CurrentShader() == this) {
        ClearCurrentShader(*device_);
    }
    created_ = false;
    if (pixel_ != nullptr) {
        pixel_->Release();
    }
    if (vertex_ != nullptr) {
        vertex_->Release();
    }
}

// Release() has to run while device_ is still set, because it returns early without one.
// Afterwards the destructor no longer touches the device.
void ShaderProgram::DetachDevice() {
    Release();
    if (pixel_ != nullptr) {
        pixel_->DetachDevice();
    }
    if (vertex_ != nullptr) {
        vertex_->DetachDevice();
    }
    device_ = nullptr;
}

bool ShaderProgram::SetConstant(const std::string& name, float value) {
    return SetConstant(name, &value, 1);
}

bool ShaderProgram::SetConstant(const std::string& name, const float* values, int count) {
    bool taken = false;
    if (pixel_ != nullptr) {
        taken = pixel_->SetConstant(name, values, count);
    }
    if (vertex_ != nullptr) {
        // The call stands before "|| taken" so that it runs even when the pixel stage took the
        // value; a constant used by both stages must reach both.
        taken = vertex_->SetConstant(name, values, count) || taken;
    }
    return taken;
}

bool ShadersSupported() {
    return shadersSupported;
}

void SetShadersSupported(bool on) {
    shadersSupported = on;
}

// Returns empty text for a missing or empty file and does not cache that, so the file is looked
// for again next time. The file is read outside the lock, so two threads may both read it and
// store the same text.
std::string ShaderSourceText(const std::string& name) {
    const std::string fileName = name + ".glsl";
    {
        std::scoped_lock lock(sourceCacheMutex);
        auto found = SourceCache().find(fileName);
        if (found != SourceCache().end()) {
            return found->second;
        }
    }
    PakFileHandle file(FOpen("properties/" + fileName, "r"));
    if (file == nullptr) {
        return {};
    }
    std::string text;
    char line[512];
    // A line longer than 511 characters arrives in several pieces, and appending them joins it up
    // again.
    while (FGetS(line, sizeof(line), file.get()) != nullptr) {
        text += line;
    }
    if (!text.empty()) {
        std::scoped_lock lock(sourceCacheMutex);
        SourceCache()[fileName] = text;
    }
    return text;
}

// A null result means that shaders are off or the text is missing or empty. Source that fails to
// compile still gives a program.
std::unique_ptr<ShaderProgram> LoadShader(RenderDevice& device, const std::string& name) {
    if (!ShadersSupported()) {
        return nullptr;
    }
    std::string source = ShaderSourceText(name);
    if (source.empty()) {
        return nullptr;
    }
    return std::make_unique<ShaderProgram>(device, source);
}

void MakeShaderCurrent(ShaderProgram& program) {
    RenderDevice* device = program.Device();
    if (device == nullptr) {
        return;
    }
    DeviceLock lock(*device);
    program.Create();
    // A program already current is not applied again. Constants set on it meanwhile have gone
    // straight to the device through SetConstant().
    if (device->CurrentShader() == &program) {
        return;
    }
    device->SetCurrentShader(&program);
    if (program.Pixel() != nullptr) {
        program.Pixel()->Apply();
    } else {
        // A program without a pixel stage must clear that slot, or the previous program's stage
        // would stay bound. The vertex slot below works the same way.
        device->SetShaderStage(ShaderKind::Pixel, nullptr);
    }
    if (program.Vertex() != nullptr) {
        program.Vertex()->Apply();
    } else {
        device->SetShaderStage(ShaderKind::Vertex, nullptr);
    }
}

void ClearCurrentShader(RenderDevice& device) {
    DeviceLock lock(device);
    if (device.CurrentShader() == nullptr) {
        return;
    }
    device.SetShaderStage(ShaderKind::Pixel, nullptr);
    device.SetShaderStage(ShaderKind::Vertex, nullptr);
    device.SetCurrentShader(nullptr);
}

bool SetShaderConstant(ShaderProgram& program, const std::string& name, float value) {
    return program.SetConstant(name, value);
}

// Sends the target's current projection to the vertex stage in use. MakeShaderCurrent() would not
// do so, as it returns early for a program that is already current.
void UpdateProjectionConstant(RenderDevice& device) {
    ShaderProgram* program = device.CurrentShader();
    if (program != nullptr && program->Vertex() != nullptr) {
        program->Vertex()->SetConstant("ProjMatrix", &device.TargetProjection().m[0][0], 16);
    }
}

} // namespace zintra
