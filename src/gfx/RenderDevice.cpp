/*
 * Draws triangles and clears into render targets through OpenGL, holding a frame's draws back so
 * that just the changed parts of the draw buffer are repainted. A draw enters at Draw, which
 * passes it to HoldBack; that either records it or lets DrawNow upload the sources, bind the
 * target and issue the call. Between BeginFrame and EndFrame the recorder collects calls, and
 * EndFrame replays them inside the damaged rectangles. Anything the recorder cannot follow goes
 * through AbandonFrame, which replays the held calls at once and leaves the rest of the frame to
 * be drawn directly. Device work runs under a nesting DeviceLock, which also moves the GL context
 * between threads. Init must succeed before anything is drawn, and ReleaseDeviceResources saves
 * pictures from the GPU before the context goes.
 */
#include "gfx/RenderDevice.h"

#include <algorithm>
#include <functional>

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/ShaderProgram.h"
#include "platform/GlDevice.h"
#include "platform/GlShader.h"
#include "platform/System.h"
#include "platform/SystemCursor.h"

namespace zintra {

namespace {

// Index into blendShaders_ for the three modes that have a slot there. For other modes the result
// is -1, which makes SetBlendShader do nothing and BlendShader return null.
int ShaderSlot(DrawMode mode) {
    switch (mode) {
        case DrawMode::Multiply:
            return 0;
        case DrawMode::Overlay:
            return 1;
        case DrawMode::Softlight:
            return 2;
        default:
            return -1;
    }
}

// The range test relies on the stencil modes standing next to each other in DrawMode, from
// StencilSet to StencilInvert: a mode inserted between them would count as a stencil mode too.
bool UsesStencil(const DrawState& state) {
    return state.stencilTest != 0 || (state.mode >= DrawMode::StencilSet && state.mode <= DrawMode::StencilInvert);
}

} // namespace

RenderDevice::RenderDevice()
    : gl_(std::make_unique<GlDevice>()), layerPool_(std::make_unique<SurfacePool>(this)) {
    gl_->SetFailureHandler(
        [this](const std::string& label, const std::string& error) { Fail(label, error); });
}

RenderDevice::~RenderDevice() {
    ReleaseDeviceResources();
    DeviceLock lock(*this);
    // Programs that outlive the device keep their source and compile nowhere.
    for (ShaderProgram* program : std::set<ShaderProgram*>(shaders_)) {
        // The loop walks a copy of the set because UnregisterShader erases from shaders_, and
        // erasing the element under the loop would invalidate its iterator.
        program->DetachDevice();
    }
    shaders_.clear();
    for (ImageSurface* image : images_) {
        image->DetachDevice();
    }
    images_.clear();
}

// Returns with mutex_ held; UnlockDevice lets it go. Locks nest on one thread, so a depth above
// zero seen just after mutex_.lock() means that this thread already holds the device and may go on
// at once.
void RenderDevice::LockDevice() {
    std::thread::id self = std::this_thread::get_id();
    bool waiting = false;
    for (;;) {
        mutex_.lock();
        // The context can be current on one thread only: a thread that finds it held by another thread
        // (which has left the lock but keeps it current) waits for that thread to give it back.
        if (lockDepth_ > 0 || contextOwner_ == std::thread::id() || contextOwner_ == self ||
            !gl_->IsInitialized()) {
            break;
        }
        // A thread counts itself once, however many rounds it waits. UnlockDevice reads the count
        // to see whether the main thread should give up the context it would otherwise keep.
        if (!waiting) {
            waiting = true;
            ++contextWaiters_;
        }
        // The mutex must be free during the sleep, or the owning thread could not get in to
        // release the context and both would wait forever.
        mutex_.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (waiting) {
        --contextWaiters_;
    }
    // Another context may have been made current on this thread (a second renderer), so the check is
    // made at every outermost lock; it costs a thread-local read.
    if (++lockDepth_ == 1 && gl_->IsInitialized()) {
        gl_->MakeCurrent();
        contextOwner_ = self;
    }
}

// The context is given back at the outermost unlock alone: going from depth 2 to 1 changes
// nothing. A worker thread hands it back each time, while the main thread keeps it between locks
// unless someone waits, which saves a switch per draw. The release comes before mutex_.unlock(),
// so that the next thread in sees contextOwner_ already cleared.
void RenderDevice::UnlockDevice() {
    if (--lockDepth_ == 0 && contextOwner_ == std::this_thread::get_id() &&
        (std::this_thread::get_id() != mainThread_ || contextWaiters_ > 0)) {
        gl_->ReleaseCurrent(std::this_thread::get_id() != mainThread_);
        contextOwner_ = std::thread::id();
    }
    mutex_.unlock();
}

// Takes mutex_ directly, since a DeviceLock would first make the context current again. Inside a
// device lock, or on a thread that does not own the context, it does nothing. A thread polling in
// LockDevice finds the owner cleared on its next round.
void RenderDevice::ReleaseContext() {
    std::scoped_lock lock(mutex_);
    if (lockDepth_ == 0 && contextOwner_ == std::this_thread::get_id()) {
        gl_->ReleaseCurrent(std::this_thread::get_id() != mainThread_);
        contextOwner_ = std::thread::id();
    }
}

int RenderDevice::Init(const DeviceConfig& config) {
    std::scoped_lock initLock(initMutex_);
    DeviceLock lock(*this);
    // A second Init starts from a released device: pictures held on the GPU are read back before
    // the old context is shut down.
    if (ready_) {
        ReleaseDeviceResources();
    }
    config_ = config;
    // The thread that calls Init becomes the one that may keep the context current between locks.
    mainThread_ = std::this_thread::get_id();
    std::string error;
    if (!gl_->Init(config.window, config.glContext, &error)) {
        Log("Failed to initialize OpenGL: " + error + "\n");
        gl_->Shutdown();
        SetShadersSupported(false);
        return kResultDirectXCreateFail;
    }
    // OpenGL 3.3 always runs programs of both kinds.
    SetShadersSupported(config.shaders);
    // Set by hand because the lock above was taken before the device was initialised, so
    // LockDevice made nothing current and noted no owner. Without it UnlockDevice would not
    // recognise this thread as the owner and would never hand the context to a waiting one.
    contextOwner_ = mainThread_;
    DeviceCapabilities caps;
    caps.maxTextureWidth = caps.maxTextureHeight = gl_->MaxTextureSize();
    // Capabilities asked for by the caller can lower the texture limits but not raise them past
    // the device: with a device maximum of 4096, a wish for 2048 stays 2048 and one for 8192
    // becomes 4096.
    if (config.capabilities) {
        DeviceCapabilities wanted = *config.capabilities;
        wanted.maxTextureWidth = std::min(wanted.maxTextureWidth, caps.maxTextureWidth);
        wanted.maxTextureHeight = std::min(wanted.maxTextureHeight, caps.maxTextureHeight);
        caps = wanted;
    }
    limits_ = LimitsFromCapabilities(caps);

    int screenWidth = 0;
    int screenHeight = 0;
    gl_->GetDrawableSize(&screenWidth, &screenHeight);
    Log(SizeReportLine("Application requests ", config.logicalWidth, config.logicalHeight));
    // A desktop size that is not positive falls back to the drawable size. The comparison below
    // then needs no division: 800x600 on 1600x1200 gives 800 * 1200 = 1600 * 600 = 960000, so the
    // shapes match, while on 1920x1080 it gives 864000 against 1152000. The products are made in
    // long long to keep large sizes from overflowing.
    int desktopWidth = config.desktopWidth > 0 ? config.desktopWidth : screenWidth;
    int desktopHeight = config.desktopHeight > 0 ? config.desktopHeight : screenHeight;
    // Equal reduced ratios are equal cross products.
    desktopHasLogicalAspect_ = static_cast<long long>(config.logicalWidth) * desktopHeight ==
                               static_cast<long long>(desktopWidth) * config.logicalHeight;
    if (config.windowed) {
        Log(SizeReportLine("Window is            ", screenWidth, screenHeight));
    } else {
        Log(SizeReportLine("Desktop is           ", desktopWidth, desktopHeight));
        Log(SizeReportLine("Display is           ", screenWidth, screenHeight));
    }
    Log(SizeReportLine("Draw buffer is       ", config.logicalWidth, config.logicalHeight));
    geometry_ = ComputePresentation(config.logicalWidth, config.logicalHeight, screenWidth, screenHeight,
                                    config.stretch);

    // The back buffer stands for the window itself: being external, it gets no framebuffer of its
    // own, BindTarget passes null for it and EnsureStencil refuses it.
    backBuffer_ = std::make_unique<ImageSurface>();
    backBuffer_->SetName("backbuffer");
    backBuffer_->MakeExternal(screenWidth, screenHeight);
    backBuffer_->AttachDevice(this);
    images_.insert(backBuffer_.get());
    drawBuffer_ = std::make_unique<ImageSurface>(this, config.logicalWidth, config.logicalHeight);
    drawBuffer_->SetName("draw buffer");
    // Uploading now makes the draw buffer's surface, so a failure shows here and not at the first
    // draw. ready_ is still false at this point, so after a failure Draw, ClearRect and BeginFrame
    // turn back.
    if (!UploadImage(*drawBuffer_)) {
        return kResultFail;
    }
    currentTarget_ = nullptr;
    sceneBegun_ = false;
    recorder_ = FrameRecorder{};
    recording_ = false;
    unpresentedWhole_ = true;
    windowHoldsFrame_ = false;
    ready_ = true;
    Graphics::SetScreenImage(drawBuffer_.get());
    return kResultOk;
}

void RenderDevice::ReleaseDeviceResources() {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized()) {
        return;
    }
    // The held draws are replayed while their source images and the draw buffer still exist;
    // further down both lose their textures, and the recorder is reset.
    if (recorder_.IsRecording()) {
        AbandonFrame();
    }
    ready_ = false;
    recorder_ = FrameRecorder{};
    recording_ = false;
    // Programs are compiled again from their kept source at their next use.
    ClearCurrentShader(*this);
    for (ShaderProgram* program : std::set<ShaderProgram*>(shaders_)) {
        program->Release();
    }
    // Another device may have set its own screen image since, and that one must stay.
    if (Graphics::ScreenImage() == drawBuffer_.get()) {
        Graphics::SetScreenImage(nullptr);
    }
    layerPool_->Clear();
    for (auto& scratch : scratch_) {
        scratch.reset();
    }
    drawBuffer_.reset();
    cursorCopy_.reset();
    backBuffer_.reset();
    std::vector<ImageSurface*> plainImages;
    for (ImageSurface* image : images_) {
        // A modified render target has its newest picture on the GPU alone, so it is copied back
        // before the texture is deleted. The same holds for the purged images below; reversing the
        // order would lose the pictures.
        if (image->IsRenderTarget() && image->IsModified()) {
            ReadBack(*image);
        }
        // A purged image keeps its picture only in its textures.
        if (!image->HasPixels() && !image->CanDecodeAgain()) {
            ReadTextures(*image);
        }
        gl_->DeleteTexture(image->DeviceData());
        DeleteTextures(image->Textures());
        image->SetTexturesStale(true);
        if (!image->IsRenderTarget()) {
            // Collected first and erased after the loop, since erasing from images_ while walking
            // it would invalidate the iterator.
            plainImages.push_back(image);
        }
    }
    // Plain images attach again when they are next drawn; render targets keep drawing through this device.
    for (ImageSurface* image : plainImages) {
        image->DetachDevice();
        images_.erase(image);
    }
    for (auto& [image, cursor] : systemCursors_) {
        FreeSystemCursor(cursor);
    }
    systemCursors_.clear();
    cursorImage_ = nullptr;
    softwareCursor_ = true;
    NoteCursor();
    currentTarget_ = nullptr;
    sceneBegun_ = false;
    // Comes last because the reads and deletions above need a live context.
    gl_->Shutdown();
}

// The inner block frees failureMutex_ before the sink runs, so a sink may call LastFailure without
// blocking on itself. The mutex is separate from the device lock, so reading the text does not
// wait for drawing to end.
void RenderDevice::Fail(const std::string& label, const std::string& error) {
    std::string text = label + ": " + error;
    {
        std::scoped_lock lock(failureMutex_);
        lastFailure_ = text;
    }
    if (failureSink_) {
        failureSink_(text);
    }
}

std::string RenderDevice::LastFailure() const {
    std::scoped_lock lock(failureMutex_);
    return lastFailure_;
}

void RenderDevice::Log(const std::string& text) {
    if (log_) {
        log_(text);
    }
}

int RenderDevice::DrawCalls() const {
    return gl_->DrawCalls();
}

void RenderDevice::Finish() {
    DeviceLock lock(*this);
    if (ready_) {
        gl_->Finish();
    }
}

void RenderDevice::RegisterShader(ShaderProgram* program) {
    DeviceLock lock(*this);
    shaders_.insert(program);
}

// shaders_, currentShader_ and blendShaders_ hold bare pointers, so a program going away must be
// taken out of all three, or a later draw could reach a dead object.
void RenderDevice::UnregisterShader(ShaderProgram* program) {
    DeviceLock lock(*this);
    shaders_.erase(program);
    if (currentShader_ == program) {
        currentShader_ = nullptr;
    }
    for (ShaderProgram*& blend : blendShaders_) {
        if (blend == program) {
            blend = nullptr;
        }
    }
}

std::unique_ptr<GlShader> RenderDevice::CompileShaderStage(ShaderKind kind, const std::string& source) {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized()) {
        return nullptr;
    }
    std::string errors;
    std::unique_ptr<GlShader> stage = gl_->CreateShader(kind, source, &errors);
    // Compiler messages go to the sink if one is set, otherwise to a message box. A stage that
    // fails without any text is reported by the null result alone.
    if (stage == nullptr && !errors.empty()) {
        if (shaderErrorSink_) {
            shaderErrorSink_(errors);
        } else {
            platform::ShowMessageBox("", errors, false);
        }
    }
    return stage;
}

void RenderDevice::DeleteShaderStage(std::unique_ptr<GlShader>& stage) {
    DeviceLock lock(*this);
    // The GL object is deleted only while the device is up, but the wrapper is freed either way,
    // so the caller's pointer ends null even after shutdown.
    if (stage != nullptr && gl_->IsInitialized()) {
        gl_->DeleteShader(*stage);
    }
    stage.reset();
}

void RenderDevice::SetShaderStage(ShaderKind kind, GlShader* stage) {
    DeviceLock lock(*this);
    ++shaderCalls_;
    gl_->SetShader(kind, stage);
}

bool RenderDevice::SetShaderStageConstant(GlShader& stage, int index, const float* values, int count) {
    ++shaderCalls_;
    return stage.SetValue(index, values, count);
}

void RenderDevice::SetShaderStageDefaults(GlShader& stage) {
    ++shaderCalls_;
    stage.SetDefaults();
}

const Matrix4& RenderDevice::TargetProjection() const {
    return gl_->Projection();
}

void RenderDevice::SetBlendShader(DrawMode mode, ShaderProgram* shader) {
    int slot = ShaderSlot(mode);
    if (slot >= 0) {
        blendShaders_[slot] = shader;
    }
}

ShaderProgram* RenderDevice::BlendShader(DrawMode mode) const {
    int slot = ShaderSlot(mode);
    return slot >= 0 ? blendShaders_[slot] : nullptr;
}

// The lowest bit of the index picks one of two images, so 2 means 0 again. An image grows and
// never shrinks here: one of 300x200 asked for 100x400 becomes 300x400. Callers must therefore
// expect more room than they asked for. The pointer lasts until ReleaseDeviceResources.
ImageSurface* RenderDevice::ScratchImage(int index, int width, int height) {
    DeviceLock lock(*this);
    auto& scratch = scratch_[index & 1];
    if (!scratch) {
        scratch = std::make_unique<ImageSurface>(this, width, height);
        scratch->SetName("scratch");
    } else if (scratch->Width() < width || scratch->Height() < height) {
        scratch->Resize(std::max(width, scratch->Width()), std::max(height, scratch->Height()));
    }
    return scratch.get();
}

// Binds the target unless it is bound already. A suspended draw buffer is refused without touching
// renderTargetFailed_, which keeps that case apart from a real failure. currentTarget_ changes
// only after a successful bind, so a failed one is tried again at the next call.
bool RenderDevice::SelectTarget(ImageSurface& target) {
    if (drawingSuspended_ && &target == drawBuffer_.get()) {
        return false;
    }
    if (!target.IsExternal() && target.DeviceData().framebuffer == 0 && !EnsureSurface(target)) {
        renderTargetFailed_ = true;
        return false;
    }
    if (currentTarget_ != &target || !sceneBegun_) {
        if (!BindTarget(target)) {
            renderTargetFailed_ = true;
            return false;
        }
        currentTarget_ = &target;
        sceneBegun_ = true;
    }
    renderTargetFailed_ = false;
    return true;
}

bool RenderDevice::BindTarget(ImageSurface& target) {
    if (!gl_->BindTarget(target.IsExternal() ? nullptr : &target.DeviceData(), target.Width(),
                         target.Height())) {
        return false;
    }
    UpdateProjectionConstant(*this);
    return true;
}

bool RenderDevice::EnsureStencil(ImageSurface& target) {
    return !target.IsExternal() && gl_->AttachStencil(target.DeviceData());
}

bool RenderDevice::SetRenderTarget(ImageSurface& target) {
    DeviceLock lock(*this);
    return ready_ && SelectTarget(target);
}

bool RenderDevice::BeginSceneIfNeeded() {
    DeviceLock lock(*this);
    if (!ready_) {
        return false;
    }
    return SelectTarget(currentTarget_ != nullptr ? *currentTarget_ : *drawBuffer_);
}

namespace {

// The texture an image is drawn from when it is one texture of its own size, else null.
const DeviceTexture* WholeTexture(ImageSurface& image) {
    // Vertex coordinates are fractions of the image, so one texture can serve unchanged only if
    // its size equals the image's. A 100x60 image in a 128x64 texture fails the test: u = 1 would
    // read at column 128 and not 100. Such images go through DrawPieces, which converts the
    // coordinates.
    if (image.DeviceData().texture != 0) {
        return &image.DeviceData();
    }
    const TextureSet& set = image.Textures();
    if (set.pieces.size() == 1 && set.pieces[0].area == IRect{0, 0, image.Width(), image.Height()} &&
        set.pieces[0].texture.width == image.Width() && set.pieces[0].texture.height == image.Height()) {
        return &set.pieces[0].texture;
    }
    return nullptr;
}

// The centre of the texels a draw reads, for choosing the cell of a single-frame image.
FPoint SampledCentre(const ImageSurface& image, std::span<const Vertex> vertices) {
    // Takes the middle of the box around the coordinates, in pixels: u from 0.25 to 0.5 on an
    // image 400 wide gives 0.75 / 2 * 400 = 150.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const Vertex& v : vertices) {
        minX = std::min(minX, v.u);
        maxX = std::max(maxX, v.u);
        minY = std::min(minY, v.v);
        maxY = std::max(maxY, v.v);
    }
    return {(minX + maxX) / 2 * static_cast<float>(image.Width()),
            (minY + maxY) / 2 * static_cast<float>(image.Height())};
}

} // namespace

void RenderDevice::Draw(ImageSurface& target, const DrawState& state, ImageSurface* image,
                        ImageSurface* second, const std::optional<FRect>& scissorClip, Primitive primitive,
                        std::span<const Vertex> vertices, std::span<const uint32_t> indices, bool exact) {
    DeviceLock lock(*this);
    if (!ready_ || vertices.empty() || image == &target || second == &target) {
        return;
    }
    // Textures first: making a render target's framebuffer rebinds the target.
    if (image != nullptr && !image->CompressedCells().empty() && primitive == Primitive::Triangles) {
        // A single-frame image holds one cell on the device at a time: a batch that reads several cells
        // is drawn in runs of triangles of one cell, in order.
        std::vector<Vertex> triangles;
        std::vector<int> cells;
        // Leftover corners that make no full triangle are dropped, so 7 vertices count as 6.
        size_t count = indices.empty() ? vertices.size() / 3 * 3 : indices.size() / 3 * 3;
        for (size_t t = 0; t < count; t += 3) {
            float u = 0;
            float v = 0;
            for (size_t k = 0; k < 3; ++k) {
                size_t index = indices.empty() ? t + k : indices[t + k];
                if (index >= vertices.size()) {
                    return;
                }
                triangles.push_back(vertices[index]);
                u += vertices[index].u / 3;
                v += vertices[index].v / 3;
            }
            // The cell is chosen by the triangle's centroid, because its corners often lie exactly
            // on a cell border. With cells 64 wide, corners at x = 0, 64 and 64 average about
            // 42.7, inside the first cell.
            cells.push_back(image->CompressedCellAt(u * static_cast<float>(image->Width()),
                                                    v * static_cast<float>(image->Height())));
        }
        // Cells A A B A become three draws, AA, B and A: joining the last A to the first run would
        // change the order of blending. Each run has a single cell, so the inner call does not
        // split again. It passes no indices because the triangles were already written out corner
        // by corner.
        if (std::adjacent_find(cells.begin(), cells.end(), std::not_equal_to<>()) != cells.end()) {
            for (size_t first = 0; first < cells.size();) {
                size_t last = first;
                while (last < cells.size() && cells[last] == cells[first]) {
                    ++last;
                }
                std::span<const Vertex> run(triangles.data() + first * 3, (last - first) * 3);
                Draw(target, state, image, second, scissorClip, primitive, run, {}, exact);
                first = last;
            }
            return;
        }
    }
    std::optional<IRect> scissor;
    if (scissorClip && !(*scissorClip == FRect{0, 0, static_cast<float>(target.Width()),
                                               static_cast<float>(target.Height())})) {
        // Both edges are cut to whole pixels, not the width, so adjoining clips meet without a
        // gap: x = 10.6 with width 5.6 gives edges 10 and 16, thus 6 pixels. A negative width ends
        // as an empty scissor.
        int left = static_cast<int>(scissorClip->x);
        int top = static_cast<int>(scissorClip->y);
        int right = static_cast<int>(scissorClip->x + scissorClip->width);
        int bottom = static_cast<int>(scissorClip->y + scissorClip->height);
        scissor = IRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    // HoldBack returns true when the draw is dealt with, either recorded or dropped, and false
    // when it must be drawn now.
    if (!HoldBack(target, state, image, second, scissor, primitive, vertices, indices, exact)) {
        DrawNow(target, state, image, second, scissor, primitive, vertices, indices, exact);
    }
}

bool RenderDevice::UploadSources(ImageSurface* image, ImageSurface* second,
                                 std::span<const Vertex> vertices) {
    // Each source notes the frame it was last drawn in (DropIdleTextures goes by it).
    auto bring = [this](ImageSurface& source, std::optional<FPoint> point) {
        if (!UploadImage(source, point)) {
            return false;
        }
        source.Textures().lastDrawnFrame = frameCount_;
        return true;
    };
    if (image != nullptr) {
        std::optional<FPoint> point;
        if (!image->CompressedCells().empty()) {
            point = SampledCentre(*image, vertices);
        }
        if (!bring(*image, point)) {
            return false;
        }
    }
    return second == nullptr || bring(*second, std::nullopt);
}

void RenderDevice::DrawNow(ImageSurface& target, const DrawState& state, ImageSurface* image,
                           ImageSurface* second, const std::optional<IRect>& scissor, Primitive primitive,
                           std::span<const Vertex> vertices, std::span<const uint32_t> indices, bool exact) {
    if (!UploadSources(image, second, vertices)) {
        return;
    }
    if (!SelectTarget(target) || (UsesStencil(state) && !EnsureStencil(target))) {
        return;
    }
    // The mode is changed on a copy, since the state belongs to the caller or to a recorded call
    // that may be replayed for several rectangles.
    DrawState applied = state;
    if (image != nullptr && applied.mode == DrawMode::Normal && !image->IsPremultiplied()) {
        applied.mode = DrawMode::StraightAlpha;
    }
    if (ShadersSupported()) {
        if (applied.shader != nullptr) {
            MakeShaderCurrent(*applied.shader);
        } else {
            ClearCurrentShader(*this);
        }
    }
    gl_->ApplyDrawState(applied, image == nullptr ? 0 : (second == nullptr ? 1 : 2));
    gl_->SetScissor(scissor);
    const DeviceTexture* texture0 = image != nullptr ? WholeTexture(*image) : nullptr;
    const DeviceTexture* texture1 = second != nullptr ? WholeTexture(*second) : nullptr;
    if ((image != nullptr && texture0 == nullptr) || (second != nullptr && texture1 == nullptr)) {
        if (primitive == Primitive::Triangles) {
            DrawPieces(*image, second, vertices, indices, exact);
        }
    } else {
        gl_->Draw(primitive, vertices, indices, texture0, texture1, exact);
    }
    target.MarkModified();
}

// ---- Frames held back and drawn where they changed ----

void RenderDevice::BeginFrame() {
    DeviceLock lock(*this);
    if (!ready_) {
        return;
    }
    if (recorder_.IsRecording()) {
        AbandonFrame(); // a frame begun inside another: the outer one's draws go first
    }
    recorder_.Begin(drawBuffer_->Width(), drawBuffer_->Height());
    // Mirrors the recorder's state so that BeforeImageChange can turn back without taking the
    // device lock.
    recording_ = true;
    frameCount_ += 1;
}

// False means that the held frame left the draw buffer unchanged. Without a recording, as after
// AbandonFrame, the draws went straight to the buffer and the answer is true.
bool RenderDevice::EndFrame() {
    DeviceLock lock(*this);
    if (!recorder_.IsRecording()) {
        return true;
    }
    recording_ = false;
    std::vector<IRect> damage = recorder_.End();
    unpresented_.insert(unpresented_.end(), damage.begin(), damage.end());
    Replay(damage);
    return !damage.empty();
}

// Later draws of this frame reach the buffer without being recorded, so their damage is unknown
// and the whole buffer counts as not yet presented.
void RenderDevice::AbandonFrame() {
    recording_ = false;
    unpresentedWhole_ = true;
    Replay(recorder_.Abandon());
}

void RenderDevice::Replay(const std::vector<IRect>& damage) {
    ImageSurface& target = *drawBuffer_;
    const IRect whole{0, 0, target.Width(), target.Height()};
    for (const IRect& rect : damage) {
        redrawnPixels_ += static_cast<long long>(rect.width) * rect.height;
        for (const FrameRecorder::Call& call : recorder_.Calls()) {
            // Calls that miss the rectangle are skipped. With damage {0, 0, 100, 100} and a clear
            // of {80, 80, 50, 50}, just {80, 80, 20, 20} is filled; a draw is instead limited by
            // its scissor, cut to the same rectangle.
            IRect reach = IntersectRects(call.bounds, rect);
            if (reach.IsEmpty()) {
                continue;
            }
            if (call.clear) {
                if (SelectTarget(target)) {
                    gl_->ClearRect(reach, call.argb);
                    target.MarkModified();
                }
                continue;
            }
            std::optional<IRect> scissor = call.scissor ? IntersectRects(*call.scissor, rect) : rect;
            if (*scissor == whole) {
                scissor.reset();
            }
            DrawNow(target, call.state, call.image, call.second, scissor, call.primitive, call.vertices,
                    call.indices, call.exact);
        }
    }
    recorder_.DropCalls();
}

bool RenderDevice::HoldBack(ImageSurface& target, const DrawState& state, ImageSurface* image,
                            ImageSurface* second, const std::optional<IRect>& scissor, Primitive primitive,
                            std::span<const Vertex> vertices, std::span<const uint32_t> indices, bool exact) {
    if (recorder_.IsRecording() && (image == drawBuffer_.get() || second == drawBuffer_.get())) {
        AbandonFrame(); // the draw buffer must hold the frame so far
    }
    if (&target != drawBuffer_.get()) {
        BeforeTargetChange(target);
        return false;
    }
    if (!recorder_.IsRecording()) {
        // A direct draw changes the buffer behind the recorder's back, so what it remembers of the
        // last frame no longer holds.
        recorder_.Forget();
        unpresentedWhole_ = true;
        return false;
    }
    // Shaders may be given new constants between draws, and the stencil carries state from draw to
    // draw: such frames are drawn as they come.
    if (state.shader != nullptr || UsesStencil(state)) {
        AbandonFrame();
        return false;
    }
    // Uploading now attaches the sources to this device, so that one going away is seen in time.
    if (!UploadSources(image, second, vertices)) {
        // The draw is dropped and still reported as dealt with, just as DrawNow gives up when a
        // source cannot be uploaded.
        return true;
    }
    recorder_.AddDraw(state, image, image != nullptr ? image->Stamp() : 0, second,
                      second != nullptr ? second->Stamp() : 0, scissor, primitive, vertices, indices, exact);
    return true;
}

// Held draws read their sources only at replay. If one of them is about to be drawn into, they
// must run first, or they would show the later picture.
void RenderDevice::BeforeTargetChange(ImageSurface& target) {
    if (recorder_.IsRecording() && recorder_.Reads(&target)) {
        AbandonFrame();
    }
}

void RenderDevice::BeforeImageChange(ImageSurface& image) {
    if (!recording_) {
        return;
    }
    DeviceLock lock(*this);
    BeforeTargetChange(image);
}

void RenderDevice::DrawPieces(ImageSurface& image, ImageSurface* second, std::span<const Vertex> vertices,
                              std::span<const uint32_t> indices, bool exact) {
    // A second image in pieces is sampled from the one piece under the middle of its coordinates
    // (a mask frame lies in one piece), its coordinates moved into it.
    const DeviceTexture* texture1 = nullptr;
    std::vector<Vertex> moved;
    if (second != nullptr) {
        texture1 = WholeTexture(*second);
        if (texture1 == nullptr) {
            const TextureSet& set = second->Textures();
            if (set.pieces.empty()) {
                return;
            }
            float middleX = 0.0f;
            float middleY = 0.0f;
            for (const Vertex& v : vertices) {
                middleX += v.u2 * static_cast<float>(second->Width());
                middleY += v.v2 * static_cast<float>(second->Height());
            }
            // The division relies on Draw having turned away empty vertex lists.
            middleX /= static_cast<float>(vertices.size());
            middleY /= static_cast<float>(vertices.size());
            // The first piece is the fallback when the middle lies outside all of them. Right and
            // bottom edges are exclusive, so with pieces meeting at x = 256 a middle of exactly
            // 256 belongs to the second.
            const TexturePiece* chosen = &set.pieces[0];
            for (const TexturePiece& piece : set.pieces) {
                const IRect& a = piece.area;
                if (middleX >= static_cast<float>(a.x) && middleY >= static_cast<float>(a.y) &&
                    middleX < static_cast<float>(a.x + a.width) &&
                    middleY < static_cast<float>(a.y + a.height)) {
                    chosen = &piece;
                    break;
                }
            }
            const TexturePiece& p = *chosen;
            texture1 = &p.texture;
            moved.assign(vertices.begin(), vertices.end());
            for (Vertex& v : moved) {
                // Converts from a fraction of the image to a fraction of the piece's texture: u2 =
                // 0.8 on an image 400 wide is pixel 320; in a piece starting at 256 with a texture
                // 256 wide that is 64 / 256 = 0.25.
                v.u2 = (v.u2 * static_cast<float>(second->Width()) - static_cast<float>(p.area.x)) /
                       static_cast<float>(p.texture.width);
                v.v2 = (v.v2 * static_cast<float>(second->Height()) - static_cast<float>(p.area.y)) /
                       static_cast<float>(p.texture.height);
            }
            vertices = moved;
        }
    }
    if (const DeviceTexture* whole = WholeTexture(image)) {
        gl_->Draw(Primitive::Triangles, vertices, indices, whole, texture1, exact);
        return;
    }
    std::vector<Vertex> part;
    for (const TexturePiece& piece : image.Textures().pieces) {
        part.clear();
        // Gives the part of the triangles that falls on this piece, with coordinates for its
        // texture, whose size may differ from the area it covers. The result is plain triangles,
        // hence the empty index list in the draw.
        MapTrianglesToPiece(vertices, indices, image.Width(), image.Height(),
                            {piece.area, {piece.texture.width, piece.texture.height}}, part);
        if (!part.empty()) {
            gl_->Draw(Primitive::Triangles, part, {}, &piece.texture, texture1, exact);
        }
    }
}

void RenderDevice::ClearRect(ImageSurface& target, const IRect& rect, uint32_t argb) {
    DeviceLock lock(*this);
    if (!ready_ || rect.IsEmpty()) {
        return;
    }
    // Held back like a draw, so that it replays in its place among them. Outside a recording the
    // clear goes straight to the buffer, and the recorder's memory of it is dropped as in
    // HoldBack.
    if (&target == drawBuffer_.get() && recorder_.IsRecording()) {
        recorder_.AddClear(rect, argb);
        return;
    }
    if (&target == drawBuffer_.get()) {
        recorder_.Forget();
        unpresentedWhole_ = true;
    } else {
        BeforeTargetChange(target);
    }
    if (!SelectTarget(target)) {
        return;
    }
    gl_->ClearRect(rect, argb);
    target.MarkModified();
}

void RenderDevice::ClearStencil(ImageSurface& target) {
    DeviceLock lock(*this);
    if (!ready_) {
        return;
    }
    // The recorder keeps colour clears and draws but no stencil clears, so the held calls are
    // drawn first and the frame goes on directly.
    if (&target == drawBuffer_.get() && recorder_.IsRecording()) {
        AbandonFrame();
    }
    if (!SelectTarget(target)) {
        return;
    }
    // A target without a stencil yet gets a cleared one when a draw first needs it.
    if (target.DeviceData().depthStencil != 0) {
        gl_->ClearStencil();
    }
}

} // namespace zintra
