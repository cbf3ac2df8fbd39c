/*
 * Registers itself as the environment's title screen and, when destroyed, withdraws only if no
 * other screen has taken its place.
 */
#include "menus/TitleScreen.h"

#include "expr/ExpressionHost.h"
#include "menus/MenuEnvironment.h"

namespace zintra {

TitleScreen::TitleScreen(MenuEnvironment& environment)
    : Menu(environment, dynamic_cast<Image*>(environment.Host().FindImage("TitleBackground")), false, false) {
    environment.SetTitleScreen(this);
}

TitleScreen::~TitleScreen() {
    if (Menus().GetTitleScreen() == this) {
        Menus().SetTitleScreen(nullptr);
    }
}

} // namespace zintra
