/*
 * Shows the main menu and turns the actions of its script into screens. Credits, tips, player
 * selection, story and bonus take the place of this menu, while the options and the quit question
 * open with it still in place. Story and bonus also store the chosen mode in the current player,
 * where later screens look it up.
 */
#include "game/screens/MainMenu.h"

#include "game/rules/PlayerState.h"
#include "game/screens/InfoScreens.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/PlayerSelectMenu.h"
#include "game/screens/ScreenTransition.h"
#include "game/screens/SelectionScreens.h"
#include "game/screens/ShadedConfirmMenu.h"

namespace glimmora {

MainMenu::MainMenu(MyGameApp& app, bool fromMap) : Menu(app.Menus(), nullptr, false, false), app_(app) {
    SetName("main_menu");
    SetUseTransition(true);
    SetPauseWhenInactive(false);
    // Both variables are set before Play(), so the script can use them from its first command.
    zintra::VariableMap& variables = Variables();
    variables["lock_bonus"] = zintra::Value::Int(app.BonusLocked() ? 1 : 0);
    variables["from_map"] = zintra::Value::Int(fromMap ? 1 : 0);
    Play("main_menu");
}

zintra::Menu* MainMenu::CreateScreenTransition() {
    return new ScreenTransition(app_.Menus(), this, "mainmenu_transition");
}

void MainMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "quit") {
        Show(new ConfirmQuitMenu(app_.Menus(), app_, nullptr));
        return;
    }
    if (action == "credits" || action == "tips") {
        // The cast gives the two branches a common type, as neither menu pointer converts to the
        // other.
        Show(action == "credits" ? static_cast<zintra::Menu*>(new CreditsMenu(app_)) : new TipsMenu(app_));
        RemoveFromParent();
        return;
    }
    if (action == "player_select_link") {
        Show(new PlayerSelectMenu(app_));
        RemoveFromParent();
        return;
    }
    if (action == "options") {
        Show(new OptionsMenu(app_, "main-menu"));
        return;
    }
    if (action == "play" || action == "bonus") {
        PlayerState* player = PlayerState::Current();
        // Without a player there is nowhere to keep the mode, so the action is dropped and the
        // menu stays.
        if (!player) {
            return;
        }
        player->currentMode = action == "play" ? kStoryMode : kBonusMode;
        if (action == "play") {
            EnterStory(app_);
        } else {
            Show(new SelectSetMenu(app_, player->gameKey, kBonusMode, false));
        }
        RemoveFromParent();
        return;
    }
    // The story, bonus and player screens answer the other actions.
    Menu::DoAction(action, parameter, object);
}

} // namespace glimmora
