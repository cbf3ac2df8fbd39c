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

void MenuEnvironment::CloseAllMenusBegin() {
    closing_.insert(closing_.end(), openMenus_.begin(), openMenus_.end());
}

void MenuEnvironment::CloseAllMenusEnd() {
    std::vector<Menu*> closing = std::move(closing_);
    closing_.clear();
    for (Menu* menu : closing) {
        // A menu may already be gone with an earlier one (a dialog with the screen behind it).
        for (Menu* open : openMenus_) {
            if (open == menu) {
                menu->Close();
                break;
            }
        }
    }
}

} // namespace zintra
