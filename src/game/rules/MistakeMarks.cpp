/*
 * Lays out the mistake marks once, on construction, and afterwards only counts how many are
 * crossed off. Counting and layout are separate: AddMark goes on counting when there are no
 * centres left, and SlotPoint still gives a target for a slot without a mark.
 */
#include "game/rules/MistakeMarks.h"

#include <algorithm>
#include <cmath>

namespace glimmora {

namespace {
// Room for the title above the marks, in pixels.
constexpr int kTitleHeight = 40;
} // namespace

MistakeMarks::MistakeMarks(int capacity, int width, int height)
    : capacity_(capacity), width_(width), height_(height) {
    // The root is rounded down: 7 gives 2 rows of 3. A capacity of zero or less leaves no centres
    // at all.
    int rows = capacity > 0 ? static_cast<int>(std::sqrt(static_cast<float>(capacity))) : 0;
    if (rows <= 0) {
        return;
    }
    int perRow = capacity / rows;
    float stepX = static_cast<float>(width) / static_cast<float>(perRow + 1);
    // Spacing is for at least three rows, so fewer rows stay near the title. At height 340, two
    // rows are 100 apart, centred at 90 and 190.
    float stepY = static_cast<float>(height - kTitleHeight) / static_cast<float>(std::max(rows, 3));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < perRow && static_cast<int>(centres_.size()) < capacity; ++c) {
            centres_.push_back(
                {static_cast<float>(c + 1) * stepX, (static_cast<float>(r) + 0.5f) * stepY + kTitleHeight});
        }
    }
}

std::string MistakeMarks::ImageName(int size, const std::string& platformTag) {
    return (size < 15 ? "chanceLarge_" : "chanceSmall_") + platformTag;
}

int MistakeMarks::AddMark() {
    int index = shown_;
    ++shown_;
    return index < static_cast<int>(centres_.size()) ? index : -1;
}

MarkCentre MistakeMarks::SlotPoint(int slot) const {
    if (slot >= 0 && slot < static_cast<int>(centres_.size())) {
        return centres_[slot];
    }
    return {static_cast<float>(width_) / 2, static_cast<float>(height_) / 2};
}

} // namespace glimmora
