#pragma once

#include <string>
#include <vector>

namespace glimmora {

struct MarkCentre {
    float x = 0;
    float y = 0;
};

// The counting and layout behind the mistake meter: one mark per allowed mistake in a near-square
// block below the title, crossed off one by one as mistake trails land.
class MistakeMarks {
public:
    // The marks of a `width` x `height` meter allowing `capacity` mistakes. When the capacity does
    // not fill whole rows, the last partial row is left out (5 gives 4 marks); the count still
    // runs to the capacity.
    MistakeMarks(int capacity, int width, int height);

    // The mark image for a grid size: large marks below 15 tiles.
    static std::string ImageName(int size, const std::string& platformTag);

    // Crosses off the next mark; returns its index, or -1 when no mark is left to show it.
    int AddMark();

    int Shown() const { return shown_; }
    int Capacity() const { return capacity_; }
    // Mark centres in meter pixels.
    const std::vector<MarkCentre>& Centres() const { return centres_; }
    // Where mistake trail `slot` aims, in meter pixels: its mark, or the meter's centre.
    MarkCentre SlotPoint(int slot) const;

private:
    int capacity_;
    int width_;
    int height_;
    int shown_ = 0;
    std::vector<MarkCentre> centres_;
};

} // namespace glimmora
