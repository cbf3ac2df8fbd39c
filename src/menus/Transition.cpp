/*
 * Freezes the screen into a picture, opens the given menu and plays a script that can use both,
 * then closes when the script finishes or is empty.
 */
#include "menus/Transition.h"

#include "gfx/ImageSurface.h"
#include "menus/MenuEnvironment.h"

namespace zintra {

Transition::Transition(MenuEnvironment& environment, const std::string& definition, Menu* menu,
                       bool renderTree)
    : Menu(environment, nullptr, false, false) {
    SetOverlayThreshold(kTransitionLayer);
    SetDepth(kTransitionLayer);
    // Must come before AddDialog, or the picture could already contain the new menu.
    FreezeScreen(renderTree);
    auto* screenshot = new DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    if (std::unique_ptr<ImageSurface> picture = TakeFrozenScreen()) {
        screenshot->AdoptImage(std::move(picture));
    }
    AttachAsObject("screenshot", screenshot);
    if (menu) {
        environment.AddDialog(menu);
        Variables()["menu"] = Value::Widget(static_cast<ExtendedPropertyInterface*>(menu));
    }
    // Played last, so the script finds "screenshot" and "menu" in place.
    Play(definition);
}

void Transition::FinishedHook() {
    RemoveFromParent();
}

void Transition::EmptyScriptHook() {
    RemoveFromParent();
}

} // namespace zintra
