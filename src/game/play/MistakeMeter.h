#pragma once

#include "animation/DynamicWidget.h"
#include "game/rules/MistakeMarks.h"
#include "game/rules/TileRules.h"

#include <string>
#include <vector>

namespace zintra {
class AnimationEnvironment;
class AnimationListener;
class Font;
} // namespace zintra

namespace glimmora {

// The play screen's mistake meter: one mark per allowed mistake, crossed off as mistake trails
// land on it. The play grid aims its trails at SlotPoint and reads the count for its loss test.
// The marks use the "chanceLarge_"/"chanceSmall_" image (frame 1 crossed); without it they are
// drawn as plain squares.
class MistakeMeter : public zintra::DynamicWidget, public MistakeMarkTarget {
public:
    // `capacity` is the grid rules' mistakes for `gridSize`; `platformTag` picks the mark image. The
    // title is the localized "mistakes_title" in the font "hud_title".
    MistakeMeter(zintra::AnimationEnvironment& environment, float x, float y, int width, int height,
                 int gridSize, int capacity, const std::string& platformTag);

    const char* ClassName() const override { return "MistakeMeter"; }

    // Another title; the font is borrowed, may be null.
    void SetTitle(const std::string& title, zintra::Font* font);
    const std::string& Title() const { return title_; }

    void AddMark() override;
    int ShownMarks() const override { return marks_.Shown(); }
    int Capacity() const override { return marks_.Capacity(); }
    // The centre of mark `slot` (or of the meter) in the coordinates of the meter's parent.
    MarkCentre SlotPoint(int slot) const;
    const MistakeMarks& Marks() const { return marks_; }

    // The puzzle is lost: the "explosion" script plays over the meter, beside it in its parent,
    // reporting to `listener`. Returns the new animation (owned by the parent's tree), or null
    // when the meter has no parent.
    zintra::Widget* Explode(zintra::AnimationListener* listener);

    void Paint(zintra::Graphics& g) override;

private:
    zintra::AnimationEnvironment& environment_;
    MistakeMarks marks_;
    zintra::Image* markImage_ = nullptr;
    std::vector<zintra::DynamicWidget*> markWidgets_; // children; the tree deletes them with the meter
    std::string title_;
    zintra::Font* titleFont_ = nullptr;
};

} // namespace glimmora
