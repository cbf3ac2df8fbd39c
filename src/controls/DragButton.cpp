/*
 * Makes a button that sits on another widget and can be used to drag it. Presses, drag steps and
 * releases are handled here first and then passed to the parent in the parent's coordinates. A
 * press resets the travelled distance, drag steps add to it, and the release compares it with the
 * threshold to decide whether the listener may hear of it.
 */
#include "controls/DragButton.h"

#include "data/Constants.h"

#include <cmath>
#include <optional>

namespace zintra {

DragButton::DragButton(AnimationEnvironment& environment, float x, float y, const std::string& templateName,
                       const std::string& label, bool translate)
    : ButtonWidget(environment, x, y, templateName, label, translate) {
    // Read when each button is made, so a table that arrives after the first one still counts.
    float threshold = Constants::LookupReal("sloppy_click_threshold");
    // A looked-up 0 becomes 10, so the table cannot set a threshold of 0.
    clickThreshold_ = threshold == 0.0f ? 10.0f : threshold;
}

std::optional<std::pair<int, int>> DragButton::InParent(int x, int y) const {
    if (!dynamic_cast<Widget*>(Parent())) {
        return std::nullopt;
    }
    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    ToParentCoordinates(px, py);
    return std::pair<int, int>{TruncateToInt(px), TruncateToInt(py)};
}

void DragButton::OnPress(int x, int y, int code) {
    pressed_ = true;
    ButtonWidget::OnPress(x, y, code);
    travelled_ = 0.0f;
    lastX_ = x;
    lastY_ = y;
    if (std::optional<std::pair<int, int>> at = InParent(x, y)) {
        static_cast<Widget*>(Parent())->OnPress(at->first, at->second, code);
    }
}

void DragButton::OnPointerDragged(int x, int y) {
    float dx = static_cast<float>(x - lastX_);
    float dy = static_cast<float>(y - lastY_);
    // Sums the path, not the distance from the press: 6 to the right and 6 back make 12, more than
    // the default 10.
    travelled_ += std::sqrt(dx * dx + dy * dy);
    lastX_ = x;
    lastY_ = y;
    if (std::optional<std::pair<int, int>> at = InParent(x, y)) {
        static_cast<Widget*>(Parent())->OnPointerDragged(at->first, at->second);
    }
}

void DragButton::ReleaseNotice(int x, int y) {
    bool wasPressed = pressed_;
    pressed_ = false;
    // Travel equal to the threshold still counts as a click; a release without a press before it
    // does not.
    if (!wasPressed || travelled_ > clickThreshold_) {
        // A drag, not a click: the button's look follows, but no release is reported.
        ButtonListener* listener = GetButtonListener();
        SetButtonListener(nullptr);
        ButtonWidget::ReleaseNotice(x, y);
        SetButtonListener(listener);
    } else {
        ButtonWidget::ReleaseNotice(x, y);
    }
    travelled_ = 0.0f;
    lastX_ = -1;
    lastY_ = -1;
    if (std::optional<std::pair<int, int>> at = InParent(x, y)) {
        static_cast<Widget*>(Parent())->ReleaseNotice(at->first, at->second);
    }
}

} // namespace zintra
