#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/Color.h"
#include "core/DrawState.h"
#include "core/Matrix4.h"
#include "core/Rect.h"

namespace zintra {

class ImageSurface;

// One image draw waiting in the batch queue: the destination corner, the source rectangle and the
// packed premultiplied colour; transformed draws carry their four corners (top-left, top-right,
// bottom-left, bottom-right) instead of a position. Two-texture draws also carry the second source.
struct QueuedDraw {
    float x = 0;
    float y = 0;
    FRect source;
    FRect secondSource;
    uint32_t color = 0;
    bool transformed = false;
    std::array<FPoint3, 4> corners{};
};

// Something drawing operations can be sent to. Every drawing operation does nothing by default, so
// a target implements only what it can do.
class ImageRenderTarget {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual ~ImageRenderTarget() = default;

    virtual void FillRect(const FRect& rect, const Color& color, const DrawState& state) {}
    // Sets the rectangle to transparent black.
    virtual void ClearRect(const IRect& rect) {}
    virtual void ClearStencil() {}
    virtual void DrawLine(float x1, float y1, float x2, float y2, const Color& color,
                          const DrawState& state) {}
    virtual void DrawPolyline(std::span<const FPoint> points, const FRect& clip, const Color& color,
                              const DrawState& state) {}
    virtual void DrawLineSmooth(float x1, float y1, float x2, float y2, const Color& color,
                                const DrawState& state) {}
    // No clipping.
    virtual void Blit(ImageSurface& image, float x, float y, const FRect& source, const Color& color,
                      const DrawState& state) {}
    virtual void BlitClipped(ImageSurface& image, float x, float y, const FRect& source, const FRect& clip,
                             const Color& color, const DrawState& state) {}
    // The matrix turns the source rectangle about its centre, which is then placed at (x, y).
    virtual void BlitTransformed(ImageSurface& image, const Matrix4& matrix, float x, float y,
                                 const FRect& source, const FRect& clip, const Color& color,
                                 const DrawState& state) {}
    virtual void DrawTrianglesIndexed(ImageSurface& image, std::span<const FPoint> vertices,
                                      std::span<const FPoint> texCoords, std::span<const int> indices,
                                      const FRect& clip, const Color& color, const DrawState& state, float x,
                                      float y) {}
    virtual void FillPolygon(std::span<const FPoint> points, const FRect& clip, const Color& color,
                             const DrawState& state, float x, float y) {}
    virtual void DrawTexturedTriangles(ImageSurface& image, std::span<const FPoint> points,
                                       std::span<const FPoint> texCoords, const Color& color,
                                       const DrawState& state, float x, float y) {}
    virtual void BlitWithSecondImage(ImageSurface& image, float x, float y, const FRect& source,
                                     ImageSurface& second, const FRect& secondSource, const Color& color,
                                     const DrawState& state) {}
    virtual void BlitWithSecondImageClipped(ImageSurface& image, float x, float y, const FRect& source,
                                            ImageSurface& second, const FRect& secondSource,
                                            const FRect& clip, const Color& color, const DrawState& state) {}
    virtual void DrawQueued(ImageSurface& image, std::span<const QueuedDraw> entries,
                            const DrawState& state) {}
    virtual void DrawQueuedWithSecondImage(ImageSurface& image, ImageSurface& second,
                                           std::span<const QueuedDraw> entries, const DrawState& state) {}
    // The source rectangle cut into a grid of columns x rows, each vertex transformed by the matrix.
    virtual void DrawTessellated(ImageSurface& image, const Matrix4& matrix, const FRect& source, int columns,
                                 int rows, const FRect& clip, const Color& color, const DrawState& state,
                                 float x, float y) {}

    // The surface behind this target when it is an image whose pixels can be read, else null.
    virtual ImageSurface* AsImageSurface() { return nullptr; }
};

} // namespace zintra
