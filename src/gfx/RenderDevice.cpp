#include "gfx/RenderDevice.h"

#include <algorithm>

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/PngWriter.h"
#include "platform/GlDevice.h"
#include "platform/SystemCursor.h"

namespace zintra {

namespace {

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

} // namespace

RenderDevice::RenderDevice()
    : gl_(std::make_unique<GlDevice>()), layerPool_(std::make_unique<SurfacePool>(this)) {
    gl_->SetFailureHandler(
        [this](const std::string& label, const std::string& error) { Fail(label, error); });
}

RenderDevice::~RenderDevice() {
    ReleaseDeviceResources();
    DeviceLock lock(*this);
    for (ImageSurface* image : images_) {
        image->DetachDevice();
    }
    images_.clear();
}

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
        if (!waiting) {
            waiting = true;
            ++contextWaiters_;
        }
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

void RenderDevice::UnlockDevice() {
    if (--lockDepth_ == 0 && contextOwner_ == std::this_thread::get_id() &&
        (std::this_thread::get_id() != mainThread_ || contextWaiters_ > 0)) {
        gl_->ReleaseCurrent(std::this_thread::get_id() != mainThread_);
        contextOwner_ = std::thread::id();
    }
    mutex_.unlock();
}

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
    if (ready_) {
        ReleaseDeviceResources();
    }
    config_ = config;
    mainThread_ = std::this_thread::get_id();
    std::string error;
    if (!gl_->Init(config.window, config.glContext, &error)) {
        Log("Failed to initialize OpenGL: " + error + "\n");
        gl_->Shutdown();
        return kResultDirectXCreateFail;
    }
    contextOwner_ = mainThread_;
    DeviceCapabilities caps;
    caps.maxTextureWidth = caps.maxTextureHeight = gl_->MaxTextureSize();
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
    if (config.windowed) {
        Log(SizeReportLine("Window is            ", screenWidth, screenHeight));
    } else {
        int desktopWidth = config.desktopWidth > 0 ? config.desktopWidth : screenWidth;
        int desktopHeight = config.desktopHeight > 0 ? config.desktopHeight : screenHeight;
        Log(SizeReportLine("Desktop is           ", desktopWidth, desktopHeight));
        Log(SizeReportLine("Display is           ", screenWidth, screenHeight));
    }
    Log(SizeReportLine("Draw buffer is       ", config.logicalWidth, config.logicalHeight));
    geometry_ = ComputePresentation(config.logicalWidth, config.logicalHeight, screenWidth, screenHeight,
                                    config.stretch);

    backBuffer_ = std::make_unique<ImageSurface>();
    backBuffer_->SetName("backbuffer");
    backBuffer_->MakeExternal(screenWidth, screenHeight);
    backBuffer_->AttachDevice(this);
    images_.insert(backBuffer_.get());
    cursorCopy_ = std::make_unique<ImageSurface>(this, config.logicalWidth, config.logicalHeight);
    cursorCopy_->SetName("cursor copy");
    drawBuffer_ = std::make_unique<ImageSurface>(this, config.logicalWidth, config.logicalHeight);
    drawBuffer_->SetName("draw buffer");
    if (!UploadImage(*drawBuffer_) || !UploadImage(*cursorCopy_)) {
        return kResultFail;
    }
    currentTarget_ = nullptr;
    sceneBegun_ = false;
    ready_ = true;
    Graphics::SetScreenImage(drawBuffer_.get());
    return kResultOk;
}

void RenderDevice::ReleaseDeviceResources() {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized()) {
        return;
    }
    ready_ = false;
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
        if (image->IsRenderTarget() && image->IsModified()) {
            ReadBack(*image);
        }
        gl_->DeleteTexture(image->DeviceData());
        if (!image->IsRenderTarget()) {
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
    currentTarget_ = nullptr;
    sceneBegun_ = false;
    gl_->Shutdown();
}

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

void RenderDevice::SetBlendShader(DrawMode mode, Shader* shader) {
    int slot = ShaderSlot(mode);
    if (slot >= 0) {
        blendShaders_[slot] = shader;
    }
}

Shader* RenderDevice::BlendShader(DrawMode mode) const {
    int slot = ShaderSlot(mode);
    return slot >= 0 ? blendShaders_[slot] : nullptr;
}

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

bool RenderDevice::UploadImage(ImageSurface& image) {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized() || image.Width() <= 0 || image.Height() <= 0 || image.IsExternal()) {
        return image.IsExternal();
    }
    DeviceTexture& data = image.DeviceData();
    if (data.texture != 0 && (data.width != image.Width() || data.height != image.Height())) {
        gl_->DeleteTexture(data);
    }
    if (data.texture == 0) {
        bool made = image.IsRenderTarget()
                        ? gl_->CreateRenderTarget(data, image.Width(), image.Height())
                        : gl_->CreateTexture(data, image.Width(), image.Height(),
                                             image.HasPixels() ? image.PixelStore().data() : nullptr);
        if (!made) {
            Log("create image texture failed!\n");
            return false;
        }
        if (!image.IsRenderTarget()) {
            data.version = image.Version();
        }
        image.AttachDevice(this);
        images_.insert(&image);
    }
    if (data.version != image.Version()) {
        if (image.HasPixels() &&
            !gl_->UpdateTexture(data, image.Width(), image.Height(), image.PixelStore().data())) {
            Log("create image texture failed!\n");
            return false;
        }
        data.version = image.Version();
    }
    return true;
}

void RenderDevice::RegisterImage(ImageSurface& image) {
    DeviceLock lock(*this);
    image.AttachDevice(this);
    images_.insert(&image);
}

void RenderDevice::DropDeviceObjects(ImageSurface& image) {
    DeviceLock lock(*this);
    if (currentTarget_ == &image) {
        currentTarget_ = nullptr;
    }
    if (gl_->IsInitialized()) {
        gl_->DeleteTexture(image.DeviceData());
    }
    image.DeviceData() = DeviceTexture{};
}

void RenderDevice::ReleaseImage(ImageSurface& image) {
    DeviceLock lock(*this);
    if (currentTarget_ == &image) {
        currentTarget_ = nullptr;
    }
    if (cursorImage_ == &image) {
        cursorImage_ = nullptr;
    }
    if (auto it = systemCursors_.find(&image); it != systemCursors_.end()) {
        FreeSystemCursor(it->second);
        systemCursors_.erase(it);
    }
    if (gl_->IsInitialized()) {
        gl_->DeleteTexture(image.DeviceData());
    }
    image.DeviceData() = DeviceTexture{};
    images_.erase(&image);
}

bool RenderDevice::SelectTarget(ImageSurface& target) {
    if (drawingSuspended_ && &target == drawBuffer_.get()) {
        return false;
    }
    if (!target.IsExternal() && target.DeviceData().framebuffer == 0 && !UploadImage(target)) {
        renderTargetFailed_ = true;
        return false;
    }
    if (currentTarget_ != &target || !sceneBegun_) {
        bool bound = gl_->BindTarget(target.IsExternal() ? nullptr : &target.DeviceData(), target.Width(),
                                     target.Height());
        if (!bound) {
            renderTargetFailed_ = true;
            return false;
        }
        currentTarget_ = &target;
        sceneBegun_ = true;
    }
    renderTargetFailed_ = false;
    return true;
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

void RenderDevice::Draw(ImageSurface& target, const DrawState& state, ImageSurface* image,
                        ImageSurface* second, const std::optional<FRect>& scissorClip, Primitive primitive,
                        std::span<const Vertex> vertices, std::span<const uint32_t> indices, bool exact) {
    DeviceLock lock(*this);
    if (!ready_ || vertices.empty() || image == &target || second == &target) {
        return;
    }
    // Textures first: making a render target's framebuffer rebinds the target.
    if (image != nullptr && !UploadImage(*image)) {
        return;
    }
    if (second != nullptr && !UploadImage(*second)) {
        return;
    }
    if (!SelectTarget(target)) {
        return;
    }
    DrawState applied = state;
    if (image != nullptr && applied.mode == DrawMode::Normal && !image->IsPremultiplied()) {
        applied.mode = DrawMode::StraightAlpha;
    }
    gl_->ApplyDrawState(applied, image == nullptr ? 0 : (second == nullptr ? 1 : 2));
    std::optional<IRect> scissor;
    if (scissorClip && !(*scissorClip == FRect{0, 0, static_cast<float>(target.Width()),
                                               static_cast<float>(target.Height())})) {
        int left = static_cast<int>(scissorClip->x);
        int top = static_cast<int>(scissorClip->y);
        int right = static_cast<int>(scissorClip->x + scissorClip->width);
        int bottom = static_cast<int>(scissorClip->y + scissorClip->height);
        scissor = IRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    gl_->SetScissor(scissor);
    gl_->Draw(primitive, vertices, indices, image ? &image->DeviceData() : nullptr,
              second ? &second->DeviceData() : nullptr, exact);
    target.MarkModified();
}

void RenderDevice::ClearRect(ImageSurface& target, const IRect& rect, uint32_t argb) {
    DeviceLock lock(*this);
    if (!ready_ || rect.IsEmpty() || !SelectTarget(target)) {
        return;
    }
    gl_->ClearRect(rect, argb);
    target.MarkModified();
}

void RenderDevice::ClearStencil(ImageSurface& target) {
    DeviceLock lock(*this);
    if (!ready_ || !SelectTarget(target)) {
        return;
    }
    gl_->ClearStencil();
}

bool RenderDevice::ReadBack(ImageSurface& image) {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized() || image.Width() <= 0 || image.Height() <= 0) {
        return false;
    }
    if (!image.IsExternal() && image.DeviceData().framebuffer == 0) {
        return false;
    }
    if (!gl_->BindTarget(image.IsExternal() ? nullptr : &image.DeviceData(), image.Width(), image.Height())) {
        return false;
    }
    currentTarget_ = &image;
    std::vector<uint32_t> pixels(static_cast<size_t>(image.Width()) * image.Height());
    if (!gl_->ReadPixels({0, 0, image.Width(), image.Height()}, pixels.data())) {
        return false;
    }
    image.TakeReadBack(std::move(pixels));
    return true;
}

std::unique_ptr<ImageSurface> RenderDevice::CopyDrawBuffer() {
    DeviceLock lock(*this);
    if (!ready_) {
        return nullptr;
    }
    auto copy = std::make_unique<ImageSurface>(this, config_.logicalWidth, config_.logicalHeight);
    copy->SetName("draw buffer copy");
    Graphics graphics(copy.get());
    graphics.SetDrawMode(DrawMode::Replace);
    graphics.DrawImage(drawBuffer_.get(), 0, 0);
    return copy;
}

bool RenderDevice::ReadDrawBuffer(std::vector<uint32_t>& argb, int* width, int* height) {
    DeviceLock lock(*this);
    if (!ready_) {
        return false;
    }
    const uint32_t* pixels = drawBuffer_->GetPixels();
    if (pixels == nullptr) {
        return false;
    }
    *width = drawBuffer_->Width();
    *height = drawBuffer_->Height();
    argb.assign(pixels, pixels + static_cast<size_t>(*width) * *height);
    return true;
}

bool RenderDevice::SaveScreenshot(const std::string& path) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    return ReadDrawBuffer(pixels, &width, &height) && WritePng(path, pixels.data(), width, height);
}

void RenderDevice::WindowResized() {
    DeviceLock lock(*this);
    if (!ready_) {
        return;
    }
    int width = 0;
    int height = 0;
    gl_->GetDrawableSize(&width, &height);
    backBuffer_->MakeExternal(width, height);
    if (currentTarget_ == backBuffer_.get()) {
        currentTarget_ = nullptr;
    }
    geometry_ =
        ComputePresentation(config_.logicalWidth, config_.logicalHeight, width, height, config_.stretch);
}

FPoint RenderDevice::WindowToLogical(float x, float y) const {
    const IRect& p = geometry_.present;
    if (p.width <= 0 || p.height <= 0) {
        return {x, y};
    }
    return {(x - p.x) * geometry_.source.width / p.width, (y - p.y) * geometry_.source.height / p.height};
}

void RenderDevice::DrawCursor(Graphics& graphics) {
    cursorDrawn_ = {static_cast<float>(cursorX_.load()), static_cast<float>(cursorY_.load())};
    graphics.SetDrawMode(DrawMode::Normal);
    if (cursorImage_ != nullptr) {
        graphics.DrawImage(cursorImage_, cursorDrawn_.x - hotSpot_.x, cursorDrawn_.y - hotSpot_.y);
    } else if (cursorWidget_) {
        graphics.Translate(cursorDrawn_.x, cursorDrawn_.y);
        cursorWidget_(graphics);
    }
}

void RenderDevice::Present() {
    DeviceLock lock(*this);
    if (!ready_ || (!config_.windowed && presentationSuspended_)) {
        return;
    }
    ImageSurface* source = drawBuffer_.get();
    bool drawSoftwareCursor = softwareCursor_ && (cursorImage_ != nullptr || cursorWidget_);
    if (drawSoftwareCursor) {
        // The cursor goes onto a copy in logical pixels, so it is scaled with the frame.
        Graphics graphics(cursorCopy_.get());
        graphics.SetDrawMode(DrawMode::Replace);
        graphics.DrawImage(drawBuffer_.get(), 0, 0);
        DrawCursor(graphics);
        source = cursorCopy_.get();
    }
    if (geometry_.rectDiffers) {
        backBuffer_->ClearRect({0, 0, backBuffer_->Width(), backBuffer_->Height()});
    }
    // The source replaces what is under the presentation rectangle: a framebuffer copy, scaled when needed.
    const IRect& p = geometry_.present;
    if (source->DeviceData().framebuffer != 0 || UploadImage(*source)) {
        gl_->BlitToWindow(source->DeviceData(), {0, 0, source->Width(), source->Height()}, p,
                          backBuffer_->Height());
        currentTarget_ = nullptr;
    }
    sceneBegun_ = false;
    gl_->SwapWindow();
}

bool RenderDevice::SetCursorImage(ImageSurface* image, bool* softwareOn) {
    DeviceLock lock(*this);
    if (image == cursorImage_ && image != nullptr) {
        if (softwareOn != nullptr) {
            *softwareOn = softwareCursor_;
        }
        return softwareCursor_;
    }
    if (image == nullptr) {
        if (softwareOn != nullptr) {
            *softwareOn = softwareCursor_;
        }
        softwareCursor_ = false;
        cursorImage_ = nullptr;
        return true;
    }
    cursorImage_ = image;
    std::optional<FPoint> hotSpot = hotSpotLookup_ ? hotSpotLookup_(image->Name()) : std::nullopt;
    if (hotSpot) {
        hotSpot_ = *hotSpot;
        softwareCursor_ = false;
        void*& cursor = systemCursors_[image];
        if (cursor == nullptr) {
            // The system wants straight alpha; images are kept premultiplied.
            const uint32_t* pixels = image->GetPixels();
            if (pixels != nullptr) {
                std::vector<uint32_t> straight(pixels, pixels + static_cast<size_t>(image->Width()) *
                                                                    image->Height());
                if (image->IsPremultiplied()) {
                    for (uint32_t& p : straight) {
                        uint32_t a = p >> 24;
                        if (a != 0 && a != 255) {
                            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
                            p = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) |
                                un(p & 0xff);
                        }
                    }
                }
                cursor = CreateSystemCursor(straight.data(), image->Width(), image->Height(),
                                            static_cast<int>(hotSpot_.x), static_cast<int>(hotSpot_.y));
            }
        }
        SetSystemCursor(cursor);
        if (softwareOn != nullptr) {
            *softwareOn = false;
        }
        return false;
    }
    hotSpot_ = {static_cast<float>(image->Width() / 2), static_cast<float>(image->Height() / 2)};
    softwareCursor_ = true;
    Present();
    if (softwareOn != nullptr) {
        *softwareOn = true;
    }
    return true;
}

void RenderDevice::SetCursorWidget(std::function<void(Graphics&)> drawCursor) {
    DeviceLock lock(*this);
    cursorWidget_ = std::move(drawCursor);
    softwareCursor_ = static_cast<bool>(cursorWidget_);
    Present();
}

void RenderDevice::SetCursorPosition(int x, int y) {
    cursorX_ = x;
    cursorY_ = y;
    if (softwareCursor_) {
        Present();
    }
}

} // namespace zintra
