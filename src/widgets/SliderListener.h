#pragma once

namespace zintra {

class Slider;

// Hears a slider move. Changed comes with every new value while the thumb is dragged; committed
// once the player lets go of a drag that changed it, or after a click that jumped. Does nothing by
// default.
class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void SliderValueChanged(Slider* slider, double value) {}
    virtual void SliderValueCommitted(Slider* slider, double value) {}
};

} // namespace zintra
