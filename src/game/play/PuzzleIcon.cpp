/*
 * Paints a puzzle's art as a small icon, at best once. With a device the constructor renders the
 * art into an image, hands that to the base class and drops its copy of the art. Without one the
 * art is kept, and Paint draws it anew each time through the same PaintPicture.
 */
#include "game/play/PuzzleIcon.h"

#include "game/play/ArtTilePainter.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "script/AnimationWidget.h"

#include <memory>

namespace glimmora {

// The given point is the centre: x 100 puts the left edge at 77.
PuzzleIcon::PuzzleIcon(zintra::AnimationEnvironment& environment, float x, float y, const PuzzleEntry& puzzle,
                       bool isNew, const PicturePalette& palette)
    : zintra::DynamicWidget(x - kSize / 2, y - kSize / 2, nullptr, 1.0f), art_(puzzle.art),
      palette_(palette) {
    Resize(kSize, kSize);
    SetMouseVisible(false);
    if (zintra::RenderDevice* device = environment.Device()) {
        auto picture = std::make_unique<zintra::ImageSurface>(device, kSize, kSize);
        picture->ClearRect(zintra::IRect{0, 0, kSize, kSize});
        {
            zintra::Graphics g(picture.get());
            PaintPicture(g);
        }
        AdoptImage(std::move(picture));
        art_.clear();
    }
    if (isNew) {
        auto* sparkles = new zintra::AnimationWidget(environment, "new_puzzle_sparkles", 0, 0, false);
        sparkles->Variables()["width"] = zintra::Value::Int(kSize);
        sparkles->Variables()["height"] = zintra::Value::Int(kSize);
        AttachChild(sparkles);
    }
}

void PuzzleIcon::PaintPicture(zintra::Graphics& g) const {
    int size = static_cast<int>(art_.size());
    if (size == 0) {
        return;
    }
    // A fraction is kept so that every size fills the 40 pixels: 10 tiles take 4 each, 16 take
    // 2.5.
    float tile = static_cast<float>(kPictureSize) / static_cast<float>(size);
    // Translating a copy leaves the caller's origin alone.
    zintra::Graphics picture = g;
    picture.Translate(kMargin, kMargin);
    picture.SetBatched(true);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < static_cast<int>(art_[x].size()); ++y) {
            PaintArtCode(picture, palette_, art_[x][y], x, y, tile);
        }
    }
    picture.SetBatched(false);
}

void PuzzleIcon::Paint(zintra::Graphics& g) {
    if (GetImage() != nullptr) {
        zintra::DynamicWidget::Paint(g);
        return;
    }
    PaintPicture(g);
}

} // namespace glimmora
