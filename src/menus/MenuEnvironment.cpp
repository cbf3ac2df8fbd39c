/*
 * Provides the default dialog handling for menus, credits script sound loops to the menu that
 * contains the script, and closes the open menus in two steps. A loop call climbs from its owner
 * to the nearest Menu and reaches AnimationEnvironment only when there is none. The lists of open
 * and closing menus are kept together with Menu, whose destructor erases itself from both.
 */
#include "menus/MenuEnvironment.h"

#include "menus/Menu.h"
#include "widgets/WidgetContainer.h"

namespace zintra {

void MenuEnvironment::AddDialog(Widget* widget) {
    if (WidgetContainer* root = ScreenRoot()) {
        root->AttachChild(widget);
    }
}

bool MenuEnvironment::RemoveDialog(Widget* widget) {
    return false;
}

Menu* MenuEnvironment::OwningMenu(WidgetContainer* node) {
    for (; node; node = node->Parent()) {
        if (auto* menu = dynamic_cast<Menu*>(node)) {
            return menu;
        }
    }
    return nullptr;
}

void MenuEnvironment::StartSoundLoop(AnimationWidget& owner, int soundId, float fade) {
    if (Menu* menu = OwningMenu(&owner)) {
        // Negative ids are dropped here and do not reach the menu's counts.
        if (soundId >= 0) {
            menu->StartSoundLoop(soundId, fade);
        }
        return;
    }
    AnimationEnvironment::StartSoundLoop(owner, soundId, fade);
}

void MenuEnvironment::StopSoundLoop(AnimationWidget& owner, int soundId, float fade) {
    if (Menu* menu = OwningMenu(&owner)) {
        menu->StopSoundLoop(soundId, fade);
        return;
    }
    AnimationEnvironment::StopSoundLoop(owner, soundId, fade);
}

void MenuEnvironment::CloseAllMenusBegin() {
    // Copies the list as it is now, so a menu opened before CloseAllMenusEnd is not closed by it.
    closing_.insert(closing_.end(), openMenus_.begin(), openMenus_.end());
}

void MenuEnvironment::CloseAllMenusEnd() {
    std::vector<Menu*> closing = std::move(closing_);
    closing_.clear();
    for (Menu* menu : closing) {
        // A menu may already be gone with an earlier one (a dialog with the screen behind it).
        for (Menu* open : openMenus_) {
            // The pointer is only compared until it is found among the open menus, because it may
            // already be dangling.
            if (open == menu) {
                menu->Close();
                // Close can change openMenus_, so the iteration must not go on after it.
                break;
            }
        }
    }
}

} // namespace zintra
