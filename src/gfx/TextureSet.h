#pragma once

#include <cstddef>
#include <vector>

#include "core/DeviceTexture.h"
#include "core/Rect.h"
#include "gfx/TextureLayout.h"

namespace zintra {

// One texture of an image's texture set and the image area it holds from its top-left texel.
struct TexturePiece {
    DeviceTexture texture;
    IRect area;
};

// The device copy of a plain image: its pieces row by row and what they were built from.
struct TextureSet {
    std::vector<TexturePiece> pieces;
    int piecesPerRow = 0;
    int pieceRows = 0;
    int pieceWidth = 0;
    int pieceHeight = 0;
    IRect region;
    TextureFormat format = TextureFormat::A8R8G8B8;
    int flags = 0;
    int version = -1;
    // Texture memory: width x height x 4 (or 2) over the pieces.
    size_t bytes = 0;
    bool valid = false;
    // The device's frame count when a draw last took from these textures.
    long long lastDrawnFrame = 0;

    bool Empty() const { return pieces.empty(); }
};

} // namespace zintra
