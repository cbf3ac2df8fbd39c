/*
 * Sizes and draws puzzle thumbnails. The base class finds its board image by grid size and key and
 * works out the tile size from it; the derived class paints the art at that tile size. The art is
 * copied only for a completed puzzle, so for an open one the painting loop has nothing to draw.
 */
#include "game/play/SmallGrid.h"

#include "game/play/ArtTilePainter.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"

#include <cstdio>

namespace glimmora {

namespace {

std::string BoardName(int size, const std::string& gameKey) {
    char name[96];
    std::snprintf(name, sizeof name, "SmallGrid%d_%s", size, gameKey.c_str());
    return name;
}

// The tile area of the thumbnails when the board image is missing.
constexpr int kPlainTileArea = 120;

} // namespace

// A size below 1 counts as 1, which keeps the division below valid. A board image 126 pixels wide
// leaves 120 for the tiles, so a grid of 10 gets tiles of 12.
SmallGrid::SmallGrid(zintra::AnimationEnvironment& environment, int size, const std::string& gameKey)
    : ActiveWidget(environment, 0, 0, BoardName(size, gameKey), -1), size_(size > 0 ? size : 1) {
    int area = GetImage() != nullptr ? Width() - 2 * kFrame : kPlainTileArea;
    if (GetImage() == nullptr) {
        Resize(area + 2 * kFrame, area + 2 * kFrame);
    }
    smallTileSize_ = static_cast<double>(area) / size_;
}

void SmallGrid::Paint(zintra::Graphics& g) {
    if (auto* image = dynamic_cast<zintra::ImageSurface*>(GetImage())) {
        // Shifted by the frame so that the tile area, not the frame, starts at the widget's
        // origin.
        g.DrawImage(image, -static_cast<float>(kFrame), -static_cast<float>(kFrame));
    }
}

SmallArtGrid::SmallArtGrid(zintra::AnimationEnvironment& environment, const ArtGrid& art,
                           const PicturePalette& palette, float x, float y, bool completed,
                           const std::string& gameKey)
    : SmallGrid(environment, static_cast<int>(art.size()), gameKey), palette_(palette),
      showBoard_(!completed) {
    if (completed) {
        art_ = art;
    }
    Move(x, y);
    SetHome(x, y);
}

void SmallArtGrid::Paint(zintra::Graphics& g) {
    if (showBoard_) {
        SmallGrid::Paint(g);
    }
    float tile = static_cast<float>(SmallTileSize());
    g.SetBatched(true);
    for (int x = 0; x < static_cast<int>(art_.size()); ++x) {
        for (int y = 0; y < static_cast<int>(art_[x].size()); ++y) {
            PaintArtCode(g, palette_, art_[x][y], x, y, tile);
        }
    }
    g.SetBatched(false);
}

} // namespace glimmora
