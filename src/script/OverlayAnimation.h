#pragma once

#include "script/AnimationWidget.h"

namespace zintra {

// A definition shown over the whole screen: it sits above everything else, takes the mouse, and
// covers the screen wherever it is added. It removes itself when its script ends.
class OverlayAnimation : public AnimationWidget {
public:
    static constexpr int kOverlayDepth = 1073741824;

    OverlayAnimation(AnimationEnvironment& environment, const std::string& name);

    const char* ClassName() const override { return "OverlayAnimation"; }
    void AttachedToManager(WidgetManager* manager) override;
};

} // namespace zintra
