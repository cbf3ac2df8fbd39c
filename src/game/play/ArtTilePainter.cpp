/*
 * Draws one picture code as a tinted cell of the palette's sheet, or as a plain coloured square
 * when the sheet is absent or has no such cell.
 */
#include "game/play/ArtTilePainter.h"

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"

namespace glimmora {

void PaintArtCode(zintra::Graphics& g, const PicturePalette& palette, int code, int column, int row,
                  float tileSize, int opacity) {
    if (code < 0) {
        return;
    }
    int grey = ArtGrey(code, palette.shades);
    int cell = ArtCell(code, palette.shades);
    float s = tileSize;
    auto* artTiles = dynamic_cast<zintra::ImageSurface*>(const_cast<zintra::Image*>(palette.artTiles));
    if (artTiles != nullptr && cell < artTiles->FrameCount()) {
        int cols = artTiles->Cols() > 0 ? artTiles->Cols() : 1;
        float cw = static_cast<float>(artTiles->CellWidth());
        float ch = static_cast<float>(artTiles->CellHeight());
        // Cells count along the rows: with 5 columns, cell 7 is column 2 of row 1.
        zintra::FRect source{static_cast<float>(cell % cols) * cw, static_cast<float>(cell / cols) * ch, cw,
                             ch};
        // Scaled so that the cell's width fills the tile, centred on the tile.
        float scale = cw > 0 ? s / cw : 1;
        // One scale serves both axes, so a cell taller than wide sticks out equally above and
        // below its tile.
        zintra::FRect dest{s * (static_cast<float>(column) + 0.5f) - cw * scale / 2,
                           s * (static_cast<float>(row) + 0.5f) - ch * scale / 2, cw * scale, ch * scale};
        g.SetColorizeImages(true);
        g.SetColor(zintra::Color(grey, grey, grey, opacity));
        g.DrawImageScaled(artTiles, dest, source);
        // Switched off again so that images drawn later through the same Graphics are not tinted.
        g.SetColorizeImages(false);
        return;
    }
    // The colour depends on the cell alone, so it is the same at each paint: cell 2 gives 234,
    // 204, 186 before shading.
    int r = (cell * 97 + 40) % 256;
    int gr = (cell * 57 + 90) % 256;
    int b = (cell * 151 + 140) % 256;
    g.SetColor(zintra::Color(r * grey / 255, gr * grey / 255, b * grey / 255, opacity));
    g.FillRect(s * static_cast<float>(column), s * static_cast<float>(row), s, s);
}

} // namespace glimmora
