#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/DeviceTexture.h"
#include "core/DrawState.h"
#include "core/Rect.h"
#include "core/Vertex.h"
#include "platform/GlShader.h"
#include "platform/WindowPresenter.h"

namespace zintra {

// Every OpenGL call of the renderer: one GL 3.3 core context made by SDL, textures, framebuffers with
// stencil, the built-in program that stands in for fixed-function texture stages, authors' shader
// stages (linked with each other or with the built-in stages as draws need them), the blend, stencil
// and scissor state (each cached so only changes are sent) and read-back. Owned by RenderDevice, which
// holds the device lock around every call.
class GlDevice {
public:
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // window is an SDL_Window*, context its SDL_GLContext. Returns false with a reason.
    bool Init(void* window, void* context, std::string* error);
    // Drops every GL object this class made (not the images' objects).
    void Shutdown();
    bool IsInitialized() const { return programs_[0].id != 0; }

    // The context follows the device lock between threads.
    void MakeCurrent();
    // threadCleanup: the calling thread is not SDL's main thread and may end soon.
    void ReleaseCurrent(bool threadCleanup = false);
    bool IsCurrent() const;

    void GetDrawableSize(int* width, int* height) const;
    int MaxTextureSize() const { return maxTextureSize_; }

    // Failed calls are reported with their label and the error's name.
    void SetFailureHandler(std::function<void(const std::string& label, const std::string& error)> handler) {
        onFailure_ = std::move(handler);
    }

    // pixels: ARGB (or A4R4G4B4 words), rows top to bottom; null fills with 0.
    bool CreateTexture(DeviceTexture& texture, int width, int height, const void* pixels,
                       TextureFormat format = TextureFormat::A8R8G8B8);
    bool UpdateTexture(DeviceTexture& texture, int width, int height, const void* pixels,
                       TextureFormat format = TextureFormat::A8R8G8B8);
    // The whole texture as ARGB, rows top to bottom (A4R4G4B4 widened with low bits 0).
    bool ReadTexture(const DeviceTexture& texture, TextureFormat format, uint32_t* argb);
    // A texture with a framebuffer, cleared to transparent black. Most targets never draw with the
    // stencil, so the depth-stencil buffer waits for AttachStencil.
    bool CreateRenderTarget(DeviceTexture& texture, int width, int height);
    // Gives the bound render target a depth-stencil buffer with the stencil cleared, when it has none.
    bool AttachStencil(DeviceTexture& texture);
    void DeleteTexture(DeviceTexture& texture);

    // Binds a render target (null: the window). Rows of framebuffer textures run top to bottom in
    // memory; the window's run bottom to top, so its projection and scissor are flipped.
    bool BindTarget(const DeviceTexture* target, int width, int height);
    // Forgets what is bound and applied, so the next calls send everything again.
    void InvalidateState();

    void ApplyDrawState(const DrawState& state, int textureCount);
    // Nothing for no scissor; rectangle in target pixels.
    void SetScissor(const std::optional<IRect>& rect);
    // exact: whole-pixel, unscaled texture mapping, sampled from the nearest texel.
    void Draw(Primitive primitive, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
              const DeviceTexture* texture0, const DeviceTexture* texture1, bool exact = false);
    // Copies a framebuffer region onto the window (scaled, linearly filtered when sizes differ).
    void BlitToWindow(const DeviceTexture& source, const IRect& from, const IRect& to, int windowHeight);
    // Sets the rectangle of the bound target to one colour (packed premultiplied ARGB).
    void ClearRect(const IRect& rect, uint32_t argb = 0);
    void ClearStencil();
    // ARGB, rows top to bottom, from the bound target.
    bool ReadPixels(const IRect& rect, uint32_t* argb);
    // The window keeps its picture between presents: a present may copy only what changed.
    bool WindowKeepsPicture() const { return presenter_.KeepsPicture(); }
    // Shows the window: the given rectangles of it (window pixels, rows top to bottom) when it keeps
    // its picture, else the whole back buffer.
    void PresentWindow(std::span<const IRect> rects, int windowHeight);
    void Finish();
    int DrawCalls() const { return drawCalls_; }

    // Compiles a stage of an author's program and reads its constant table. Null with the compiler's
    // messages in errors.
    std::unique_ptr<GlShader> CreateShader(ShaderKind kind, const std::string& source, std::string* errors);
    // Deletes the stage's GL objects and every program linked with it; the stage is unbound if bound.
    void DeleteShader(GlShader& shader);
    // The stage later draws use; null switches that stage back to the built-in one.
    void SetShader(ShaderKind kind, GlShader* shader);
    GlShader* CurrentShader(ShaderKind kind) const { return kind == ShaderKind::Pixel ? pixel_ : vertex_; }
    // The projection of the bound target, as the built-in vertex stage applies it.
    const Matrix4& Projection() const { return projection_; }

private:
    struct Program {
        uint32_t id = 0;
        int view = -1;
        int projection = -1;
        int viewVersion = -1;
        int projectionVersion = -1;
    };
    // An author's stage linked with the other stage (an author's or the built-in one).
    struct LinkedProgram {
        Program program;
        const GlShader* pixel = nullptr;
        const GlShader* vertex = nullptr;
        uint64_t pixelVersion = 0;
        uint64_t vertexVersion = 0;
        // Per constant of each stage, the locations of its elements in this program.
        std::vector<std::vector<int>> pixelLocations;
        std::vector<std::vector<int>> vertexLocations;
    };
    using LinkKey = std::tuple<const GlShader*, const GlShader*, int>;

    bool Check(const char* label);
    void BindProgram(Program& program);
    // Makes the program of the bound stages and the draw's texture count current.
    void SelectProgram();
    LinkedProgram* Linked(const LinkKey& key);
    void SendBlend(DrawMode mode);

    void* window_ = nullptr;
    void* context_ = nullptr;
    std::function<void(const std::string&, const std::string&)> onFailure_;
    // The built-in programs for draws with 0, 1 and 2 textures, and their stages, kept for linking with
    // authors' stages.
    Program programs_[3];
    uint32_t builtInVertex_ = 0;
    uint32_t builtInFragment_[3] = {};
    uint32_t currentProgram_ = 0;
    GlShader* pixel_ = nullptr;
    GlShader* vertex_ = nullptr;
    // A failed link is kept too (id 0), so it is not tried at every draw.
    std::map<LinkKey, LinkedProgram> linked_;
    Matrix4 view_;
    Matrix4 projection_;
    int viewVersion_ = 0;
    int projectionVersion_ = 0;
    uint32_t vertexArray_ = 0;
    uint32_t vertexBuffer_ = 0;
    uint32_t indexBuffer_ = 0;
    uint32_t samplers_[4] = {};
    int boundSampler_ = -1;
    int maxTextureSize_ = 0;
    int drawCalls_ = 0;
    WindowPresenter presenter_;

    // Cached state: what the device was last sent.
    bool targetValid_ = false;
    uint32_t boundFramebuffer_ = 0;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    bool flipY_ = false;
    bool stateValid_ = false;
    DrawState state_;
    int textureCount_ = -1;
    bool scissorOn_ = false;
    IRect scissor_;
    uint32_t boundTexture0_ = 0;
    uint32_t boundTexture1_ = 0;
    bool lineSmooth_ = false;
};

} // namespace zintra
