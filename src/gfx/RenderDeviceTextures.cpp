// The device copies of images: textures cut into pieces, render-target surfaces, reading them back.
#include "gfx/RenderDevice.h"

#include <algorithm>

#include "gfx/ImageSurface.h"
#include "platform/GlDevice.h"
#include "platform/SystemCursor.h"

namespace zintra {

// Keeps the single surface texture of an image in step with its size and version. A size change
// deletes the old texture, an absent one is created, and a version change on an existing one only
// sends the pixels again. Callers hold the device lock, since none is taken here.
bool RenderDevice::UploadRenderTarget(ImageSurface& image) {
    DeviceTexture& data = image.DeviceData();
    if (data.texture != 0 && (data.width != image.Width() || data.height != image.Height())) {
        gl_->DeleteTexture(data);
    }
    if (data.texture == 0) {
        // The surface takes the place of the cut pieces, so an image does not hold its picture on
        // the device twice.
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
    // Right after creation the versions are equal and this is skipped. An image without system
    // pixels sends nothing and only takes over the version, which leaves the picture on the device
    // as it is.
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

// Brings the device copy up to date and returns whether the image can be drawn. The point matters
// only for images with compressed cells: it picks the one cell that is unpacked and uploaded.
bool RenderDevice::UploadImage(ImageSurface& image, std::optional<FPoint> point) {
    DeviceLock lock(*this);
    // External images count as ready without any upload; for the others a missing device or an
    // empty size means failure.
    if (!gl_->IsInitialized() || image.Width() <= 0 || image.Height() <= 0 || image.IsExternal()) {
        return image.IsExternal();
    }
    // A plain image that was given a surface also goes this way, because its device picture is no
    // longer in the pieces.
    if (image.IsRenderTarget() || image.DeviceData().texture != 0) {
        return UploadRenderTarget(image);
    }
    TextureSet& set = image.Textures();
    const bool singleFrame = !image.CompressedCells().empty();
    IRect region{0, 0, image.Width(), image.Height()};
    int cell = -1;
    if (singleFrame) {
        // Without a point whichever cell is already loaded will do; cell 0 is unpacked only when
        // there is none.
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
    // The valid bit is masked out so that a change of it alone does not look like a change of
    // flags and force a new upload.
    const int flags = image.Flags() & ~kImageTexturesValid;
    const TextureFormat format = TextureFormatFor(flags);
    // The region is part of the test because two cells of one compressed image share version,
    // format and flags and differ only in their area.
    if (set.valid && set.version == image.Version() && set.region == region && set.format == format &&
        set.flags == flags && !image.TexturesStale()) {
        return true;
    }
    int cellCount = image.Frames().empty() ? image.Cols() * image.Rows() : 1;
    TextureLayout layout =
        PlanTextureLayout(region, image.CellWidth(), image.CellHeight(), cellCount, flags, limits_);
    // Texture objects are reused when number, sizes, format and flags match. The areas may differ:
    // moving from one 64x64 cell to another overwrites the same textures.
    bool sameLayout = set.pieces.size() == layout.pieces.size() && set.format == format && set.flags == flags;
    for (size_t i = 0; sameLayout && i < layout.pieces.size(); ++i) {
        const DeviceTexture& t = set.pieces[i].texture;
        sameLayout = t.width == layout.pieces[i].texture.width && t.height == layout.pieces[i].texture.height;
    }
    if (!sameLayout) {
        // A purged image has its picture only in these textures.
        if (!image.HasPixels() && !image.CanDecodeAgain()) {
            ReadTextures(image);
        }
        DeleteTextures(set);
    }
    // The picture to copy from: the system copy, or the unpacked cell.
    std::vector<uint32_t> cellPixels;
    const uint32_t* source = nullptr;
    int stride = image.Width();
    // Piece areas are in image coordinates, but an unpacked cell starts at 0,0 in its own buffer.
    // For a cell at x 64, a piece at x 64 must read from column 64 - 64 + 0 = 0; for a whole image
    // the shift is zero.
    IRect origin = region;
    if (singleFrame) {
        DecompressCell(image.CompressedCells()[static_cast<size_t>(cell)], cellPixels);
        source = cellPixels.data();
        stride = region.width;
        origin = {0, 0, region.width, region.height};
    } else if (image.RestorePixels()) {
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
        // A handle other than zero was kept from the previous upload; entries added by the resize
        // start at zero and are created.
        DeviceTexture& texture = set.pieces[i].texture;
        bool ok =
            texture.texture != 0
                ? gl_->UpdateTexture(texture, piece.texture.width, piece.texture.height, upload, format)
                : gl_->CreateTexture(texture, piece.texture.width, piece.texture.height, upload, format);
        // One failed piece discards the whole set, so a set marked valid has all its pieces.
        if (!ok) {
            DeleteTextures(set);
            Log("create image texture failed!\n");
            return false;
        }
        set.pieces[i].area = piece.area;
        // Counts the texture's size, not the area used: a 256x128 texture at 2 bytes a texel adds
        // 65536 even if the image fills only part of it.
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
    // The reset also clears the valid mark, so the next UploadImage cannot return early. Without a
    // device the handles are just forgotten.
    textures = TextureSet{};
}

// Rebuilds the system copy from the pieces. This needs textures of the current version that cover
// the whole image, which rules out compressed images, as their set holds one cell. The pixels are
// gathered in a local buffer, so a failed read leaves the image unchanged.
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
        // Copies only the used area and leaves the padding behind. With a 300 wide image and a
        // piece at x 256 in a 64 wide texture, row 1 is read from texel 64 and written at 300 +
        // 256 = 556.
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
    // Remembered before the image is converted, because afterwards IsRenderTarget no longer tells
    // which error text applies.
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
    BeforeTargetChange(image);
    // The device must not go on treating a deleted surface as its current target.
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
    BeforeTargetChange(image);
    // Has to come before the deletion: once the textures are gone there is nothing left to read
    // the picture from.
    if (!image.HasPixels() && !image.CanDecodeAgain()) {
        ReadTextures(image);
    }
    DeleteTextures(image.Textures());
    image.SetTexturesStale(true);
}

size_t RenderDevice::DropIdleTextures(long long idleFrames) {
    DeviceLock lock(*this);
    size_t freed = 0;
    for (ImageSurface* image : images_) {
        const TextureSet& set = image->Textures();
        // A render target's picture, and a purged image's, lives only on the device.
        const bool keepsPicture =
            image->HasPixels() || image->CanDecodeAgain() || !image->CompressedCells().empty();
        // With idleFrames 600 and a last draw at frame 1000, the textures stay through frame 1599
        // and go at 1600.
        if (set.Empty() || image->IsRenderTarget() || !keepsPicture ||
            frameCount_ - set.lastDrawnFrame < idleFrames) {
            continue;
        }
        // Added before the drop, since set refers to the image's own record and its byte count is
        // zero afterwards.
        freed += set.bytes;
        DropTextures(*image);
    }
    return freed;
}

void RenderDevice::RegisterImage(ImageSurface& image) {
    DeviceLock lock(*this);
    image.AttachDevice(this);
    images_.insert(&image);
}

RenderDevice::MemoryReport RenderDevice::Memory() {
    DeviceLock lock(*this);
    MemoryReport report;
    for (ImageSurface* image : images_) {
        report.images += 1;
        // Images without textures are counted too and add zero bytes.
        const TextureSet& set = image->Textures();
        (set.format == TextureFormat::A4R4G4B4 ? report.textureBytes4444 : report.textureBytes8888) +=
            set.bytes;
        const DeviceTexture& surface = image->DeviceData();
        if (surface.framebuffer != 0) {
            report.surfaces += 1;
            // Colour, and depth-stencil once a draw needed it.
            report.surfaceBytes +=
                static_cast<size_t>(surface.width) * surface.height * (surface.depthStencil != 0 ? 8 : 4);
        }
    }
    return report;
}

void RenderDevice::DropDeviceObjects(ImageSurface& image) {
    // DropSurface and DropTextures take the lock again, so DeviceLock has to nest within a thread.
    // The image stays registered, unlike after ReleaseImage.
    DeviceLock lock(*this);
    DropSurface(image);
    DropTextures(image);
}

// Removes the device's references to an image: current target, cursor, system cursor, surface,
// textures and the registration.
void RenderDevice::ReleaseImage(ImageSurface& image) {
    DeviceLock lock(*this);
    BeforeTargetChange(image);
    if (currentTarget_ == &image) {
        currentTarget_ = nullptr;
    }
    if (cursorImage_ == &image) {
        cursorImage_ = nullptr;
        NoteCursor();
    }
    if (auto it = systemCursors_.find(&image); it != systemCursors_.end()) {
        FreeSystemCursor(it->second);
        systemCursors_.erase(it);
    }
    DropSurface(image);
    // Deletes directly instead of through DropTextures, which could first read the picture back
    // into the image.
    DeleteTextures(image.Textures());
    images_.erase(&image);
}

bool RenderDevice::ReadBack(ImageSurface& image) {
    DeviceLock lock(*this);
    if (&image == drawBuffer_.get() && recorder_.IsRecording()) {
        AbandonFrame();
    }
    if (!gl_->IsInitialized() || image.Width() <= 0 || image.Height() <= 0) {
        return false;
    }
    // An image that has only piece textures cannot be bound as a target; ReadTextures serves that
    // case.
    if (!image.IsExternal() && image.DeviceData().framebuffer == 0) {
        return false;
    }
    if (!BindTarget(image)) {
        return false;
    }
    // Set only after binding succeeded, and not restored: the image remains the current target
    // after the call.
    currentTarget_ = &image;
    std::vector<uint32_t> pixels(static_cast<size_t>(image.Width()) * image.Height());
    if (!gl_->ReadPixels({0, 0, image.Width(), image.Height()}, pixels.data())) {
        return false;
    }
    image.TakeReadBack(std::move(pixels));
    return true;
}

} // namespace zintra
