#pragma once

namespace zintra {

// PropertyChange bits: what a write to a widget property affects.
enum PropertyChange : int {
    kChangePosition = 1,
    kChangeTransform = 2,
    kChangeColor = 4,
    kChangeClip = 8,
};

// What controllers, oscillations and clamps need from the widget they drive: a way to report the
// PropertyChange bits of the floats they wrote, and the count of blocking controllers that keeps
// the widget "changing". The dynamic widget implements it; tests use a small fake.
class ControlledWidget {
public:
    virtual ~ControlledWidget() = default;

    // Called after every step that wrote properties with these bits (invalidation, transform).
    virtual void ApplyPropertyChange(int changeBits) = 0;
    // +1 when a blocking controller is made, -1 when it is destroyed.
    virtual void AddBlockingController(int delta) = 0;
};

} // namespace zintra
