/*
 * Turns pointer input along one axis into a value from 0 to 1 and draws the thumb at the matching
 * place. A press either grabs the thumb, after which drags and the release act on it, or jumps the
 * value at once without starting a drag. The grab offsets have meaning only while dragging_ is
 * set. The listener hears of a change before it hears of the commit.
 */
#include "controls/Slider.h"

#include "controls/Checkbox.h"
#include "gfx/Graphics.h"
#include "script/AnimationEnvironment.h"
#include "widgets/SliderListener.h"

#include <algorithm>

namespace zintra {

namespace {

constexpr int kCursorPointer = 0;
constexpr int kCursorDragging = 2;

int CellWidthOf(const Image* image) {
    return image ? image->CellWidth() : 0;
}

int CellHeightOf(const Image* image) {
    return image ? image->CellHeight() : 0;
}

} // namespace

Slider::Slider(AnimationEnvironment& environment, Image* track, Image* thumb, SliderListener& listener)
    : DynamicWidget(0, 0, nullptr, 1.0f), environment_(environment), listener_(listener), track_(track),
      thumb_(thumb) {
    SetMouseVisible(true);
    Resize(std::max(CellWidthOf(track), CellWidthOf(thumb)),
           std::max(CellHeightOf(track), CellHeightOf(thumb)));
}

void Slider::SetValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
    Invalidate();
}

int Slider::ThumbLength() const {
    return horizontal_ ? CellWidthOf(thumb_) : CellHeightOf(thumb_);
}

float Slider::ThumbX() const {
    float free = static_cast<float>(Width() - CellWidthOf(thumb_));
    return horizontal_ ? free * static_cast<float>(value_) : free / 2.0f;
}

float Slider::ThumbY() const {
    float free = static_cast<float>(Height() - CellHeightOf(thumb_));
    return horizontal_ ? free * 0.5f : free * static_cast<float>(value_);
}

bool Slider::OnThumb(int position) const {
    // Follows the same formula as the drawn thumb: with length 200, thumb 20 and value 0.5 it
    // starts at 90 and covers 90 to 109.
    int thumbStart = static_cast<int>(value_ * (Length() - ThumbLength()));
    return thumbStart <= position && position < thumbStart + ThumbLength();
}

void Slider::OnPress(int x, int y, int code) {
    int position = Along(x, y);
    if (OnThumb(position)) {
        int thumbStart = static_cast<int>(value_ * (Length() - ThumbLength()));
        environment_.SetCursorKind(kCursorDragging);
        // Remembers which point of the thumb was caught, so that grabbing it away from its corner
        // does not shift the value.
        grabOffsetX_ = horizontal_ ? x - thumbStart : 0;
        grabOffsetY_ = horizontal_ ? 0 : y - thumbStart;
        dragging_ = true;
        changed_ = false;
    } else if (jumpOnClick_ && Length() > 0) {
        SetValue(static_cast<double>(position) / Length());
        // SetValue is silent, so the listener is told here; a click has no later release step,
        // hence the immediate commit.
        listener_.SliderValueChanged(this, value_);
        listener_.SliderValueCommitted(this, value_);
    }
    DynamicWidget::OnPress(x, y, code);
}

void Slider::OnPointerDragged(int x, int y) {
    if (!dragging_) {
        return;
    }
    int free = Length() - ThumbLength();
    int position = horizontal_ ? x - grabOffsetX_ : y - grabOffsetY_;
    // With length 200, thumb 20 and a grab 5 in, a pointer at 95 gives 90 / 180 = 0.5. A thumb
    // that fills the widget leaves nothing to divide by, so the value becomes 0.
    double value = free > 0 ? std::clamp(static_cast<double>(position) / free, 0.0, 1.0) : 0.0;
    if (value != value_) {
        value_ = value;
        listener_.SliderValueChanged(this, value_);
        changed_ = true;
        Invalidate();
    }
}

void Slider::ReleaseNotice(int x, int y) {
    if (dragging_) {
        // Cleared before the listener is called, so IsDragging() is already false there.
        dragging_ = false;
        environment_.SetCursorKind(kCursorPointer);
        listener_.SliderValueChanged(this, value_);
        if (changed_) {
            listener_.SliderValueCommitted(this, value_);
        }
    }
    DynamicWidget::ReleaseNotice(x, y);
}

void Slider::OnPointerMoved(int x, int y) {
    environment_.SetCursorKind(OnThumb(Along(x, y)) ? kCursorDragging : kCursorPointer);
    DynamicWidget::OnPointerMoved(x, y);
}

void Slider::OnPointerLeft() {
    // During a drag the dragging cursor stays until ReleaseNotice resets it.
    if (!dragging_) {
        environment_.SetCursorKind(kCursorPointer);
    }
    DynamicWidget::OnPointerLeft();
}

void Slider::Paint(Graphics& g) {
    DrawImageFrame(g, track_, static_cast<float>((Width() - CellWidthOf(track_)) / 2),
                   static_cast<float>((Height() - CellHeightOf(track_)) / 2));
    DrawImageFrame(g, thumb_, ThumbX(), ThumbY());
}

} // namespace zintra
