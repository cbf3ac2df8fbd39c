/*
 * Keeps one picture in step across system pixels, compressed cells, device textures and a drawable
 * surface, and turns cell or frame numbers into areas of it. Setting, resizing or editing pixels
 * first calls BeforeImageChange on the device, then raises version_, marks the textures stale and
 * takes a new stamp. Drawing only sets modified_; the version follows when GetPixels has the
 * surface read back through TakeReadBack. A picture source stays usable only while version_ is the
 * one it was registered with, so a change cannot be undone by decoding the file again. Flags,
 * rows, columns and frames must be in place before SetPixels, which may cut cells by them.
 */
#include "gfx/ImageSurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gfx/Graphics.h"
#include "gfx/ImageChild.h"
#include "gfx/RenderDevice.h"

namespace zintra {

namespace {

// Counting starts at 1, so the initial stamp_ of 0 is never handed out.
std::atomic<uint64_t> nextStamp{1};

} // namespace

ImageSurface::ImageSurface() {
    Restamp();
}

// With a null device the image has a size and its flags but no surface; EnsureSurface can still
// find a device through the screen image later.
ImageSurface::ImageSurface(RenderDevice* device, int width, int height) : renderTarget_(true) {
    Restamp();
    width_ = nominalWidth_ = width;
    height_ = nominalHeight_ = height;
    flags_ = kImageNoSplit | kImageRenderTarget;
    if (device != nullptr) {
        device->RegisterImage(*this);
    }
}

ImageSurface::~ImageSurface() {
    if (device_ != nullptr) {
        device_->ReleaseImage(*this);
    }
}

void ImageSurface::Resize(int width, int height) {
    if (device_ != nullptr) {
        // Must come before anything is dropped or resized, because held-back draws still mean the
        // old picture.
        device_->BeforeImageChange(*this);
        device_->DropDeviceObjects(*this);
    }
    pixels_.clear();
    cells_.clear();
    width_ = nominalWidth_ = width;
    height_ = nominalHeight_ = height;
    // What was drawn went with the surface, so nothing is left to read back.
    modified_ = false;
    texturesStale_ = true;
    // The new version also makes CanDecodeAgain refuse the old source, which decodes to the
    // previous picture.
    ++version_;
    Restamp();
}

// The caller's array must hold width * height values and must not be this image's own pixels_,
// which is cleared or reassigned here.
void ImageSurface::SetPixels(bool premultiply, const uint32_t* pixels, int width, int height) {
    if (device_ != nullptr) {
        device_->BeforeImageChange(*this);
    }
    // Only a new size drops the device objects; at the same size they stay and texturesStale_ asks
    // for a rebuild.
    if (width != width_ || height != height_) {
        Resize(width, height);
    }
    premultiplied_ = premultiply;
    // Negative sizes count as zero. Widening before the multiplication matters: 50000 x 50000 is
    // 2,500,000,000, more than an int holds.
    size_t count = static_cast<size_t>(std::max(0, width)) * std::max(0, height);
    if ((flags_ & kImageSingleFrame) != 0 && count > 0) {
        pixels_.clear();
        cells_.clear();
        // The palette flag wins over the others. The 16-bit form is taken only when 4444 is set
        // without 8888; with both set the cells stay 32-bit.
        int form = CompressedCell::kForm32;
        if ((flags_ & kImagePalette) != 0) {
            form = CompressedCell::kFormPalette;
        } else if ((flags_ & kImageFormat4444) != 0 && (flags_ & kImageFormat8888) == 0) {
            form = CompressedCell::kForm16;
        }
        cellWidth_ = frames_.empty() ? width / cols_ : static_cast<int>(frames_[0].frameWidth);
        cellHeight_ = frames_.empty() ? height / rows_ : static_cast<int>(frames_[0].frameHeight);
        // Within this block count means cells or frames, not pixels as above.
        int count = frames_.empty() ? cols_ * rows_ : static_cast<int>(frames_.size());
        for (int i = 0; i < count; ++i) {
            IRect area = CompressedCellArea(i);
            // The pointer is the cell's top-left pixel in the whole picture. For 100 x 60 with 4
            // columns and 2 rows, cell 5 starts at (25, 30), which is offset 30 * 100 + 25 = 3025.
            cells_.push_back(CompressCell(pixels + static_cast<size_t>(area.y) * width + area.x, width,
                                          area.width, area.height, form, premultiply));
        }
    } else {
        pixels_.assign(pixels, pixels + count);
        if (premultiply) {
            for (uint32_t& p : pixels_) {
                p = Premultiply(p);
            }
        }
    }
    // If this stayed true, the next GetPixels would read an existing surface back over the new
    // pixels.
    modified_ = false;
    texturesStale_ = true;
    ++version_;
    Restamp();
}

IRect ImageSurface::CompressedCellArea(int index) const {
    if (!frames_.empty()) {
        if (index < 0 || static_cast<size_t>(index) >= frames_.size()) {
            return {};
        }
        // The stored rectangle, kept inside the picture.
        const ImageFrame& f = frames_[static_cast<size_t>(index)];
        // The position is clamped first because the size limit depends on it: in a picture 100
        // wide, a frame at 90 with width 20 is cut to 10. This keeps CompressCell inside the
        // caller's array.
        int x = std::clamp(static_cast<int>(f.sourceX), 0, width_);
        int y = std::clamp(static_cast<int>(f.sourceY), 0, height_);
        return {x, y, std::clamp(static_cast<int>(f.sourceWidth), 0, width_ - x),
                std::clamp(static_cast<int>(f.sourceHeight), 0, height_ - y)};
    }
    // Division rounds down, so a width of 103 in 4 columns gives cells of 25 and the last 3 pixel
    // columns belong to no cell.
    int cellWidth = std::max(0, width_ / cols_);
    int cellHeight = std::max(0, height_ / rows_);
    return {index % cols_ * cellWidth, index / cols_ * cellHeight, cellWidth, cellHeight};
}

int ImageSurface::CompressedCellAt(float x, float y) const {
    if (cells_.empty()) {
        return -1;
    }
    if (!frames_.empty()) {
        // Right and bottom edges are exclusive, so a point on a shared edge goes to the frame that
        // starts there; if frames overlap, the lowest index wins.
        for (size_t i = 0; i < frames_.size(); ++i) {
            const ImageFrame& f = frames_[i];
            if (x >= f.sourceX && x < f.sourceX + f.sourceWidth && y >= f.sourceY &&
                y < f.sourceY + f.sourceHeight) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // At least 1, so a picture smaller than its grid does not divide by zero.
    int cellWidth = std::max(1, width_ / cols_);
    int cellHeight = std::max(1, height_ / rows_);
    // The point is rounded to the cell grid, so a draw starting on a cell edge takes that cell.
    int col = static_cast<int>((x + 0.5f) / static_cast<float>(cellWidth));
    // With cells 25 high, y = 24.6 becomes 25.1 and lands in row 1, while y = 24.4 stays in row 0.
    int row = static_cast<int>((y + 0.5f) / static_cast<float>(cellHeight));
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) {
        return -1;
    }
    return row * cols_ + col;
}

// Tries the surface, the system copy, the source and finally the textures. The pointer leads into
// pixels_, so it lasts only until the array is next replaced or released.
const uint32_t* ImageSurface::GetPixels() {
    bool hasSurface = external_ || deviceData_.framebuffer != 0;
    // A surface drawn into is newer than the system copy, so this comes before pixels_ is trusted.
    if (hasSurface && device_ != nullptr && (modified_ || pixels_.empty())) {
        device_->ReadBack(*this);
    }
    if (RestorePixels()) {
        return pixels_.data();
    }
    if (!cells_.empty() || width_ <= 0 || height_ <= 0 || (renderTarget_ && !hasSurface)) {
        return nullptr;
    }
    if (renderTarget_) {
        return nullptr;
    }
    // When the textures cannot be read either, a plain picture becomes transparent black instead
    // of null.
    if (device_ == nullptr || !device_->ReadTextures(*this)) {
        pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    }
    return pixels_.data();
}

void ImageSurface::PixelsChanged() {
    // Changed in place already: a held-back draw of it can only be drawn with the new picture now.
    if (device_ != nullptr) {
        device_->BeforeImageChange(*this);
    }
    // This also stops ReleasePixels from dropping the edits, since the source no longer matches
    // the version.
    ++version_;
    texturesStale_ = true;
    Restamp();
}

// Call after SetPixels: the version is recorded here, and a later change would make the source
// useless.
void ImageSurface::SetPictureSource(PictureSource source) {
    source_ = std::move(source);
    sourceVersion_ = version_;
    sourcePremultiplied_ = premultiplied_;
}

// Drawn content exists in no file, so render targets and modified images are ruled out; images
// with compressed cells have no pixel array to release.
bool ImageSurface::CanDecodeAgain() const {
    return source_ && sourceVersion_ == version_ && !renderTarget_ && !external_ && !modified_ &&
           cells_.empty();
}

size_t ImageSurface::ReleasePixels() {
    if (pixels_.empty() || !CanDecodeAgain()) {
        return 0;
    }
    // Capacity is what the allocation occupies, and it has to be read before the array is shrunk.
    size_t bytes = pixels_.capacity() * sizeof(uint32_t);
    // The picture itself is unchanged, so version and stamp stay; raising the version would also
    // cut off the source needed to restore it.
    pixels_.clear();
    pixels_.shrink_to_fit();
    return bytes;
}

bool ImageSurface::RestorePixels() {
    if (!pixels_.empty()) {
        return true;
    }
    if (!CanDecodeAgain()) {
        return false;
    }
    std::unique_ptr<ImageData> data = source_();
    // pixels_ is indexed by width_ and height_, so a picture of another size is refused. Dropping
    // the source spares later calls a useless decode.
    if (!data || data->width != width_ || data->height != height_) {
        // The file changed under the game: what is on the device is all there is now.
        source_ = nullptr;
        return false;
    }
    pixels_ = std::move(data->pixels);
    // Decoders deliver colour that is not premultiplied, so the step SetPixels did has to be
    // repeated to get the same picture.
    if (sourcePremultiplied_) {
        for (uint32_t& p : pixels_) {
            p = Premultiply(p);
        }
    }
    return true;
}

void ImageSurface::Restamp() {
    // Only uniqueness counts and no other data is ordered by the stamp, so relaxed order is
    // enough.
    stamp_ = nextStamp.fetch_add(1, std::memory_order_relaxed);
}

void ImageSurface::TakeReadBack(std::vector<uint32_t> pixels) {
    pixels_ = std::move(pixels);
    // Many draws count as one change: at version 3, ten draws and a read-back give version 4, and
    // a second read-back without drawing leaves it at 4.
    if (modified_) {
        ++version_;
        modified_ = false;
    }
    // The surface holds this picture already.
    deviceData_.version = version_;
}

void ImageSurface::MakeExternal(int width, int height) {
    // GetPixels and EnsureSurface take this flag as having a surface, even with no framebuffer in
    // deviceData_.
    external_ = true;
    renderTarget_ = true;
    flags_ |= kImageNoSplit | kImageRenderTarget;
    width_ = nominalWidth_ = width;
    height_ = nominalHeight_ = height;
}

void ImageSurface::BecomeRenderTarget() {
    renderTarget_ = true;
    flags_ |= kImageNoSplit | kImageRenderTarget;
}

bool ImageSurface::EnsureSurface() {
    if (width_ <= 0 || height_ <= 0) {
        return false;
    }
    if (external_ || deviceData_.framebuffer != 0) {
        return true;
    }
    // The order matters: device_ may be null until AttachTargetDevice has registered the image.
    return AttachTargetDevice() && device_->EnsureSurface(*this);
}

bool ImageSurface::AttachTargetDevice() {
    if (device_ == nullptr) {
        ImageRenderTarget* screen = Graphics::ScreenImage();
        ImageSurface* screenImage = screen != nullptr ? screen->AsImageSurface() : nullptr;
        // The screen image cannot borrow a device from itself, so without its own it fails here.
        if (screenImage == nullptr || screenImage == this || screenImage->Device() == nullptr) {
            return false;
        }
        screenImage->Device()->RegisterImage(*this);
    }
    return true;
}

void ImageSurface::SetFrames(std::vector<AtlasPieceRecord> pieces) {
    atlasPieces_ = std::move(pieces);
    for (AtlasPieceRecord& piece : atlasPieces_) {
        // Taken before the piece's frames are appended: starting from an empty table, pieces of 4
        // and 6 frames get first indices 0 and 4.
        piece.firstFrame = static_cast<int>(frames_.size());
        frames_.insert(frames_.end(), piece.frames.begin(), piece.frames.end());
    }
}

// Writes the fields directly, so the other image keeps its version and stamp. Copy before its
// SetPixels, which reads flags, rows and columns.
void ImageSurface::CopyAttributesTo(ImageSurface& other) const {
    other.name_ = name_;
    other.path_ = path_;
    other.premultiplied_ = premultiplied_;
    other.rows_ = rows_;
    other.cols_ = cols_;
    other.flags_ = flags_;
}

int ImageSurface::CellWidth() const {
    // With a frame table, the first frame's untrimmed size stands for all cells.
    return frames_.empty() ? width_ / cols_ : static_cast<int>(frames_[0].frameWidth);
}

int ImageSurface::CellHeight() const {
    return frames_.empty() ? height_ / rows_ : static_cast<int>(frames_[0].frameHeight);
}

int ImageSurface::NominalCellWidth() const {
    return frames_.empty() ? nominalWidth_ / cols_ : static_cast<int>(frames_[0].frameWidth);
}

int ImageSurface::NominalCellHeight() const {
    return frames_.empty() ? nominalHeight_ / rows_ : static_cast<int>(frames_[0].frameHeight);
}

int ImageSurface::Flags() const {
    // Worked out on each call, so a stale bit that was copied or set in flags_ has no effect.
    bool valid = textures_.valid || deviceData_.texture != 0;
    return valid ? flags_ | kImageTexturesValid : flags_ & ~kImageTexturesValid;
}

IRect ImageSurface::CellRectWith(int index, int cellWidth, int cellHeight) const {
    if (!frames_.empty()) {
        if (index < 0 || static_cast<size_t>(index) >= frames_.size()) {
            return {};
        }
        const ImageFrame& f = frames_[static_cast<size_t>(index)];
        return {static_cast<int>(f.sourceX), static_cast<int>(f.sourceY), static_cast<int>(f.sourceWidth),
                static_cast<int>(f.sourceHeight)};
    }
    // Adding cols_ wraps negative indices into the row: with 4 columns, -1 gives column 3 of row
    // 0, and 6 gives column 2 of row 1. The row has no upper limit here.
    int col = ((index % cols_) + cols_) % cols_;
    int row = index >= 0 ? index / cols_ : 0;
    return {col * cellWidth, row * cellHeight, cellWidth, cellHeight};
}

IRect ImageSurface::CellRect(int col, int row) const {
    return {col * CellWidth(), row * CellHeight(), CellWidth(), CellHeight()};
}

IRect ImageSurface::CellRectOf(int index) const {
    return CellRectWith(index, CellWidth(), CellHeight());
}

IRect ImageSurface::NominalCellRect(int col, int row) const {
    if (!frames_.empty()) {
        // The zero sizes are not used, because CellRectWith answers from the frame table.
        return CellRectWith(col + row * cols_, 0, 0);
    }
    return {col * NominalCellWidth(), row * NominalCellHeight(), NominalCellWidth(), NominalCellHeight()};
}

IRect ImageSurface::NominalCellRectOf(int index) const {
    return CellRectWith(index, NominalCellWidth(), NominalCellHeight());
}

// On entry source is relative to the cell or untrimmed frame; on return it is in picture
// coordinates. Null means there is nothing to draw.
ImageSurface* ImageSurface::ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                                         Matrix4* matrix) {
    if (frames_.empty()) {
        IRect cell = CellRectOf(frame);
        if (source) {
            source->x += static_cast<float>(cell.x);
            source->y += static_cast<float>(cell.y);
        } else {
            source = FRect{static_cast<float>(cell.x), static_cast<float>(cell.y),
                           static_cast<float>(cell.width), static_cast<float>(cell.height)};
        }
        return this;
    }
    if (frame < 0 || static_cast<size_t>(frame) >= frames_.size()) {
        return nullptr;
    }
    const ImageFrame& f = frames_[static_cast<size_t>(frame)];
    FRect requested = source ? *source : FRect{0, 0, f.frameWidth, f.frameHeight};
    // Only the trimmed part is stored. A 100 x 80 frame with offset (10, 5) and a stored 60 x 50
    // at (200, 300), requested whole, gives cut (10, 5, 60, 50) and source (200, 300, 60, 50).
    FRect cut = Intersect(requested, {f.offsetX, f.offsetY, f.sourceWidth, f.sourceHeight});
    if (cut.IsEmpty()) {
        return nullptr;
    }
    source = FRect{cut.x - f.offsetX + f.sourceX, cut.y - f.offsetY + f.sourceY, cut.width, cut.height};
    // An untransformed draw is placed by its corner, so the position moves by the trimmed margin,
    // here (10, 5). A transformed one is placed by its centre, so the matrix takes the shift
    // instead.
    if (matrix == nullptr) {
        x += cut.x - requested.x;
        y += cut.y - requested.y;
    } else {
        // The stored part turns about the untrimmed frame's centre.
        float dx = (cut.x + cut.width / 2) - (requested.x + requested.width / 2);
        // In the same example the centres are (40, 30) and (50, 40), so the shift is (-10, -10).
        float dy = (cut.y + cut.height / 2) - (requested.y + requested.height / 2);
        *matrix = Matrix4::Translation(dx, dy) * *matrix;
    }
    return this;
}

uint32_t ImageSurface::GetPixel(int x, int y, int frame) {
    int px = x;
    int py = y;
    if (!frames_.empty()) {
        if (frame < 0 || static_cast<size_t>(frame) >= frames_.size()) {
            return 0;
        }
        const ImageFrame& f = frames_[static_cast<size_t>(frame)];
        float fx = static_cast<float>(x) - f.offsetX;
        float fy = static_cast<float>(y) - f.offsetY;
        // Trimmed margins are not stored and read as transparent.
        if (fx < 0 || fy < 0 || fx >= f.sourceWidth || fy >= f.sourceHeight) {
            return 0;
        }
        px = static_cast<int>(f.sourceX + fx);
        py = static_cast<int>(f.sourceY + fy);
    } else {
        IRect cell = CellRectOf(frame);
        if (x < 0 || y < 0 || x >= cell.width || y >= cell.height) {
            return 0;
        }
        px = cell.x + x;
        py = cell.y + y;
    }
    // CellRectOf does not limit the row, so an index past the last row is caught here before it
    // reaches the array.
    if (px < 0 || py < 0 || px >= width_ || py >= height_) {
        return 0;
    }
    if (!cells_.empty()) {
        int index = CompressedCellAt(static_cast<float>(px), static_cast<float>(py));
        if (index < 0) {
            return 0;
        }
        IRect area = CompressedCellArea(index);
        std::vector<uint32_t> cell;
        // The whole cell is decompressed for one pixel, so reading an area this way repeats that
        // work for each pixel.
        DecompressCell(cells_[static_cast<size_t>(index)], cell);
        size_t at = static_cast<size_t>(py - area.y) * area.width + (px - area.x);
        return at < cell.size() ? cell[at] : 0;
    }
    const uint32_t* pixels = GetPixels();
    return pixels == nullptr ? 0 : pixels[static_cast<size_t>(py) * width_ + px];
}

std::unique_ptr<ImageSurface> ImageSurface::CreateChild() {
    return std::make_unique<ImageChild>(this);
}

void ImageSurface::Purge() {
    // An external surface does not count, which keeps the back buffer from being dropped.
    bool hasSurface = !external_ && deviceData_.texture != 0;
    bool hasTextures = !textures_.Empty();
    if (!hasSurface && !hasTextures) {
        return;
    }
    if (cells_.empty()) {
        // Without a system copy the surface may be the only copy of the picture, so it is kept.
        if (hasSurface && !pixels_.empty() && device_ != nullptr) {
            // The surface goes; what was drawn into it stays in the system copy.
            GetPixels();
            device_->DropSurface(*this);
        }
        // With no system copy the textures are the last one, and with no textures there is nothing
        // left to choose between.
        if (pixels_.empty() || !hasTextures) {
            return;
        }
        // Four bytes per pixel: 300 x 200 takes 240,000 bytes. Textures padded to 512 x 256 at the
        // same depth take 524,288, so they would go and the system copy would stay.
        size_t pixelBytes = static_cast<size_t>(width_) * height_ * 4;
        // A texture exactly the picture's size holds the same bytes: the system copy goes, once
        // the textures have been rebuilt since the pixels last changed.
        if (textures_.bytes <= pixelBytes) {
            if (!external_ && (flags_ & kImageSingleFrame) == 0 && TexturesHoldPicture()) {
                pixels_.clear();
                pixels_.shrink_to_fit();
            }
            return;
        }
    }
    // Reached when the textures are the larger copy or the picture is held in compressed cells;
    // either way they can be built again.
    if (device_ != nullptr) {
        device_->DropTextures(*this);
    }
}

// Purge relies on this before discarding the system copy: outdated textures, or ones covering only
// part of the picture, would lose the rest.
bool ImageSurface::TexturesHoldPicture() const {
    return textures_.valid && !texturesStale_ && textures_.version == version_ &&
           textures_.region == IRect{0, 0, width_, height_};
}

std::unique_ptr<ImageSurface> NewClearPicture(RenderDevice* device, int width, int height) {
    if (!device) {
        // A plain image rather than a render target, because GetPixels returns null for a render
        // target without a surface.
        auto picture = std::make_unique<ImageSurface>();
        std::vector<uint32_t> pixels(static_cast<size_t>(std::max(0, width)) * std::max(0, height), 0);
        picture->SetPixels(false, pixels.data(), width, height);
        return picture;
    }
    auto picture = std::make_unique<ImageSurface>(device, width, height);
    picture->ClearRect(IRect{0, 0, width, height});
    return picture;
}

} // namespace zintra
