#pragma once

#include "game/rules/Catalogue.h"

namespace zintra {
class Graphics;
}

namespace glimmora {

// Draws one picture code of a puzzle: its "ArtTiles" cell scaled to the tile and centred on it,
// tinted with the code's shade grey and the opacity (0-255). Without the palette image every
// colour still gets a plain square of a colour of its own. Codes below 0 draw nothing. The picture
// reveal, the thumbnails and the puzzle icons share it.
void PaintArtCode(zintra::Graphics& g, const PicturePalette& palette, int code, int column, int row,
                  float tileSize, int opacity = 255);

} // namespace glimmora
