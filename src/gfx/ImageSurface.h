#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/CompressedCell.h"
#include "gfx/Image.h"
#include "gfx/ImageData.h"
#include "gfx/ImageRenderTarget.h"
#include "gfx/TextureSet.h"

namespace zintra {

class RenderDevice;

// An image with its own pixels. They live in up to three places kept consistent here: a system-memory
// copy of ARGB pixels, a set of device textures built from it (rebuilt when the version changes), and a
// device surface for images that are drawn into (read back when the pixels are wanted). Single-frame
// images keep their cells compressed and upload only the cell being drawn. A picture that can be
// decoded again from its file may let go of the system copy while nothing needs it. Render-target
// operations build their geometry here and hand it to the device.
class ImageSurface : public Image, public ImageRenderTarget {
public:
    // A plain image; the device it is first drawn with holds its textures.
    ImageSurface();
    // A render target of the given size on the device (the device must outlive it or release it).
    ImageSurface(RenderDevice* device, int width, int height);
    ~ImageSurface() override;
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool IsRenderTarget() const { return renderTarget_; }
    // Wraps the window's back buffer; never purged.
    bool IsExternal() const { return external_; }
    int Version() const { return version_; }
    // Changes whenever the picture may change (pixels set, drawn into, resized), and no two images
    // share one: equal stamps mean the same picture of the same image (frames are compared by it).
    uint64_t Stamp() const { return stamp_; }
    RenderDevice* Device() const { return device_; }
    void SetFlags(int flags) {
        flags_ = flags;
        Restamp();
    }

    // Drops textures, surface and pixels and takes the new size.
    void Resize(int width, int height);
    // ARGB pixels, rows top to bottom; premultiply multiplies colour by alpha on the way in. Single-frame
    // images compress each cell (or frame) instead of keeping the array.
    void SetPixels(bool premultiply, const uint32_t* pixels, int width, int height);
    // The pixels, read back from the device surface or textures when missing. Null for a render target
    // without a surface, and for single-frame images (their cells are compressed).
    const uint32_t* GetPixels();
    // Call after changing the pixels in place.
    void PixelsChanged();

    // Decodes the picture again from where it came from (its file); null when that fails.
    using PictureSource = std::function<std::unique_ptr<ImageData>()>;
    // The current picture can be had again from the source, so its system copy may be released.
    // Any change of the picture (new pixels, a resize, a draw into it) forgets the source.
    void SetPictureSource(PictureSource source);
    bool CanDecodeAgain() const;
    // Lets go of a system copy that can be decoded again; the bytes freed (0 when it is kept).
    size_t ReleasePixels();
    // Decodes a released system copy again; false when there is no system copy after all.
    bool RestorePixels();
    // Makes a device surface to draw into (the image becomes a render target) holding the current
    // picture; false without a device or when the device cannot make it.
    bool EnsureSurface();
    // The frame table of an atlas page: every piece's frames appended, each piece told its first index.
    void SetFrames(std::vector<AtlasPieceRecord> pieces);
    // A plain frame table (a trimmed animation).
    void SetFrameTable(std::vector<ImageFrame> frames) { frames_ = std::move(frames); }
    const std::vector<ImageFrame>& Frames() const { return frames_; }
    const std::vector<AtlasPieceRecord>& AtlasPieces() const { return atlasPieces_; }
    // Name, path, premultiplied flag, rows, cols and flags.
    void CopyAttributesTo(ImageSurface& other) const;
    const std::vector<CompressedCell>& CompressedCells() const { return cells_; }
    // The compressed cell (or frame) index covering a point of the image; -1 for none.
    int CompressedCellAt(float x, float y) const;
    // The image area compressed cell i covers.
    IRect CompressedCellArea(int index) const;

    // Image.
    int CellWidth() const override;
    int CellHeight() const override;
    int NominalCellWidth() const override;
    int NominalCellHeight() const override;
    int Flags() const override;
    bool IsAtlasPage() const override { return !atlasPieces_.empty() && !atlasPieces_[0].name.empty(); }
    ImageSurface* GetSurface() override { return this; }
    ImageSurface* ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                               Matrix4* matrix) override;
    uint32_t GetPixel(int x, int y, int frame) override;
    bool HasDirectPixels() const override { return !renderTarget_ && cells_.empty(); }
    std::unique_ptr<ImageSurface> CreateChild() override;
    IRect CellRect(int col, int row) const override;
    IRect CellRectOf(int index) const override;
    IRect NominalCellRect(int col, int row) const override;
    IRect NominalCellRectOf(int index) const override;
    ImageSurface* AsSurface() override { return this; }
    // Keeps the smaller of the system copy and the device copy.
    void Purge() override;

    // Device side, used by RenderDevice only.
    // The render-target surface (a texture with a framebuffer).
    DeviceTexture& DeviceData() { return deviceData_; }
    TextureSet& Textures() { return textures_; }
    bool TexturesStale() const { return texturesStale_; }
    void SetTexturesStale(bool on) { texturesStale_ = on; }
    bool HasPixels() const { return !pixels_.empty(); }
    const std::vector<uint32_t>& PixelStore() const { return pixels_; }
    void AttachDevice(RenderDevice* device) { device_ = device; }
    void DetachDevice() { device_ = nullptr; }
    void MarkModified() {
        modified_ = true;
        Restamp();
    }
    bool IsModified() const { return modified_; }
    // Keeps the read-back picture as the system copy; a surface that was drawn into bumps the version.
    void TakeReadBack(std::vector<uint32_t> pixels);
    void MakeExternal(int width, int height);
    // A plain image that got a surface to draw into.
    void BecomeRenderTarget();

    // ImageRenderTarget.
    void FillRect(const FRect& rect, const Color& color, const DrawState& state) override;
    void ClearRect(const IRect& rect) override;
    void ClearStencil() override;
    void DrawLine(float x1, float y1, float x2, float y2, const Color& color,
                  const DrawState& state) override;
    void DrawPolyline(std::span<const FPoint> points, const FRect& clip, const Color& color,
                      const DrawState& state) override;
    void DrawLineSmooth(float x1, float y1, float x2, float y2, const Color& color,
                        const DrawState& state) override;
    void Blit(ImageSurface& image, float x, float y, const FRect& source, const Color& color,
              const DrawState& state) override;
    void BlitClipped(ImageSurface& image, float x, float y, const FRect& source, const FRect& clip,
                     const Color& color, const DrawState& state) override;
    void BlitTransformed(ImageSurface& image, const Matrix4& matrix, float x, float y, const FRect& source,
                         const FRect& clip, const Color& color, const DrawState& state) override;
    void DrawTrianglesIndexed(ImageSurface& image, std::span<const FPoint> vertices,
                              std::span<const FPoint> texCoords, std::span<const int> indices,
                              const FRect& clip, const Color& color, const DrawState& state, float x,
                              float y) override;
    void FillPolygon(std::span<const FPoint> points, const FRect& clip, const Color& color,
                     const DrawState& state, float x, float y) override;
    void DrawTexturedTriangles(ImageSurface& image, std::span<const FPoint> points,
                               std::span<const FPoint> texCoords, const Color& color, const DrawState& state,
                               float x, float y) override;
    void BlitWithSecondImage(ImageSurface& image, float x, float y, const FRect& source, ImageSurface& second,
                             const FRect& secondSource, const Color& color, const DrawState& state) override;
    void BlitWithSecondImageClipped(ImageSurface& image, float x, float y, const FRect& source,
                                    ImageSurface& second, const FRect& secondSource, const FRect& clip,
                                    const Color& color, const DrawState& state) override;
    void DrawQueued(ImageSurface& image, std::span<const QueuedDraw> entries,
                    const DrawState& state) override;
    void DrawQueuedWithSecondImage(ImageSurface& image, ImageSurface& second,
                                   std::span<const QueuedDraw> entries, const DrawState& state) override;
    void DrawTessellated(ImageSurface& image, const Matrix4& matrix, const FRect& source, int columns,
                         int rows, const FRect& clip, const Color& color, const DrawState& state, float x,
                         float y) override;
    ImageSurface* AsImageSurface() override { return this; }

protected:
    void Restamp();
    // The textures were built from the current pixels and cover the whole picture.
    bool TexturesHoldPicture() const;
    // The device to draw into this image with: its own, or the screen's for an image not on a device yet.
    bool AttachTargetDevice();
    // The cell rectangle of an index with the given cell size (frames take precedence).
    IRect CellRectWith(int index, int cellWidth, int cellHeight) const;

    int flags_ = 0;
    bool renderTarget_ = false;
    bool external_ = false;
    // Drawn into since the pixels were last read back.
    bool modified_ = false;
    bool texturesStale_ = true;
    int version_ = 0;
    uint64_t stamp_ = 0;
    std::vector<uint32_t> pixels_;
    PictureSource source_;
    // The version the source decodes to, and whether its pixels come premultiplied.
    int sourceVersion_ = -1;
    bool sourcePremultiplied_ = false;
    // Borrowed: the device holding this image's device objects.
    RenderDevice* device_ = nullptr;
    DeviceTexture deviceData_;
    TextureSet textures_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    std::vector<CompressedCell> cells_;
    std::vector<ImageFrame> frames_;
    std::vector<AtlasPieceRecord> atlasPieces_;
};

// Cuts an image draw at (x, y) of the source rectangle to the clip, moving the position and source by the
// same amounts. Returns false when nothing is left.
bool ClipImageDraw(float& x, float& y, FRect& source, const FRect& clip);

// A cleared picture to draw into: on the device, or in memory (transparent) without one.
std::unique_ptr<ImageSurface> NewClearPicture(RenderDevice* device, int width, int height);

} // namespace zintra
