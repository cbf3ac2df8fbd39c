#pragma once

#include "game/play/ActiveWidget.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GridText.h"

namespace glimmora {

// A puzzle's thumbnail board in the puzzle selection: the image "SmallGrid%d_%s" (grid size, game
// key), whose 3-pixel frame surrounds the W x W tile area that starts at the widget's origin.
class SmallGrid : public ActiveWidget {
public:
    // `gameKey` names the board image.
    SmallGrid(zintra::AnimationEnvironment& environment, int size, const std::string& gameKey);

    const char* ClassName() const override { return "SmallGrid"; }

    // The frame around the tile area, in pixels, on every side of the image.
    static constexpr int kFrame = 3;
    int GridSize() const { return size_; }
    // The tile area divided by the grid size; without the board image a 120-pixel area.
    double SmallTileSize() const { return smallTileSize_; }

    void Paint(zintra::Graphics& g) override;

private:
    int size_;
    double smallTileSize_;
};

// The thumbnail of one puzzle: an open puzzle shows its empty board, a completed one its picture
// without the board.
class SmallArtGrid : public SmallGrid {
public:
    // The picture is kept only for a completed puzzle. The palette's image is borrowed.
    SmallArtGrid(zintra::AnimationEnvironment& environment, const ArtGrid& art, const PicturePalette& palette,
                 float x, float y, bool completed, const std::string& gameKey);

    const char* ClassName() const override { return "SmallArtGrid"; }

    bool ShowsBoard() const { return showBoard_; }

    void Paint(zintra::Graphics& g) override;

private:
    ArtGrid art_;
    PicturePalette palette_;
    bool showBoard_;
};

} // namespace glimmora
