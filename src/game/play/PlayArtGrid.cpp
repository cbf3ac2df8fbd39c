/*
 * Paints the finished picture over the solved grid as the reveal lets its tiles in. Tick advances
 * reveal_, Paint asks it for every tile's opacity, and polling IsRevealFinished triggers the fade
 * callback.
 */
#include "game/play/PlayArtGrid.h"

#include "game/play/ArtTilePainter.h"
#include "game/play/PlayTileGrid.h"

#include "gfx/Graphics.h"

namespace glimmora {

PlayArtGrid::PlayArtGrid(const ArtGrid& art, const PicturePalette& palette, int tileSize, int revealSpeed,
                         int revealDelay, std::mt19937& random)
    : art_(art), palette_(palette), tileSize_(tileSize > 0 ? tileSize : 1),
      reveal_(static_cast<int>(art.size()), revealSpeed, revealDelay, random) {
    int side = tileSize_ * reveal_.Size();
    Resize(side, side);
    SetMouseVisible(false);
}

void PlayArtGrid::CoverPlayGrid(PlayTileGrid& grid) {
    Move(grid.X(), grid.Y());
    SetFadeTiles([&grid] { grid.FadeTiles(); });
}

bool PlayArtGrid::IsRevealFinished() {
    if (!reveal_.IsFinished()) {
        return false;
    }
    // Runs again on each poll after the end, so the callback must bear repeated calls.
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
    float s = static_cast<float>(tileSize_);
    g.SetBatched(true);
    for (int x = 0; x < size; ++x) {
        // A column with fewer codes than the grid's side is painted only as far as it goes.
        for (int y = 0; y < size && y < static_cast<int>(art_[x].size()); ++y) {
            std::optional<int> opacity = reveal_.TileOpacity(x, y);
            // No opacity means the tile is skipped, leaving the play grid visible there.
            if (opacity) {
                PaintArtCode(g, palette_, art_[x][y], x, y, s, *opacity);
            }
        }
    }
    g.SetBatched(false);
}

} // namespace glimmora
