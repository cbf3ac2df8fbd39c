#pragma once

#include "animation/DynamicWidget.h"

namespace zintra {

class AnimationEnvironment;
class SliderListener;

// A track with a thumb that the player drags, or clicks to jump, to choose a value from 0 to 1.
// Horizontal by default; a vertical slider uses y and heights the same way. Sized to the larger of
// the two images in each direction.
class Slider : public DynamicWidget {
public:
    // The images are borrowed from the asset registry; environment and listener must outlive it.
    Slider(AnimationEnvironment& environment, Image* track, Image* thumb, SliderListener& listener);

    const char* ClassName() const override { return "Slider"; }

    double GetValue() const { return value_; }
    // Clamped to 0..1; the listener is not told.
    void SetValue(double value);
    void SetHorizontal(bool on) { horizontal_ = on, Invalidate(); }
    void SetJumpOnClick(bool on) { jumpOnClick_ = on; }
    bool IsDragging() const { return dragging_; }
    // Where the thumb's top-left corner is drawn.
    float ThumbX() const;
    float ThumbY() const;

    void OnPress(int x, int y, int code) override;
    void OnPointerDragged(int x, int y) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerMoved(int x, int y) override;
    void OnPointerLeft() override;
    void Paint(Graphics& g) override;

private:
    // Along the slider's direction: the coordinate, the widget's length and the thumb's length.
    int Along(int x, int y) const { return horizontal_ ? x : y; }
    int Length() const { return horizontal_ ? Width() : Height(); }
    int ThumbLength() const;
    bool OnThumb(int position) const;

    AnimationEnvironment& environment_;
    SliderListener& listener_;
    Image* track_;
    Image* thumb_;
    double value_ = 0.0;
    bool horizontal_ = true;
    bool jumpOnClick_ = true;
    bool dragging_ = false;
    bool changed_ = false;
    int grabOffsetX_ = 0;
    int grabOffsetY_ = 0;
};

} // namespace zintra
