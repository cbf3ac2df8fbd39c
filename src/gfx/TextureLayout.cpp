/*
 * Cuts an image region into textures within the device limits, fills those textures and fits
 * triangles to them. PlanTextureLayout sets the grid of pieces through FitTextureSize; each
 * piece's area and texture size then tell FillPiece what to copy, and MapTrianglesToPiece where to
 * clip and how to scale coordinates. Nothing is kept between calls, so a triangle that spans
 * several pieces has to be mapped once for each of them.
 */
#include "gfx/TextureLayout.h"

#include <algorithm>

namespace zintra {

namespace {

int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

bool IsPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The 64-texel rule: round up when the padding is small, else halve and leave the rest to another piece.
int TableSide(int n) {
    int p = NextPowerOfTwo(n);
    // 100 needs 28 texels of padding and becomes 128; 130 would need 126 to reach 256, so it
    // becomes 128 and the last 2 texels fall to another piece.
    return p - n <= 64 ? p : p / 2;
}

int FitSide(int n, int maximum, const DeviceLimits& limits, bool exact) {
    n = std::max(n, 1);
    if (!limits.powersOfTwo) {
        // Without the power-of-two rule a side is only made even: 101 becomes 102, unless the
        // maximum is smaller.
        return std::min(n + (n & 1), maximum);
    }
    if (n >= maximum) {
        return maximum;
    }
    return exact ? NextPowerOfTwo(n) : TableSide(n);
}

} // namespace

int BytesPerTexel(TextureFormat format) {
    return format == TextureFormat::A4R4G4B4 ? 2 : 4;
}

TextureFormat TextureFormatFor(int flags) {
    if ((flags & kImageRenderTarget) != 0) {
        return TextureFormat::A8R8G8B8;
    }
    // When both format flags are set, the 32-bit format wins.
    return (flags & kImageFormat4444) != 0 && (flags & kImageFormat8888) == 0 ? TextureFormat::A4R4G4B4
                                                                              : TextureFormat::A8R8G8B8;
}

TextureSize FitTextureSize(int width, int height, const DeviceLimits& limits, bool exact, int flags) {
    bool powerExact = exact || (flags & kImageNoSplit) != 0;
    int w = FitSide(width, limits.maxWidth, limits, powerExact);
    int h = FitSide(height, limits.maxHeight, limits, powerExact);
    w = std::max(w, limits.minSize);
    h = std::max(h, limits.minSize);
    // Only the short side grows, so the texture still covers what was asked for. With an aspect
    // limit of 8, 1024x64 becomes 1024x128. The loops stop at the device maximum even if the ratio
    // is not reached by then.
    int aspect = std::max(1, limits.maxAspect);
    while (w > static_cast<int64_t>(aspect) * h && h < limits.maxHeight) {
        h = std::min(h * 2, limits.maxHeight);
    }
    while (h > static_cast<int64_t>(aspect) * w && w < limits.maxWidth) {
        w = std::min(w * 2, limits.maxWidth);
    }
    return {w, h};
}

TextureLayout PlanTextureLayout(const IRect& region, int cellWidth, int cellHeight, int cellCount, int flags,
                                const DeviceLimits& limits) {
    TextureLayout layout;
    layout.region = region;
    if (region.IsEmpty()) {
        return layout;
    }
    int nominalWidth = region.width;
    int nominalHeight = region.height;
    if (cellCount > 1 && (flags & kImageNoSplit) == 0 && cellWidth > 0 && cellHeight > 0) {
        bool even = cellWidth % 2 == 0 && cellHeight % 2 == 0;
        // Such cell sizes pass through FitSide unchanged while they are below the maximum, so four
        // 64x64 cells in a 256x64 strip can become four pieces holding one cell each. Other cell
        // sizes would need padding in every piece, so the whole region is fitted instead.
        if ((even && !limits.powersOfTwo) || (IsPowerOfTwo(cellWidth) && IsPowerOfTwo(cellHeight))) {
            nominalWidth = cellWidth;
            nominalHeight = cellHeight;
        }
    }
    TextureSize piece = FitTextureSize(nominalWidth, nominalHeight, limits, false, flags);
    layout.pieceWidth = piece.width;
    layout.pieceHeight = piece.height;
    // Rounds up, so a partly filled last column or row is counted and its remaining size below
    // lies between 1 and the full piece size.
    layout.piecesPerRow = (region.width + piece.width - 1) / piece.width;
    layout.pieceRows = (region.height + piece.height - 1) / piece.height;
    int lastWidth = region.width - (layout.piecesPerRow - 1) * piece.width;
    int lastHeight = region.height - (layout.pieceRows - 1) * piece.height;
    // The last column and row are fitted in exact mode, because no further piece could take the
    // texels that halving leaves over. With powers of two, a region 300 wide gets 256-wide pieces
    // in two columns; the last holds 44 texels in a texture 64 wide, if the minimum size and
    // aspect limits allow it.
    TextureSize lastColumn = FitTextureSize(lastWidth, piece.height, limits, true, flags);
    TextureSize lastRow = FitTextureSize(piece.width, lastHeight, limits, true, flags);
    TextureSize corner = FitTextureSize(lastWidth, lastHeight, limits, true, flags);
    for (int row = 0; row < layout.pieceRows; ++row) {
        bool bottom = row == layout.pieceRows - 1;
        for (int col = 0; col < layout.piecesPerRow; ++col) {
            bool right = col == layout.piecesPerRow - 1;
            TexturePieceLayout p;
            // Areas are in image coordinates, so a region that does not start at 0 keeps its
            // offset.
            p.area = {region.x + col * piece.width, region.y + row * piece.height,
                      right ? lastWidth : piece.width, bottom ? lastHeight : piece.height};
            if (right && bottom) {
                p.texture = corner;
            } else if (right) {
                p.texture = {lastColumn.width, piece.height};
            } else if (bottom) {
                p.texture = {piece.width, lastRow.height};
            } else {
                p.texture = piece;
            }
            layout.pieces.push_back(p);
        }
    }
    return layout;
}

void FillPiece(const uint32_t* pixels, int stride, const IRect& area, const TextureSize& size,
               std::vector<uint32_t>& out) {
    // Texels beyond the copied area and its one repeated column and row stay zero, which is fully
    // transparent.
    out.assign(static_cast<size_t>(size.width) * size.height, 0);
    int copyWidth = std::min(area.width, size.width);
    int copyHeight = std::min(area.height, size.height);
    if (copyWidth <= 0 || copyHeight <= 0) {
        return;
    }
    for (int y = 0; y < copyHeight; ++y) {
        const uint32_t* in = pixels + static_cast<size_t>(area.y + y) * stride + area.x;
        uint32_t* row = out.data() + static_cast<size_t>(y) * size.width;
        std::copy(in, in + copyWidth, row);
        // With 44 texels in a 64-wide texture, column 44 repeats column 43.
        if (copyWidth < size.width) {
            row[copyWidth] = row[copyWidth - 1];
        }
    }
    // Runs after the columns are extended, so the copied row brings the repeated corner texel with
    // it.
    if (copyHeight < size.height) {
        std::copy_n(out.data() + static_cast<size_t>(copyHeight - 1) * size.width, size.width,
                    out.data() + static_cast<size_t>(copyHeight) * size.width);
    }
}

} // namespace zintra

namespace zintra {

namespace {

struct ClipVertex {
    Vertex v;
    // Texel position in the image.
    float px = 0;
    float py = 0;
};

// The first texture coordinates are not mixed here: emit works them out from px and py once
// clipping is done.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    ClipVertex r;
    r.v.x = mix(a.v.x, b.v.x);
    r.v.y = mix(a.v.y, b.v.y);
    r.v.z = mix(a.v.z, b.v.z);
    r.v.u2 = mix(a.v.u2, b.v.u2);
    r.v.v2 = mix(a.v.v2, b.v.v2);
    uint32_t color = 0;
    // Each 8-bit channel is mixed separately so that no carry reaches its neighbour. Adding 0.5
    // rounds to nearest: halfway between 0 and 255 gives 128.
    for (int shift = 0; shift < 32; shift += 8) {
        float c = mix(static_cast<float>((a.v.color >> shift) & 0xff),
                      static_cast<float>((b.v.color >> shift) & 0xff));
        color |= static_cast<uint32_t>(std::clamp(c + 0.5f, 0.0f, 255.0f)) << shift;
    }
    r.v.color = color;
    r.px = mix(a.px, b.px);
    r.py = mix(a.py, b.py);
    return r;
}

// Keeps the part of the polygon where sign * (coordinate - edge) >= 0.
void ClipPolygon(std::vector<ClipVertex>& polygon, bool alongX, float edge, float sign,
                 std::vector<ClipVertex>& scratch) {
    scratch.clear();
    size_t n = polygon.size();
    // Walks the polygon's sides, the last one joining back to the first corner. A corner exactly
    // on the edge counts as inside.
    for (size_t i = 0; i < n; ++i) {
        const ClipVertex& a = polygon[i];
        const ClipVertex& b = polygon[(i + 1) % n];
        float da = sign * ((alongX ? a.px : a.py) - edge);
        float db = sign * ((alongX ? b.px : b.py) - edge);
        if (da >= 0) {
            scratch.push_back(a);
        }
        // The two distances differ in sign here, so the divisor cannot be zero. For edge 256 and
        // sign -1, a side from 200 to 300 has distances 56 and -44, giving t = 0.56 and a new
        // corner at 256.
        if ((da >= 0) != (db >= 0)) {
            scratch.push_back(Lerp(a, b, da / (da - db)));
        }
    }
    polygon.swap(scratch);
}

} // namespace

void MapTrianglesToPiece(std::span<const Vertex> vertices, std::span<const uint32_t> indices, int imageWidth,
                         int imageHeight, const TexturePieceLayout& piece, std::vector<Vertex>& out) {
    const float w = static_cast<float>(imageWidth);
    const float h = static_cast<float>(imageHeight);
    const float left = static_cast<float>(piece.area.x);
    const float top = static_cast<float>(piece.area.y);
    const float right = left + static_cast<float>(piece.area.width);
    const float bottom = top + static_cast<float>(piece.area.height);
    const float texWidth = static_cast<float>(piece.texture.width);
    const float texHeight = static_cast<float>(piece.texture.height);
    // An incomplete triangle at the end of the list is dropped.
    size_t count = indices.empty() ? vertices.size() / 3 * 3 : indices.size() / 3 * 3;
    std::vector<ClipVertex> polygon;
    std::vector<ClipVertex> scratch;
    auto emit = [&](const ClipVertex& c) {
        Vertex v = c.v;
        // Divides by the texture size, not the area, since the texture may be padded: texel 288 in
        // a piece starting at 256 with a 64-wide texture maps to 0.5.
        v.u = (c.px - left) / texWidth;
        v.v = (c.py - top) / texHeight;
        out.push_back(v);
    };
    for (size_t t = 0; t < count; t += 3) {
        polygon.clear();
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (size_t k = 0; k < 3; ++k) {
            size_t index = indices.empty() ? t + k : indices[t + k];
            // A bad index ends the whole call; triangles already appended stay in out.
            if (index >= vertices.size()) {
                return;
            }
            ClipVertex c{vertices[index], vertices[index].u * w, vertices[index].v * h};
            minX = std::min(minX, c.px);
            maxX = std::max(maxX, c.px);
            minY = std::min(minY, c.py);
            maxY = std::max(maxY, c.py);
            polygon.push_back(c);
        }
        // Rejects by bounding box; a triangle that merely touches an edge covers none of the
        // piece.
        if (maxX <= left || minX >= right || maxY <= top || minY >= bottom) {
            continue;
        }
        // A triangle wholly inside goes out uncut, which avoids clipping in the common
        // single-piece case.
        if (minX >= left && maxX <= right && minY >= top && maxY <= bottom) {
            for (const ClipVertex& c : polygon) {
                emit(c);
            }
            continue;
        }
        ClipPolygon(polygon, true, left, 1, scratch);
        ClipPolygon(polygon, true, right, -1, scratch);
        ClipPolygon(polygon, false, top, 1, scratch);
        ClipPolygon(polygon, false, bottom, -1, scratch);
        // A triangle cut by straight edges stays convex, so a fan from its first corner fills it:
        // five corners give three triangles. Fewer than three corners give nothing.
        for (size_t k = 1; k + 1 < polygon.size(); ++k) {
            emit(polygon[0]);
            emit(polygon[k]);
            emit(polygon[k + 1]);
        }
    }
}

} // namespace zintra
