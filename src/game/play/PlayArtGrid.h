#pragma once

#include "game/play/ArtReveal.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GridText.h"
#include "widgets/Widget.h"

#include <functional>
#include <random>

namespace zintra {
class Graphics;
}

namespace glimmora {

class PlayTileGrid;

// The finished picture, painted tile by tile in random order over the solved play grid. The play
// screen creates it when the puzzle is complete, places it on the play grid and polls
// IsRevealFinished every update; the level-complete screen waits on it too.
class PlayArtGrid : public zintra::Widget {
public:
    // `art` is the puzzle's picture codes [x][y]; the palette's "ArtTiles" may be missing, then
    // each tile is a plain square in a colour of its own. `revealSpeed` and `revealDelay` are the
    // constants "art_reveal_speed" and "art_reveal_delay".
    PlayArtGrid(const ArtGrid& art, const PicturePalette& palette, int tileSize, int revealSpeed,
                int revealDelay, std::mt19937& random);

    const char* ClassName() const override { return "PlayArtGrid"; }

    // Called on every finished answer: the play grid's tiles fade out under the picture.
    void SetFadeTiles(std::function<void()> fadeTiles) { fadeTiles_ = std::move(fadeTiles); }
    // Lies where the play grid lies and fades its tiles once the picture is in; the grid must
    // outlive the picture's reveal.
    void CoverPlayGrid(PlayTileGrid& grid);
    // False while the picture is still coming in.
    bool IsRevealFinished();
    const ArtReveal& Reveal() const { return reveal_; }

    void Tick() override;
    void Paint(zintra::Graphics& g) override;

private:
    ArtGrid art_;
    PicturePalette palette_;
    int tileSize_;
    ArtReveal reveal_;
    std::function<void()> fadeTiles_;
};

} // namespace glimmora
