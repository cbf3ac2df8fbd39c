#include "game/play/PlayArtGrid.h"

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/ImageSurface.h"

namespace glimmora {

PlayArtGrid::PlayArtGrid(const ArtGrid& art, const PicturePalette& palette, int tileSize, int revealSpeed,
                         int revealDelay, std::mt19937& random)
    : art_(art), palette_(palette), tileSize_(tileSize > 0 ? tileSize : 1),
      reveal_(static_cast<int>(art.size()), revealSpeed, revealDelay, random) {
    int side = tileSize_ * reveal_.Size();
    Resize(side, side);
    SetMouseVisible(false);
}

bool PlayArtGrid::IsRevealFinished() {
    if (!reveal_.IsFinished()) {
        return false;
    }
    if (fadeTiles_) {
        fadeTiles_();
    }
    return true;
}

void PlayArtGrid::Tick() {
    reveal_.Tick();
    Invalidate();
}

void PlayArtGrid::Paint(zintra::Graphics& g) {
    int size = reveal_.Size();
    auto* artTiles = dynamic_cast<zintra::ImageSurface*>(const_cast<zintra::Image*>(palette_.artTiles));
    float s = static_cast<float>(tileSize_);
    g.SetBatched(true);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size && y < static_cast<int>(art_[x].size()); ++y) {
            std::optional<int> opacity = reveal_.TileOpacity(x, y);
            int code = art_[x][y];
            if (!opacity || code < 0) {
                continue;
            }
            int grey = ArtGrey(code, palette_.shades);
            int cell = ArtCell(code, palette_.shades);
            if (artTiles != nullptr && cell < artTiles->FrameCount()) {
                int cols = artTiles->Cols() > 0 ? artTiles->Cols() : 1;
                float cw = static_cast<float>(artTiles->CellWidth());
                float ch = static_cast<float>(artTiles->CellHeight());
                zintra::FRect source{static_cast<float>(cell % cols) * cw,
                                     static_cast<float>(cell / cols) * ch, cw, ch};
                // Scaled so that the cell's width fills the tile, centred on the tile.
                float scale = cw > 0 ? s / cw : 1;
                zintra::FRect dest{s * (static_cast<float>(x) + 0.5f) - cw * scale / 2,
                                   s * (static_cast<float>(y) + 0.5f) - ch * scale / 2, cw * scale,
                                   ch * scale};
                g.SetColorizeImages(true);
                g.SetColor(zintra::Color(grey, grey, grey, *opacity));
                g.DrawImageScaled(artTiles, dest, source);
                g.SetColorizeImages(false);
            } else {
                // Without the palette image every colour index still gets a colour of its own.
                int r = (cell * 97 + 40) % 256;
                int gr = (cell * 57 + 90) % 256;
                int b = (cell * 151 + 140) % 256;
                g.SetColor(zintra::Color(r * grey / 255, gr * grey / 255, b * grey / 255, *opacity));
                g.FillRect(s * static_cast<float>(x), s * static_cast<float>(y), s, s);
            }
        }
    }
    g.SetBatched(false);
}

} // namespace glimmora
