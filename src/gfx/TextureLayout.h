#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/DeviceTexture.h"
#include "core/Rect.h"
#include "core/Vertex.h"
#include "gfx/DeviceInfo.h"

namespace zintra {

// Image flag bits (ImageSurface::Flags).
inline constexpr int kImageNoSplit = 0x01;
inline constexpr int kImageRenderTarget = 0x02;
inline constexpr int kImageTexturesValid = 0x04;
inline constexpr int kImageSingleFrame = 0x08;
inline constexpr int kImagePalette = 0x10;
inline constexpr int kImageFormat8888 = 0x20;
inline constexpr int kImageFormat4444 = 0x40;

// 4 bytes a texel, or 2.
int BytesPerTexel(TextureFormat format);
// The texture format an image with these flags is uploaded in.
TextureFormat TextureFormatFor(int flags);

struct TextureSize {
    int width = 0;
    int height = 0;
    bool operator==(const TextureSize&) const = default;
};

// Fits a texture size to the device limits. In exact mode (or with kImageNoSplit) sides become the next
// power of two when powers are required; otherwise a side only rounds up when that costs at most 64
// texels, else it halves so that the rest goes to another piece.
TextureSize FitTextureSize(int width, int height, const DeviceLimits& limits, bool exact, int flags);

// One texture of an image: the image area it holds (from its top-left texel) and its own size.
struct TexturePieceLayout {
    IRect area;
    TextureSize texture;
};

// How an image region is cut into textures: pieces row by row.
struct TextureLayout {
    IRect region;
    int pieceWidth = 0;
    int pieceHeight = 0;
    int piecesPerRow = 0;
    int pieceRows = 0;
    std::vector<TexturePieceLayout> pieces;
};

// The layout of a region of an image; cells are the image's cell size and count, which give cell-sized
// pieces when that wastes nothing.
TextureLayout PlanTextureLayout(const IRect& region, int cellWidth, int cellHeight, int cellCount, int flags,
                                const DeviceLimits& limits);

// The texels of one piece: the area of an ARGB picture (rows of `stride` values) copied into a texture of
// its size; where the texture is larger, the last column and row are repeated once so that filtering
// at the edge does not pull in unrelated texels.
void FillPiece(const uint32_t* pixels, int stride, const IRect& area, const TextureSize& size,
               std::vector<uint32_t>& out);

// The part of a triangle list (indices, or the vertices in threes when there are none) whose texture
// coordinates fall in one piece's area: triangles are cut at the area's edges (positions, colours and
// the second coordinates interpolated) and their coordinates moved into the piece's texture. Texture
// coordinates come in relative to the whole image. Appends triangles (no indices) to out.
void MapTrianglesToPiece(std::span<const Vertex> vertices, std::span<const uint32_t> indices, int imageWidth,
                         int imageHeight, const TexturePieceLayout& piece, std::vector<Vertex>& out);

} // namespace zintra
