/*
 * Keeps a checked flag and picks the picture for it at paint time, so a change of state needs no
 * more than a repaint. A press flips the flag and tells the listener, while SetChecked sets it
 * from code and tells the listener on request. The two free functions at the end draw frame 0 of
 * an image, at its own size or stretched.
 */
#include "controls/Checkbox.h"

#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "script/AnimationEnvironment.h"
#include "widgets/CheckboxListener.h"

#include <optional>

namespace zintra {

Checkbox::Checkbox(AnimationEnvironment& environment, Image* unchecked, Image* uncheckedHovered,
                   Image* checked, Image* checkedHovered, CheckboxListener& listener)
    : DynamicWidget(0, 0, nullptr, 1.0f), environment_(environment), listener_(listener),
      hoverSound_(environment.Host().SoundId("Highlight")),
      pressSound_(environment.Host().SoundId("Button")), images_{{unchecked, uncheckedHovered, nullptr},
                                                                 {checked, checkedHovered, nullptr}} {
    SetMouseVisible(true);
    SetHandCursor(true);
    // The disabled pictures start out null until SetDisabledImages supplies them. Without an
    // unchecked image the box is not resized here.
    if (unchecked) {
        Resize(unchecked->CellWidth(), unchecked->CellHeight());
    }
}

void Checkbox::SetChecked(bool checked, bool notify) {
    checked_ = checked;
    Invalidate();
    // The listener is told even if the value did not change, and the new value is already stored
    // when it is called.
    if (notify) {
        listener_.CheckboxChanged(Id(), checked_);
    }
}

void Checkbox::SetDisabledImages(Image* unchecked, Image* checked) {
    images_[0][2] = unchecked;
    images_[1][2] = checked;
    Invalidate();
}

Image* Checkbox::ShownImage() const {
    Image* const* kind = images_[checked_ ? 1 : 0];
    // Disabled comes before hovered, but a missing picture falls through: a checked, hovered,
    // disabled box without a disabled picture shows images_[1][1].
    if (IsDisabled() && kind[2]) {
        return kind[2];
    }
    if (IsHovered() && kind[1]) {
        return kind[1];
    }
    return kind[0];
}

void Checkbox::OnPress(int x, int y, int code) {
    // Flipped before the call, so a listener that asks IsChecked gets the new value. The mouse
    // code is not looked at; it is just passed on to the base class.
    checked_ = !checked_;
    listener_.CheckboxChanged(Id(), checked_);
    if (playSounds_) {
        environment_.PlayControlSound(pressSound_);
    }
    Invalidate();
    DynamicWidget::OnPress(x, y, code);
}

void Checkbox::OnPointerEntered() {
    Invalidate();
    if (playSounds_) {
        environment_.PlayControlSound(hoverSound_);
    }
    DynamicWidget::OnPointerEntered();
}

void Checkbox::OnPointerLeft() {
    Invalidate();
    DynamicWidget::OnPointerLeft();
}

void Checkbox::Paint(Graphics& g) {
    DrawImageFrame(g, ShownImage(), 0, 0);
}

void DrawImageFrame(Graphics& g, Image* image, float x, float y) {
    if (!image) {
        return;
    }
    std::optional<FRect> source;
    if (ImageSurface* surface = image->ResolveFrame(0, x, y, source, nullptr)) {
        // With a source rectangle just that part of the surface is drawn, otherwise the whole
        // surface.
        if (source) {
            g.DrawImage(surface, x, y, *source);
        } else {
            g.DrawImage(surface, x, y);
        }
    }
}

void DrawImageStretched(Graphics& g, Image* image, float x, float y, float width, float height) {
    if (!image || width <= 0 || height <= 0) {
        return;
    }
    // These serve the ResolveFrame call alone; the target rectangle is built from x, y, width and
    // height.
    float sx = 0;
    float sy = 0;
    std::optional<FRect> source;
    ImageSurface* surface = image->ResolveFrame(0, sx, sy, source, nullptr);
    if (!surface) {
        return;
    }
    // Without a source rectangle one cell from the surface's top-left corner is taken: a 32 by 16
    // cell gives {0, 0, 32, 16}.
    FRect from =
        source ? *source
               : FRect{0, 0, static_cast<float>(image->CellWidth()), static_cast<float>(image->CellHeight())};
    g.DrawImageScaled(surface, FRect{x, y, width, height}, from);
}

} // namespace zintra
