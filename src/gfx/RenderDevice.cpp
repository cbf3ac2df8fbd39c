#include "gfx/RenderDevice.h"

#include <algorithm>
#include <functional>

#include "gfx/Graphics.h"
#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "gfx/ShaderProgram.h"
#include "platform/GlDevice.h"
#include "platform/GlShader.h"
#include "platform/System.h"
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
    // Programs that outlive the device keep their source and compile nowhere.
    for (ShaderProgram* program : std::set<ShaderProgram*>(shaders_)) {
        program->DetachDevice();
    }
    shaders_.clear();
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
        SetShadersSupported(false);
        return kResultDirectXCreateFail;
    }
    // OpenGL 3.3 always runs programs of both kinds.
    SetShadersSupported(config.shaders);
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
    // Programs are compiled again from their kept source at their next use.
    ClearCurrentShader(*this);
    for (ShaderProgram* program : std::set<ShaderProgram*>(shaders_)) {
        program->Release();
    }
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
        // A purged image keeps its picture only in its textures.
        if (!image->HasPixels()) {
            ReadTextures(*image);
        }
        gl_->DeleteTexture(image->DeviceData());
        DeleteTextures(image->Textures());
        image->SetTexturesStale(true);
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

void RenderDevice::RegisterShader(ShaderProgram* program) {
    DeviceLock lock(*this);
    shaders_.insert(program);
}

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

bool RenderDevice::UploadRenderTarget(ImageSurface& image) {
    DeviceTexture& data = image.DeviceData();
    if (data.texture != 0 && (data.width != image.Width() || data.height != image.Height())) {
        gl_->DeleteTexture(data);
    }
    if (data.texture == 0) {
        DeleteTextures(image.Textures());
        if (!gl_->CreateRenderTarget(data, image.Width(), image.Height())) {
            Log("create image texture failed!\n");
            return false;
        }
        // A surface made again (after a purge, or for a plain image about to be drawn into) starts
        // with the picture the system copy holds.
        if (image.HasPixels()) {
            gl_->UpdateTexture(data, image.Width(), image.Height(), image.PixelStore().data());
        }
        data.version = image.Version();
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

bool RenderDevice::UploadImage(ImageSurface& image, std::optional<FPoint> point) {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized() || image.Width() <= 0 || image.Height() <= 0 || image.IsExternal()) {
        return image.IsExternal();
    }
    if (image.IsRenderTarget() || image.DeviceData().texture != 0) {
        return UploadRenderTarget(image);
    }
    TextureSet& set = image.Textures();
    const bool singleFrame = !image.CompressedCells().empty();
    IRect region{0, 0, image.Width(), image.Height()};
    int cell = -1;
    if (singleFrame) {
        if (!point && !set.Empty()) {
            return set.valid;
        }
        cell = point ? image.CompressedCellAt(point->x, point->y) : 0;
        if (cell < 0) {
            return false;
        }
        region = image.CompressedCellArea(cell);
        if (region.IsEmpty()) {
            return false;
        }
    }
    const int flags = image.Flags() & ~kImageTexturesValid;
    const TextureFormat format = TextureFormatFor(flags);
    if (set.valid && set.version == image.Version() && set.region == region && set.format == format &&
        set.flags == flags && !image.TexturesStale()) {
        return true;
    }
    int cellCount = image.Frames().empty() ? image.Cols() * image.Rows() : 1;
    TextureLayout layout =
        PlanTextureLayout(region, image.CellWidth(), image.CellHeight(), cellCount, flags, limits_);
    bool sameLayout = set.pieces.size() == layout.pieces.size() && set.format == format && set.flags == flags;
    for (size_t i = 0; sameLayout && i < layout.pieces.size(); ++i) {
        const DeviceTexture& t = set.pieces[i].texture;
        sameLayout = t.width == layout.pieces[i].texture.width && t.height == layout.pieces[i].texture.height;
    }
    if (!sameLayout) {
        DeleteTextures(set);
    }
    // The picture to copy from: the system copy, or the unpacked cell.
    std::vector<uint32_t> cellPixels;
    const uint32_t* source = nullptr;
    int stride = image.Width();
    IRect origin = region;
    if (singleFrame) {
        DecompressCell(image.CompressedCells()[static_cast<size_t>(cell)], cellPixels);
        source = cellPixels.data();
        stride = region.width;
        origin = {0, 0, region.width, region.height};
    } else if (image.HasPixels()) {
        source = image.PixelStore().data();
    }
    std::vector<uint32_t> texels;
    std::vector<uint16_t> small;
    size_t bytes = 0;
    set.pieces.resize(layout.pieces.size());
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const TexturePieceLayout& piece = layout.pieces[i];
        IRect from{piece.area.x - region.x + origin.x, piece.area.y - region.y + origin.y, piece.area.width,
                   piece.area.height};
        const void* upload = nullptr;
        if (source != nullptr) {
            FillPiece(source, stride, from, piece.texture, texels);
            upload = texels.data();
            if (format == TextureFormat::A4R4G4B4) {
                small.resize(texels.size());
                std::transform(texels.begin(), texels.end(), small.begin(), ToA4R4G4B4);
                upload = small.data();
            }
        }
        DeviceTexture& texture = set.pieces[i].texture;
        bool ok =
            texture.texture != 0
                ? gl_->UpdateTexture(texture, piece.texture.width, piece.texture.height, upload, format)
                : gl_->CreateTexture(texture, piece.texture.width, piece.texture.height, upload, format);
        if (!ok) {
            DeleteTextures(set);
            Log("create image texture failed!\n");
            return false;
        }
        set.pieces[i].area = piece.area;
        bytes += static_cast<size_t>(piece.texture.width) * piece.texture.height * BytesPerTexel(format);
    }
    set.piecesPerRow = layout.piecesPerRow;
    set.pieceRows = layout.pieceRows;
    set.pieceWidth = layout.pieceWidth;
    set.pieceHeight = layout.pieceHeight;
    set.region = region;
    set.format = format;
    set.flags = flags;
    set.version = image.Version();
    set.bytes = bytes;
    set.valid = true;
    image.SetTexturesStale(false);
    image.AttachDevice(this);
    images_.insert(&image);
    return true;
}

void RenderDevice::DeleteTextures(TextureSet& textures) {
    if (gl_->IsInitialized()) {
        for (TexturePiece& piece : textures.pieces) {
            gl_->DeleteTexture(piece.texture);
        }
    }
    textures = TextureSet{};
}

bool RenderDevice::ReadTextures(ImageSurface& image) {
    DeviceLock lock(*this);
    TextureSet& set = image.Textures();
    if (!gl_->IsInitialized() || !set.valid || set.version != image.Version() ||
        !image.CompressedCells().empty() || set.region != IRect{0, 0, image.Width(), image.Height()}) {
        return false;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(image.Width()) * image.Height());
    std::vector<uint32_t> texels;
    for (const TexturePiece& piece : set.pieces) {
        texels.resize(static_cast<size_t>(piece.texture.width) * piece.texture.height);
        if (!gl_->ReadTexture(piece.texture, set.format, texels.data())) {
            return false;
        }
        for (int y = 0; y < piece.area.height; ++y) {
            std::copy_n(texels.data() + static_cast<size_t>(y) * piece.texture.width, piece.area.width,
                        pixels.data() + static_cast<size_t>(piece.area.y + y) * image.Width() + piece.area.x);
        }
    }
    image.TakeReadBack(std::move(pixels));
    return true;
}

bool RenderDevice::EnsureSurface(ImageSurface& image) {
    DeviceLock lock(*this);
    if (!gl_->IsInitialized() || image.Width() <= 0 || image.Height() <= 0) {
        return false;
    }
    if (image.IsExternal() || image.DeviceData().framebuffer != 0) {
        return true;
    }
    const bool wasRenderTarget = image.IsRenderTarget();
    if (!wasRenderTarget) {
        // The picture goes into the surface; the textures are not needed once it exists.
        image.GetPixels();
        image.BecomeRenderTarget();
    }
    DeleteTextures(image.Textures());
    if (!UploadRenderTarget(image)) {
        std::string size = "[" + std::to_string(image.Width()) + "," + std::to_string(image.Height()) + "]";
        Fail(wasRenderTarget ? "Error creating render target " + size : "Error creating surface " + size,
             "CreateRenderTarget");
        return false;
    }
    return true;
}

void RenderDevice::DropSurface(ImageSurface& image) {
    DeviceLock lock(*this);
    if (currentTarget_ == &image) {
        currentTarget_ = nullptr;
    }
    if (gl_->IsInitialized()) {
        gl_->DeleteTexture(image.DeviceData());
    }
    image.DeviceData() = DeviceTexture{};
}

void RenderDevice::DropTextures(ImageSurface& image) {
    DeviceLock lock(*this);
    DeleteTextures(image.Textures());
    image.SetTexturesStale(true);
}

void RenderDevice::RegisterImage(ImageSurface& image) {
    DeviceLock lock(*this);
    image.AttachDevice(this);
    images_.insert(&image);
}

void RenderDevice::DropDeviceObjects(ImageSurface& image) {
    DeviceLock lock(*this);
    DropSurface(image);
    DropTextures(image);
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
    DropSurface(image);
    DeleteTextures(image.Textures());
    images_.erase(&image);
}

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
            cells.push_back(image->CompressedCellAt(u * static_cast<float>(image->Width()),
                                                    v * static_cast<float>(image->Height())));
        }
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
    if (image != nullptr) {
        std::optional<FPoint> point;
        if (!image->CompressedCells().empty()) {
            point = SampledCentre(*image, vertices);
        }
        if (!UploadImage(*image, point)) {
            return;
        }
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
    if (ShadersSupported()) {
        if (applied.shader != nullptr) {
            MakeShaderCurrent(*applied.shader);
        } else {
            ClearCurrentShader(*this);
        }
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
            middleX /= static_cast<float>(vertices.size());
            middleY /= static_cast<float>(vertices.size());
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
        MapTrianglesToPiece(vertices, indices, image.Width(), image.Height(),
                            {piece.area, {piece.texture.width, piece.texture.height}}, part);
        if (!part.empty()) {
            gl_->Draw(Primitive::Triangles, part, {}, &piece.texture, texture1, exact);
        }
    }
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
    if (!BindTarget(image)) {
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
