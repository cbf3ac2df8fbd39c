#pragma once

#include "animation/DynamicWidget.h"
#include "game/rules/Catalogue.h"

namespace zintra {
class AnimationEnvironment;
}

namespace glimmora {

// The small picture of one puzzle on its button in the puzzle selection, 46 x 46 pixels and
// centred on the point it was given. It draws the picture once into an image of its own (live
// when no device is there to make one); a puzzle new to the player sparkles with the
// "new_puzzle_sparkles" script.
class PuzzleIcon : public zintra::DynamicWidget {
public:
    static constexpr int kSize = 46;
    // The picture fills 40 pixels inside a 3-pixel margin.
    static constexpr int kPictureSize = 40;
    static constexpr int kMargin = 3;

    // The palette's image is borrowed.
    PuzzleIcon(zintra::AnimationEnvironment& environment, float x, float y, const PuzzleEntry& puzzle,
               bool isNew, const PicturePalette& palette);

    const char* ClassName() const override { return "PuzzleIcon"; }

    void Paint(zintra::Graphics& g) override;

private:
    void PaintPicture(zintra::Graphics& g) const;

    ArtGrid art_;
    PicturePalette palette_;
};

} // namespace glimmora
