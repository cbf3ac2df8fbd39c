/*
 * Implements a button that can also be dragged through: presses, moves and releases are passed to
 * the parent widget in the parent's coordinates. Along the way it adds up how far the pointer
 * travels, and a release counts as a click only if that stays within a threshold. The press must
 * come first, since it resets the distance and the last position that later moves build on.
 */
#include "animation/DragButton.h"

#include "data/Constants.h"

#include <cmath>

namespace zintra {

DragButton::DragButton(AnimationEnvironment& environment, float x, float y, const std::string& templateName,
                       const std::string& label, bool translate)
    : ButtonWidget(environment, x, y, templateName, label, translate) {
    // Read when each button is made, so a table that arrives after the first one still counts.
    float threshold = Constants::LookupReal("sloppy_click_threshold");
    // A looked-up value of exactly 0 counts as unset and gives 10.
    clickThreshold_ = threshold == 0.0f ? 10.0f : threshold;
}

void DragButton::OnPress(int x, int y, int code) {
    pressed_ = true;
    ButtonWidget::OnPress(x, y, code);
    travelled_ = 0.0f;
    lastX_ = x;
    lastY_ = y;
    if (WidgetContainer* parent = Parent()) {
        if (auto* parentWidget = dynamic_cast<Widget*>(parent)) {
            float px = static_cast<float>(x);
            float py = static_cast<float>(y);
            ToParentCoordinates(px, py);
            parentWidget->OnPress(TruncateToInt(px), TruncateToInt(py), code);
        }
    }
}

void DragButton::OnPointerDragged(int x, int y) {
    float dx = static_cast<float>(x - lastX_);
    float dy = static_cast<float>(y - lastY_);
    // The path length is summed, not the distance from the press. Moving from (0, 0) to (3, 4) and
    // back adds 5 + 5 = 10, which just passes as a click at the default threshold.
    travelled_ += std::sqrt(dx * dx + dy * dy);
    lastX_ = x;
    lastY_ = y;
    if (auto* parentWidget = dynamic_cast<Widget*>(Parent())) {
        float px = static_cast<float>(x);
        float py = static_cast<float>(y);
        ToParentCoordinates(px, py);
        parentWidget->OnPointerDragged(TruncateToInt(px), TruncateToInt(py));
    }
}

void DragButton::ReleaseNotice(int x, int y) {
    bool wasPressed = pressed_;
    pressed_ = false;
    if (!wasPressed || travelled_ > clickThreshold_) {
        // A drag, not a click: the button's look follows, but no release is reported.
        ButtonListener* listener = GetButtonListener();
        // The base class reports to the listener, so the listener is taken away during the call
        // and put back after it.
        SetButtonListener(nullptr);
        ButtonWidget::ReleaseNotice(x, y);
        SetButtonListener(listener);
    } else {
        ButtonWidget::ReleaseNotice(x, y);
    }
    travelled_ = 0.0f;
    lastX_ = -1;
    lastY_ = -1;
    // The parent hears of the release after a drag and after a click alike, to match the press it
    // was given.
    if (auto* parentWidget = dynamic_cast<Widget*>(Parent())) {
        float px = static_cast<float>(x);
        float py = static_cast<float>(y);
        ToParentCoordinates(px, py);
        parentWidget->ReleaseNotice(TruncateToInt(px), TruncateToInt(py));
    }
}

} // namespace zintra
