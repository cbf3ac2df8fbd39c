#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/DrawState.h"
#include "core/Rect.h"
#include "core/Vertex.h"
#include "gfx/DeviceInfo.h"
#include "gfx/FrameRecorder.h"
#include "gfx/SurfacePool.h"
#include "gfx/TextureSet.h"

namespace zintra {

class GlDevice;
class Graphics;
class ImageSurface;
class ShaderProgram;
struct GlShader;
enum class ShaderKind;

// How the application's window and context are handed to the device.
struct DeviceConfig {
    // An SDL_Window* made with an OpenGL 3.3 core context, and that SDL_GLContext.
    void* window = nullptr;
    void* glContext = nullptr;
    // The fixed size every frame is drawn at.
    int logicalWidth = 1024;
    int logicalHeight = 768;
    bool windowed = true;
    // Fill the whole window instead of keeping the aspect ratio.
    bool stretch = false;
    // For the size report in full screen; 0 takes the window's size.
    int desktopWidth = 0;
    int desktopHeight = 0;
    // Texture capabilities to report instead of the device's own (never above them), so that the
    // texture-piece rules can run under other limits.
    std::optional<DeviceCapabilities> capabilities;
    // Off: the device reports shaders as unsupported and everything draws with the built-in stages.
    bool shaders = true;
};

// The owner of the OpenGL device for the whole process: the draw buffer of the logical size that
// every frame is drawn into, the back buffer it is presented onto (scaled and centred), the software
// cursor, and the device lock. Render targets (ImageSurface) send their geometry through it. One per
// process, owned by the application; images it uploaded are detached when it goes.
class RenderDevice {
public:
    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Returns a result code (kResultOk, ...). The calling thread becomes the device's main thread.
    int Init(const DeviceConfig& config);
    bool IsReady() const { return ready_; }
    // Before the device is made again and at shutdown: images keep their pixels and lose their device
    // objects (they are uploaded again on their next draw); the draw buffer and back buffer go.
    void ReleaseDeviceResources();

    // Presents the draw buffer into the window.
    void Present();
    // A frame of the widget tree: between the two, draws into the draw buffer are held back, and the
    // end draws only the parts of the picture that differ from the last frame's (see FrameRecorder).
    // EndFrame returns whether any pixel may have changed.
    void BeginFrame();
    bool EndFrame();
    // The next present shows the whole frame, not only what changed (the window lost its picture).
    void PresentWholeFrameNext();
    // Pixels drawn again at the ends of frames, over the device's life (for measuring).
    long long RedrawnPixels() const { return redrawnPixels_; }
    // Called before an image's picture changes: a held-back draw that reads it is drawn first.
    void BeforeImageChange(ImageSurface& image);
    // Makes an image the current render target and begins a scene there; false when it cannot be drawn into.
    bool SetRenderTarget(ImageSurface& target);
    // Begins a scene on the current render target (the draw buffer when none is current).
    bool BeginSceneIfNeeded();
    // Re-reads the window's drawable size and fits the presentation rectangle to it.
    void WindowResized();
    const PresentationGeometry& Presentation() const { return geometry_; }
    // The desktop (the drawable when no desktop size was given) has the logical size's aspect
    // ratio: stretching would change nothing.
    bool DesktopHasLogicalAspect() const { return desktopHasLogicalAspect_; }
    // A window position in logical coordinates (may fall outside the draw buffer in the bars).
    FPoint WindowToLogical(float x, float y) const;
    int LogicalWidth() const { return config_.logicalWidth; }
    int LogicalHeight() const { return config_.logicalHeight; }
    const DeviceLimits& Limits() const { return limits_; }

    // The target of all game drawing; null before Init.
    ImageSurface* DrawBuffer() const { return drawBuffer_.get(); }
    ImageSurface* BackBuffer() const { return backBuffer_.get(); }
    // A new render target holding a copy of the draw buffer (for frozen screens).
    std::unique_ptr<ImageSurface> CopyDrawBuffer();
    // The draw buffer as ARGB pixels, rows top to bottom.
    bool ReadDrawBuffer(std::vector<uint32_t>& argb, int* width, int* height);
    // Writes the draw buffer as a PNG file.
    bool SaveScreenshot(const std::string& path);

    // Cursor. Returns whether the device draws the cursor; softwareOn gets the same.
    bool SetCursorImage(ImageSurface* image, bool* softwareOn);
    // Draws a widget as the cursor at the cursor position; empty for none.
    void SetCursorWidget(std::function<void(Graphics&)> drawCursor);
    // Called from the cursor thread; presents again.
    void SetCursorPosition(int x, int y);
    bool IsSoftwareCursor() const { return softwareCursor_; }
    // A cursor is drawn into the frame at each present (an image or widget as the software cursor);
    // may be asked from any thread.
    bool DrawsCursor() const { return drawsCursor_; }
    // The configured hot spot of a cursor image, by name.
    void SetHotSpotLookup(std::function<std::optional<FPoint>(const std::string&)> lookup) {
        hotSpotLookup_ = std::move(lookup);
    }

    // The application's suspension flags.
    void SetDrawingSuspended(bool on) { drawingSuspended_ = on; }
    void SetPresentationSuspended(bool on) { presentationSuspended_ = on; }

    // Where the size report goes (the log), and where failed device calls are recorded ("label: error").
    void SetLogSink(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }
    void SetFailureSink(std::function<void(const std::string&)> sink) { failureSink_ = std::move(sink); }
    std::string LastFailure() const;
    bool RenderTargetFailed() const { return renderTargetFailed_; }

    // The recursive device lock; the GL context follows it between threads. The main thread keeps the
    // context between locks and gives it up at its next unlock when a loading thread waits for it.
    void LockDevice();
    void UnlockDevice();
    // Gives the context up now (outside the lock): a main thread that is about to block on a loading
    // thread (joining it, waiting for its flag without drawing) calls this first.
    void ReleaseContext();

    // Blend shaders of the modes Multiply, Overlay and Softlight; without one such draws are Normal.
    void SetBlendShader(DrawMode mode, ShaderProgram* shader);
    ShaderProgram* BlendShader(DrawMode mode) const;
    // Scratch image 0 or 1 for shader blends, at least this large.
    ImageSurface* ScratchImage(int index, int width, int height);
    SurfacePool& LayerPool() { return *layerPool_; }
    int DrawCalls() const;
    // Waits until the device has carried out every call (for measuring).
    void Finish();

    // Shader programs (ShaderProgram.h drives these, under the device lock). Every live program is in
    // the device's shader set, so that releasing the device resources releases it too.
    void RegisterShader(ShaderProgram* program);
    void UnregisterShader(ShaderProgram* program);
    ShaderProgram* CurrentShader() const { return currentShader_; }
    void SetCurrentShader(ShaderProgram* program) { currentShader_ = program; }
    // Compiles a stage; null when the device is not ready or the source does not compile, in which case
    // the compiler's messages are reported (a message box unless a sink is set).
    std::unique_ptr<GlShader> CompileShaderStage(ShaderKind kind, const std::string& source);
    void DeleteShaderStage(std::unique_ptr<GlShader>& stage);
    // The stage draws use from now on; null switches that kind of shading off.
    void SetShaderStage(ShaderKind kind, GlShader* stage);
    // Sets a constant's value on the device; every constant back at its declared value.
    bool SetShaderStageConstant(GlShader& stage, int index, const float* values, int count);
    void SetShaderStageDefaults(GlShader& stage);
    // The projection of the current render target (16 floats, as a mat4 uniform takes them).
    const Matrix4& TargetProjection() const;
    // How many shader calls (stage and constant settings) were sent; for checking that nothing is resent.
    int ShaderCalls() const { return shaderCalls_; }
    void SetShaderErrorSink(std::function<void(const std::string&)> sink) {
        shaderErrorSink_ = std::move(sink);
    }

    // Used by ImageSurface. The scissor clip is in target pixels; none or the whole target switch it off.
    void Draw(ImageSurface& target, const DrawState& state, ImageSurface* image, ImageSurface* second,
              const std::optional<FRect>& scissorClip, Primitive primitive, std::span<const Vertex> vertices,
              std::span<const uint32_t> indices, bool exact = false);
    // Sets a rectangle to one packed premultiplied colour, transparent black by default.
    void ClearRect(ImageSurface& target, const IRect& rect, uint32_t argb = 0);
    void ClearStencil(ImageSurface& target);
    // Reads a render target back into its system copy.
    bool ReadBack(ImageSurface& image);
    // Reads a plain image's textures back into its system copy when they hold its current version.
    bool ReadTextures(ImageSurface& image);
    // Creates or refreshes an image's textures (a render target's framebuffer). For single-frame images
    // the cell at the point is uploaded (without a point: none when textures exist, else the first).
    bool UploadImage(ImageSurface& image, std::optional<FPoint> point = std::nullopt);
    // Gives an image a surface to draw into, holding its current picture.
    bool EnsureSurface(ImageSurface& image);
    // Drops the render-target surface only, or the textures only.
    void DropSurface(ImageSurface& image);
    void DropTextures(ImageSurface& image);
    // Drops the textures of plain images that no draw has used in the last `idleFrames` frames and
    // whose system copy still holds their picture; the next draw uploads them again. Returns the
    // texture bytes freed. For a change of screen: the last screen's pictures stop taking memory twice.
    size_t DropIdleTextures(long long idleFrames);
    // Render targets register when made, so that the device can detach them when it goes.
    void RegisterImage(ImageSurface& image);
    // Images on the device, their texture memory in the 32-bit and 16-bit formats, and the memory
    // of the drawing surfaces.
    struct MemoryReport {
        int images = 0;
        size_t textureBytes8888 = 0;
        size_t textureBytes4444 = 0;
        int surfaces = 0;
        size_t surfaceBytes = 0;
    };
    MemoryReport Memory();
    // Drops an image's device objects (they are made again when needed).
    void DropDeviceObjects(ImageSurface& image);
    // Drops an image's device objects and forgets it; from its destructor.
    void ReleaseImage(ImageSurface& image);

private:
    bool SelectTarget(ImageSurface& target);
    // Binds a target on the GL device and refreshes the current shader's projection.
    bool BindTarget(ImageSurface& target);
    // Gives the selected target a stencil the first time a draw needs one. The window only ever
    // takes finished frames (blits and clears) and has none.
    bool EnsureStencil(ImageSurface& target);
    // The picture a drawn cursor goes onto; false when the device cannot make it.
    bool MakeCursorCopy();
    bool UploadRenderTarget(ImageSurface& image);
    void DeleteTextures(TextureSet& textures);
    // Draws an image whose textures are not one texture of its own size: per piece, with the triangles cut
    // to the piece and their coordinates moved into it.
    // Holds a draw back when a frame is being recorded; false when it is to be drawn now. Ends the
    // recording first when the draw would disturb it.
    bool HoldBack(ImageSurface& target, const DrawState& state, ImageSurface* image, ImageSurface* second,
                  const std::optional<IRect>& scissor, Primitive primitive, std::span<const Vertex> vertices,
                  std::span<const uint32_t> indices, bool exact);
    // The target is about to change outside the recording.
    void BeforeTargetChange(ImageSurface& target);
    // Draws what was held back so far, whole, and lets the rest of the frame draw at once.
    void AbandonFrame();
    void Replay(const std::vector<IRect>& damage);
    // Brings the sources of a draw onto the device; false when one cannot be.
    bool UploadSources(ImageSurface* image, ImageSurface* second, std::span<const Vertex> vertices);
    void DrawNow(ImageSurface& target, const DrawState& state, ImageSurface* image, ImageSurface* second,
                 const std::optional<IRect>& scissor, Primitive primitive, std::span<const Vertex> vertices,
                 std::span<const uint32_t> indices, bool exact);
    void DrawPieces(ImageSurface& image, ImageSurface* second, std::span<const Vertex> vertices,
                    std::span<const uint32_t> indices, bool exact);
    void Fail(const std::string& label, const std::string& error);
    void Log(const std::string& text);
    // Draws the cursor at cursorDrawn_.
    void DrawCursor(Graphics& graphics);
    // Where the cursor image at cursorDrawn_ lies in the frame; none for a cursor widget.
    std::optional<IRect> CursorArea() const;
    // Refreshes drawsCursor_ after the cursor changed.
    void NoteCursor();

    std::unique_ptr<GlDevice> gl_;
    std::recursive_mutex mutex_;
    // The second lock Init holds.
    std::mutex initMutex_;
    int lockDepth_ = 0;
    std::thread::id mainThread_;
    std::thread::id contextOwner_;
    std::atomic<int> contextWaiters_{0};

    DeviceConfig config_;
    bool ready_ = false;
    DeviceLimits limits_;
    PresentationGeometry geometry_;
    bool desktopHasLogicalAspect_ = false;
    std::unique_ptr<ImageSurface> backBuffer_;
    std::unique_ptr<ImageSurface> drawBuffer_;
    // Made when a drawn cursor first needs it.
    std::unique_ptr<ImageSurface> cursorCopy_;
    std::unique_ptr<ImageSurface> scratch_[2];
    std::unique_ptr<SurfacePool> layerPool_;
    ImageSurface* currentTarget_ = nullptr;
    bool sceneBegun_ = false;
    FrameRecorder recorder_;
    // Frames begun over the device's life.
    long long frameCount_ = 0;
    // Read without the lock by image changes on loading threads.
    std::atomic<bool> recording_{false};
    long long redrawnPixels_ = 0;
    // What changed in the draw buffer since the last present, unless all of it may have.
    std::vector<IRect> unpresented_;
    bool unpresentedWhole_ = true;
    // The window shows a whole frame presented earlier (it keeps its picture between presents).
    bool windowHoldsFrame_ = false;
    // Where the window shows a drawn cursor (empty: none), unless a cursor widget put it anywhere.
    IRect cursorOnWindow_;
    bool cursorOnWindowKnown_ = true;
    std::set<ImageSurface*> images_;
    ShaderProgram* blendShaders_[3] = {};
    std::set<ShaderProgram*> shaders_;
    ShaderProgram* currentShader_ = nullptr;
    int shaderCalls_ = 0;
    std::function<void(const std::string&)> shaderErrorSink_;

    bool softwareCursor_ = true;
    ImageSurface* cursorImage_ = nullptr;
    std::function<void(Graphics&)> cursorWidget_;
    std::atomic<bool> drawsCursor_{false};
    std::atomic<int> cursorX_{0};
    std::atomic<int> cursorY_{0};
    FPoint cursorDrawn_;
    FPoint hotSpot_;
    std::function<std::optional<FPoint>(const std::string&)> hotSpotLookup_;
    std::map<ImageSurface*, void*> systemCursors_;

    std::atomic<bool> drawingSuspended_{false};
    std::atomic<bool> presentationSuspended_{false};
    std::atomic<bool> renderTargetFailed_{false};
    std::function<void(const std::string&)> log_;
    std::function<void(const std::string&)> failureSink_;
    mutable std::mutex failureMutex_;
    std::string lastFailure_;
};

// Holds the device lock for a scope.
class DeviceLock {
public:
    explicit DeviceLock(RenderDevice& device) : device_(device) { device_.LockDevice(); }
    ~DeviceLock() { device_.UnlockDevice(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    RenderDevice& device_;
};

} // namespace zintra
