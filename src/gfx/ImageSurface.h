#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/DeviceTexture.h"
#include "gfx/ImageRenderTarget.h"

namespace zintra {

class RenderDevice;

// A picture in system memory and on the device, and a render target when made as one. This is the
// plain form the drawing context and the render device need: one texture per image, pixels uploaded
// when their version changes and read back from render targets that were drawn into. Render-target
// operations build their geometry here and hand it to the device.
class ImageSurface : public ImageRenderTarget {
public:
    // A plain image; the device it is first drawn with holds its texture.
    ImageSurface();
    // A render target of the given size on the device (the device must outlive it or release it).
    ImageSurface(RenderDevice* device, int width, int height);
    ~ImageSurface() override;
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Pixels are stored with colour multiplied by alpha.
    bool IsPremultiplied() const { return premultiplied_; }
    void SetPremultiplied(bool on) { premultiplied_ = on; }
    bool IsRenderTarget() const { return renderTarget_; }
    // Wraps the window's back buffer.
    bool IsExternal() const { return external_; }
    int Version() const { return version_; }
    RenderDevice* Device() const { return device_; }

    // Drops the pixels and the device copy and takes the new size.
    void Resize(int width, int height);
    // ARGB pixels, rows top to bottom; premultiply multiplies colour by alpha on the way in.
    void SetPixels(bool premultiply, const uint32_t* pixels, int width, int height);
    // The pixels, read back from the device when a render target was drawn into. Null when there are none.
    const uint32_t* GetPixels();
    // Call after changing the pixels in place.
    void PixelsChanged();

    // Device side, used by RenderDevice only.
    DeviceTexture& DeviceData() { return deviceData_; }
    bool HasPixels() const { return !pixels_.empty(); }
    const std::vector<uint32_t>& PixelStore() const { return pixels_; }
    void AttachDevice(RenderDevice* device) { device_ = device; }
    void DetachDevice() { device_ = nullptr; }
    void MarkModified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Keeps the read-back picture as the system copy without changing the version.
    void TakeReadBack(std::vector<uint32_t> pixels);
    void MakeExternal(int width, int height);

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

private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = true;
    bool renderTarget_ = false;
    bool external_ = false;
    // Drawn into since the pixels were last read back.
    bool modified_ = false;
    int version_ = 0;
    std::vector<uint32_t> pixels_;
    // Borrowed: the device holding this image's device objects.
    RenderDevice* device_ = nullptr;
    DeviceTexture deviceData_;
};

// Cuts an image draw at (x, y) of the source rectangle to the clip, moving the position and source by the
// same amounts. Returns false when nothing is left.
bool ClipImageDraw(float& x, float& y, FRect& source, const FRect& clip);

} // namespace zintra
