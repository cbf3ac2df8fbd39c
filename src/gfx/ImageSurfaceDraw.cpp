/*
 * Turns drawing calls on a surface into vertex and index lists and hands them to the render
 * device. The methods that reach the device first call AttachTargetDevice and draw nothing when it
 * fails. Most then fill the thread's shared Geometry through AddQuad or their own loops and end in
 * a single Draw call that carries the state, up to two images and an optional clip. Colours are
 * premultiplied and packed before they go into vertices; queued entries bring theirs already
 * packed.
 */
#include "gfx/ImageSurface.h"

#include <algorithm>

#include "gfx/RenderDevice.h"

namespace zintra {

namespace {

// The shared geometry arrays; they only grow. One per thread, since contexts on loading threads draw too.
struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    // Clearing a vector keeps its capacity, so a later batch of no greater size needs no
    // allocation.
    void Reset() {
        vertices.clear();
        indices.clear();
    }
};

// Hands out the same object on every call in a thread, emptied first. A second call while a batch
// is being built would wipe that batch, so each method calls it once and draws before it returns.
Geometry& SharedGeometry() {
    thread_local Geometry geometry;
    geometry.Reset();
    return geometry;
}

// A texture area as fractions of the image size, from top-left (u0, v0) to bottom-right (u1, v1).
// The zero defaults serve quads that have no image or no second image.
struct TexRect {
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
};

// Divides a pixel rectangle by the image size: x 16 and width 16 in an image 64 wide give u from
// 0.25 to 0.5. The lower bound of 1 keeps an image without size from causing a division by zero.
TexRect TexCoords(const ImageSurface& image, const FRect& source) {
    float w = static_cast<float>(std::max(1, image.Width()));
    float h = static_cast<float>(std::max(1, image.Height()));
    return {source.x / w, source.y / h, (source.x + source.width) / w, (source.y + source.height) / h};
}

// Corners top-left, top-right, bottom-left, bottom-right. The triangles run counter-clockwise on
// screen so that culling clockwise triangles hides a quad only when it is turned over.
void AddQuad(Geometry& g, const std::array<FPoint3, 4>& corners, const TexRect& t, const TexRect& t2,
             uint32_t color) {
    // Taken before the corners are added, so that the indices point at this quad's own vertices.
    // The second quad of a batch gets base 4 and the indices 4, 6, 5, 5, 6, 7.
    auto base = static_cast<uint32_t>(g.vertices.size());
    const float us[4] = {t.u0, t.u1, t.u0, t.u1};
    const float vs[4] = {t.v0, t.v0, t.v1, t.v1};
    const float us2[4] = {t2.u0, t2.u1, t2.u0, t2.u1};
    const float vs2[4] = {t2.v0, t2.v0, t2.v1, t2.v1};
    for (int i = 0; i < 4; ++i) {
        g.vertices.push_back({corners[i].x, corners[i].y, corners[i].z, color, us[i], vs[i], us2[i], vs2[i]});
    }
    for (uint32_t index : {0u, 2u, 1u, 1u, 2u, 3u}) {
        g.indices.push_back(base + index);
    }
}

// The cast drops the fraction, so 3.0 compares equal and 3.5, which becomes 3, does not.
bool Whole(float v) {
    return v == static_cast<float>(static_cast<int>(v));
}

std::array<FPoint3, 4> RectCorners(float x, float y, float w, float h) {
    return {FPoint3{x, y, 0}, FPoint3{x + w, y, 0}, FPoint3{x, y + h, 0}, FPoint3{x + w, y + h, 0}};
}

// Lays the rectangle around the origin, applies the matrix there and only then moves it, so a
// rotation turns it about its centre and x, y name that centre. With the identity matrix, a 10 by
// 4 rectangle at 50, 20 spans 45, 18 to 55, 22.
std::array<FPoint3, 4> TransformedCorners(const Matrix4& matrix, float x, float y, float w, float h) {
    std::array<FPoint3, 4> corners;
    const float xs[4] = {-w / 2, w / 2, -w / 2, w / 2};
    const float ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        FPoint3 p = matrix.Transform(xs[i], ys[i]);
        corners[i] = {p.x + x, p.y + y, p.z};
    }
    return corners;
}

} // namespace

// Cuts an unscaled image draw to the clip, changing position and source together so that the
// remaining pixels stay where they were. With x 10, a source from 0 of width 20 and a clip
// starting at 15, x becomes 15 and the source starts at 5 with width 15. Returns false, with the
// arguments untouched, when nothing is left.
bool ClipImageDraw(float& x, float& y, FRect& source, const FRect& clip) {
    FRect dest{x, y, source.width, source.height};
    FRect cut = Intersect(dest, clip);
    if (cut.IsEmpty()) {
        return false;
    }
    if (cut == dest) {
        return true;
    }
    // The source has to be moved first, because the shift is measured from the old x and y.
    source = {source.x + (cut.x - x), source.y + (cut.y - y), cut.width, cut.height};
    x = cut.x;
    y = cut.y;
    return true;
}

void ImageSurface::FillRect(const FRect& rect, const Color& color, const DrawState& state) {
    if (!AttachTargetDevice() || rect.IsEmpty()) {
        return;
    }
    // The device's clear receives no draw state, so whatever in the state would alter the result
    // rules this path out. Fractional values are ruled out as well, since the casts to int below
    // would cut them off.
    if (state.mode == DrawMode::Replace && !state.hasTransform && state.stencilTest == 0 &&
        state.shader == nullptr && Whole(rect.x) && Whole(rect.y) && Whole(rect.width) &&
        Whole(rect.height)) {
        // A whole-pixel fill that replaces the target is a clear, which costs far less (a shader would be
        // skipped by a clear, so not with one).
        device_->ClearRect(*this,
                           {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                            static_cast<int>(rect.height)},
                           color.ToPackedPremultiplied());
        return;
    }
    Geometry& g = SharedGeometry();
    AddQuad(g, RectCorners(rect.x, rect.y, rect.width, rect.height), {}, {}, color.ToPackedPremultiplied());
    device_->Draw(*this, state, nullptr, nullptr, std::nullopt, Primitive::Triangles, g.vertices, g.indices);
}

// Passes no colour, unlike the fast path in FillRect, so the result is settled by the device's own
// ClearRect.
void ImageSurface::ClearRect(const IRect& rect) {
    if (AttachTargetDevice()) {
        device_->ClearRect(*this, rect);
    }
}

void ImageSurface::ClearStencil() {
    if (AttachTargetDevice()) {
        device_->ClearStencil(*this);
    }
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2, const Color& color,
                            const DrawState& state) {
    if (!AttachTargetDevice()) {
        return;
    }
    // The third point lights the end pixel; the half pixel puts the line through pixel centres.
    uint32_t c = color.ToPackedPremultiplied();
    // A line from 2, 3 to 5, 3 becomes 2.5, 3.5 then 5.5, 3.5 then 6, 4. The fixed array leaves
    // the shared geometry alone.
    Vertex points[3] = {
        {x1 + 0.5f, y1 + 0.5f, 0, c}, {x2 + 0.5f, y2 + 0.5f, 0, c}, {x2 + 1.0f, y2 + 1.0f, 0, c}};
    device_->Draw(*this, state, nullptr, nullptr, std::nullopt, Primitive::LineStrip, points, {});
}

// Draws one open strip through the points; to close the outline, the caller repeats the first
// point at the end. The clip goes to the device and the points are not cut here.
void ImageSurface::DrawPolyline(std::span<const FPoint> points, const FRect& clip, const Color& color,
                                const DrawState& state) {
    if (!AttachTargetDevice() || points.size() < 2) {
        return;
    }
    Geometry& g = SharedGeometry();
    uint32_t c = color.ToPackedPremultiplied();
    for (const FPoint& p : points) {
        g.vertices.push_back({p.x + 0.5f, p.y + 0.5f, 0, c});
    }
    device_->Draw(*this, state, nullptr, nullptr, clip, Primitive::LineStrip, g.vertices, {});
}

void ImageSurface::DrawLineSmooth(float x1, float y1, float x2, float y2, const Color& color,
                                  const DrawState& state) {
    if (!AttachTargetDevice()) {
        return;
    }
    uint32_t c = color.ToPackedPremultiplied();
    // Two points are enough here; the extra end point of DrawLine is not added.
    Vertex points[2] = {{x1 + 0.5f, y1 + 0.5f, 0, c}, {x2 + 0.5f, y2 + 0.5f, 0, c}};
    device_->Draw(*this, state, nullptr, nullptr, std::nullopt, Primitive::SmoothLineStrip, points, {});
}

void ImageSurface::Blit(ImageSurface& image, float x, float y, const FRect& source, const Color& color,
                        const DrawState& state) {
    if (!AttachTargetDevice() || source.IsEmpty()) {
        return;
    }
    Geometry& g = SharedGeometry();
    AddQuad(g, RectCorners(x, y, source.width, source.height), TexCoords(image, source), {},
            color.ToPackedPremultiplied());
    // The quad is as large as its source, so the scale is one and only the starting positions can
    // put texels off the pixel grid. An x of 10.5 makes this false, and so does a source that
    // starts at a fraction.
    bool exact = !state.hasTransform && Whole(x) && Whole(y) && Whole(source.x) && Whole(source.y);
    device_->Draw(*this, state, &image, nullptr, std::nullopt, Primitive::Triangles, g.vertices, g.indices,
                  exact);
}

void ImageSurface::BlitClipped(ImageSurface& image, float x, float y, const FRect& source, const FRect& clip,
                               const Color& color, const DrawState& state) {
    // ClipImageDraw works on the untransformed rectangle, which says nothing about where a
    // transformed one lands, so here the clip is left to the device. BlitTransformed expects the
    // centre, hence the half size: x 100 with width 40 is passed as 120, and the corners come back
    // to 100 and 140.
    if (state.hasTransform) {
        BlitTransformed(image, Matrix4::Identity(), x + source.width / 2, y + source.height / 2, source, clip,
                        color, state);
        return;
    }
    // A copy, because ClipImageDraw overwrites the rectangle it is given. Cutting beforehand lets
    // the draw go through Blit and keep its test for exact pixels.
    FRect cut = source;
    if (ClipImageDraw(x, y, cut, clip)) {
        Blit(image, x, y, cut, color, state);
    }
}

// Here x and y are the centre of the image, not the top-left corner as in Blit. The matrix is
// applied to the corners here, while a transform in the state is passed on to the device
// separately.
void ImageSurface::BlitTransformed(ImageSurface& image, const Matrix4& matrix, float x, float y,
                                   const FRect& source, const FRect& clip, const Color& color,
                                   const DrawState& state) {
    if (!AttachTargetDevice() || source.IsEmpty()) {
        return;
    }
    Geometry& g = SharedGeometry();
    AddQuad(g, TransformedCorners(matrix, x, y, source.width, source.height), TexCoords(image, source), {},
            color.ToPackedPremultiplied());
    device_->Draw(*this, state, &image, nullptr, clip, Primitive::Triangles, g.vertices, g.indices);
}

// The texture coordinates go into the vertices unchanged, so they must already be in the vertex's
// own units, not source pixels as in Blit. The offset x, y is added to positions only.
void ImageSurface::DrawTrianglesIndexed(ImageSurface& image, std::span<const FPoint> vertices,
                                        std::span<const FPoint> texCoords, std::span<const int> indices,
                                        const FRect& clip, const Color& color, const DrawState& state,
                                        float x, float y) {
    if (!AttachTargetDevice() || vertices.size() != texCoords.size()) {
        return;
    }
    Geometry& g = SharedGeometry();
    uint32_t c = color.ToPackedPremultiplied();
    for (size_t i = 0; i < vertices.size(); ++i) {
        g.vertices.push_back({vertices[i].x + x, vertices[i].y + y, 0, c, texCoords[i].x, texCoords[i].y});
    }
    for (int index : indices) {
        // One bad index drops the whole draw before the device sees any of it: with 4 vertices,
        // both -1 and 4 do so. What was gathered so far is cleared at the next use of the shared
        // arrays.
        if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
            return;
        }
        g.indices.push_back(static_cast<uint32_t>(index));
    }
    device_->Draw(*this, state, &image, nullptr, clip, Primitive::Triangles, g.vertices, g.indices);
}

void ImageSurface::FillPolygon(std::span<const FPoint> points, const FRect& clip, const Color& color,
                               const DrawState& state, float x, float y) {
    if (!AttachTargetDevice() || points.size() < 3) {
        return;
    }
    Geometry& g = SharedGeometry();
    uint32_t c = color.ToPackedPremultiplied();
    for (const FPoint& p : points) {
        g.vertices.push_back({p.x + x, p.y + y, 0, c});
    }
    // A fan around the first point: convex polygons.
    for (uint32_t i = 1; i + 1 < points.size(); ++i) {
        // Five points give the triangles 0 1 2, 0 2 3 and 0 3 4. The indices start at 0 without a
        // base, which relies on the shared arrays having been empty.
        g.indices.insert(g.indices.end(), {0u, i, i + 1});
    }
    device_->Draw(*this, state, nullptr, nullptr, clip, Primitive::Triangles, g.vertices, g.indices);
}

void ImageSurface::DrawTexturedTriangles(ImageSurface& image, std::span<const FPoint> points,
                                         std::span<const FPoint> texCoords, const Color& color,
                                         const DrawState& state, float x, float y) {
    if (!AttachTargetDevice() || points.size() != texCoords.size() || points.size() < 3) {
        return;
    }
    Geometry& g = SharedGeometry();
    uint32_t c = color.ToPackedPremultiplied();
    // Leftover points that make no full triangle are dropped: 8 points draw as 6. Without indices,
    // each three vertices in a row form a triangle.
    size_t count = points.size() / 3 * 3;
    for (size_t i = 0; i < count; ++i) {
        g.vertices.push_back({points[i].x + x, points[i].y + y, 0, c, texCoords[i].x, texCoords[i].y});
    }
    device_->Draw(*this, state, &image, nullptr, std::nullopt, Primitive::Triangles, g.vertices, {});
}

// Both texture areas are laid over the same four corners. The first source sets the size of the
// quad, and the second is stretched or squeezed to fit it.
void ImageSurface::BlitWithSecondImage(ImageSurface& image, float x, float y, const FRect& source,
                                       ImageSurface& second, const FRect& secondSource, const Color& color,
                                       const DrawState& state) {
    if (!AttachTargetDevice() || source.IsEmpty()) {
        return;
    }
    Geometry& g = SharedGeometry();
    AddQuad(g, RectCorners(x, y, source.width, source.height), TexCoords(image, source),
            TexCoords(second, secondSource), color.ToPackedPremultiplied());
    device_->Draw(*this, state, &image, &second, std::nullopt, Primitive::Triangles, g.vertices, g.indices);
}

void ImageSurface::BlitWithSecondImageClipped(ImageSurface& image, float x, float y, const FRect& source,
                                              ImageSurface& second, const FRect& secondSource,
                                              const FRect& clip, const Color& color, const DrawState& state) {
    if (!AttachTargetDevice() || source.IsEmpty()) {
        return;
    }
    Geometry& g = SharedGeometry();
    AddQuad(g, RectCorners(x, y, source.width, source.height), TexCoords(image, source),
            TexCoords(second, secondSource), color.ToPackedPremultiplied());
    // The clip is applied by the device, because ClipImageDraw adjusts one source only and the
    // second image would slip against the first.
    device_->Draw(*this, state, &image, &second, clip, Primitive::Triangles, g.vertices, g.indices);
}

// Puts all entries into one Draw call in their given order, so they share the image and the state
// and differ only in place, source and colour. Transformed entries bring finished corners; the
// others get theirs from position and source size.
void ImageSurface::DrawQueued(ImageSurface& image, std::span<const QueuedDraw> entries,
                              const DrawState& state) {
    if (!AttachTargetDevice() || entries.empty()) {
        return;
    }
    Geometry& g = SharedGeometry();
    bool exact = !state.hasTransform;
    for (const QueuedDraw& e : entries) {
        AddQuad(g, e.transformed ? e.corners : RectCorners(e.x, e.y, e.source.width, e.source.height),
                TexCoords(image, e.source), {}, e.color);
        // The flag covers the whole call, so a single transformed or fractional entry switches it
        // off for the batch.
        exact = exact && !e.transformed && Whole(e.x) && Whole(e.y) && Whole(e.source.x) && Whole(e.source.y);
    }
    device_->Draw(*this, state, &image, nullptr, std::nullopt, Primitive::Triangles, g.vertices, g.indices,
                  exact);
}

// Batches like DrawQueued, with a second texture area for each entry, but passes no exact flag.
void ImageSurface::DrawQueuedWithSecondImage(ImageSurface& image, ImageSurface& second,
                                             std::span<const QueuedDraw> entries, const DrawState& state) {
    if (!AttachTargetDevice() || entries.empty()) {
        return;
    }
    Geometry& g = SharedGeometry();
    for (const QueuedDraw& e : entries) {
        AddQuad(g, e.transformed ? e.corners : RectCorners(e.x, e.y, e.source.width, e.source.height),
                TexCoords(image, e.source), TexCoords(second, e.secondSource), e.color);
    }
    device_->Draw(*this, state, &image, &second, std::nullopt, Primitive::Triangles, g.vertices, g.indices);
}

// Splits the image into a grid of cells so that the matrix is applied at inner points too, not
// just at the corners. As in BlitTransformed, x and y are the centre. A grid of 2 columns and 1
// row has 6 vertices and 4 triangles.
void ImageSurface::DrawTessellated(ImageSurface& image, const Matrix4& matrix, const FRect& source,
                                   int columns, int rows, const FRect& clip, const Color& color,
                                   const DrawState& state, float x, float y) {
    if (!AttachTargetDevice() || source.IsEmpty() || columns < 1 || rows < 1) {
        return;
    }
    Geometry& g = SharedGeometry();
    uint32_t c = color.ToPackedPremultiplied();
    TexRect t = TexCoords(image, source);
    for (int row = 0; row <= rows; ++row) {
        for (int col = 0; col <= columns; ++col) {
            float fx = static_cast<float>(col) / columns;
            float fy = static_cast<float>(row) / rows;
            // Subtracting a half lets the position run from minus half to plus half the size,
            // which puts the middle of the image at the matrix's origin.
            FPoint3 p = matrix.Transform(source.width * (fx - 0.5f), source.height * (fy - 0.5f));
            g.vertices.push_back(
                {p.x + x, p.y + y, p.z, c, t.u0 + (t.u1 - t.u0) * fx, t.v0 + (t.v1 - t.v0) * fy});
        }
    }
    // Vertices lie row by row with columns + 1 in each, so with 2 columns the vertex at column 1,
    // row 1 is number 4. This must match the order of the loops above.
    auto at = [columns](int col, int row) { return static_cast<uint32_t>(row * (columns + 1) + col); };
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            // Each cell has the same corner order as a quad from AddQuad, so culling treats both
            // alike. Neighbouring cells share their edge vertices, which leaves no gaps between
            // them.
            g.indices.insert(g.indices.end(), {at(col, row), at(col, row + 1), at(col + 1, row),
                                               at(col + 1, row), at(col, row + 1), at(col + 1, row + 1)});
        }
    }
    device_->Draw(*this, state, &image, nullptr, clip, Primitive::Triangles, g.vertices, g.indices);
}

} // namespace zintra
