/*
 * Plays a named script as a full screen and returns to the main menu on its "mainmenu" action. The
 * credits variant also saves the profiles and fills in the script's time and version variables.
 */
#include "game/screens/InfoScreens.h"

#include "expr/ExpressionHost.h"
#include "game/rules/PlayerState.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MyGameApp.h"

namespace glimmora {

InfoScreen::InfoScreen(MyGameApp& app, const std::string& definition)
    : Menu(app.Menus(), nullptr, false, false), app_(app) {
    SetName(definition);
    SetUseTransition(true);
    Play(definition);
}

void InfoScreen::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "mainmenu") {
        // The main menu is shown before this screen goes.
        Show(new MainMenu(app_, false));
        RemoveFromParent();
        return;
    }
    Menu::DoAction(action, parameter, object);
}

CreditsMenu::CreditsMenu(MyGameApp& app) : InfoScreen(app, "credits") {
    if (ProfileManager* profiles = app.Profiles()) {
        profiles->SaveProfiles();
    }
    const PlayerState* state = PlayerState::Current();
    // Without a current player the time reads as zero.
    int hours = state ? state->hours : 0;
    int minutes = state ? state->minutes : 0;
    // The texts hold the two numbers as words of their own, so no pattern from the data reaches
    // a formatting function.
    std::string time = app.Expressions().Localize("credits_time");
    // Replaces the first occurrence of a mark and leaves a text without it unchanged. With 12
    // hours, "[hours] h" becomes "12 h".
    auto replace = [&time](const std::string& mark, int value) {
        size_t at = time.find(mark);
        if (at != std::string::npos) {
            time.replace(at, mark.size(), std::to_string(value));
        }
    };
    replace("[hours]", hours);
    replace("[minutes]", minutes);
    Variables()["time"] = zintra::Value::String(time);
    Variables()["version"] = zintra::Value::String(app.Version());
}

} // namespace glimmora
