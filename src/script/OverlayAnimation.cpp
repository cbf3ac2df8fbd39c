#include "script/OverlayAnimation.h"

#include "expr/ExpressionHost.h"

namespace zintra {

OverlayAnimation::OverlayAnimation(AnimationEnvironment& environment, const std::string& name)
    : AnimationWidget(environment, name, 0.0f, 0.0f, true) {
    SetDepth(kOverlayDepth);
    SetMouseVisible(true);
}

void OverlayAnimation::AttachedToManager(WidgetManager* manager) {
    // Minus the parent's screen position puts the origin at the screen's corner.
    FPoint parent = Parent() ? Parent()->ScreenOrigin() : FPoint{0.0f, 0.0f};
    const ExpressionHost& host = Environment().Host();
    SetRect(-parent.x, -parent.y, host.ScreenWidth(), host.ScreenHeight());
    AnimationWidget::AttachedToManager(manager);
}

} // namespace zintra
