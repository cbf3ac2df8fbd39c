#pragma once

#include "controls/ButtonWidget.h"

#include <optional>
#include <utility>

namespace zintra {

// A scripted button on a drag widget: presses, drags and release notices go on to the parent, so
// dragging on the button drags the parent, and the button's own click is withheld when the pointer
// travelled farther than the sloppy-click threshold.
class DragButton : public ButtonWidget {
public:
    DragButton(AnimationEnvironment& environment, float x, float y, const std::string& templateName,
               const std::string& label, bool translate);

    const char* ClassName() const override { return "DragButton"; }
    float TravelledDistance() const { return travelled_; }

    void OnPress(int x, int y, int code) override;
    void OnPointerDragged(int x, int y) override;
    void ReleaseNotice(int x, int y) override;

private:
    // (x, y) carried into the parent's coordinates; nothing when the parent is not a widget.
    std::optional<std::pair<int, int>> InParent(int x, int y) const;

    bool pressed_ = false;
    int lastX_ = -1;
    int lastY_ = -1;
    float travelled_ = 0.0f;
    float clickThreshold_;
};

} // namespace zintra
