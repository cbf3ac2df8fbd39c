/*
 * Shows the story's opening and closing letters and decides where their "ok" leads. Both
 * constructors store the letter texts as menu variables before they start the animation, so the
 * texts are in place when it runs. Other actions go on to the base menu.
 */
#include "game/screens/StoryScreens.h"

#include "expr/ExpressionHost.h"
#include "game/rules/PlayerState.h"
#include "game/rules/ProfileManager.h"
#include "game/screens/GameConfirmations.h"
#include "game/screens/InfoScreens.h"
#include "game/screens/LoadingScreens.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/ScreenText.h"
#include "menus/MenuEnvironment.h"

namespace glimmora {

namespace {

// The letter's two texts: KEY_start_GAME names the player twice, KEY_end_GAME once.
void SetLetterTexts(zintra::Menu& menu, MyGameApp& app, const std::string& key) {
    PlayerState* player = PlayerState::Current();
    // Without a current player the texts of a fixed game key are used, so the key "intro" looks up
    // "intro_letter_start_glimmora7".
    std::string game = player ? player->gameKey : std::string("glimmora7");
    std::string name = app.CurrentPlayerName();
    zintra::ExpressionHost& host = menu.Environment().Host();
    menu.Variables()["letter_start"] =
        zintra::Value::String(FillWords(host.Localize(key + "_letter_start_" + game), {name, name}));
    menu.Variables()["letter_end"] =
        zintra::Value::String(FillWords(host.Localize(key + "_letter_end_" + game), {name}));
}

} // namespace

StoryIntroMenu::StoryIntroMenu(MyGameApp& app) : Menu(app.Menus(), nullptr, false, false), app_(app) {
    SetName("story_intro_menu");
    SetUseTransition(true);
    SetLetterTexts(*this, app, "intro");
    Play("story_intro");
}

void StoryIntroMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action != "ok") {
        Menu::DoAction(action, parameter, object);
        return;
    }
    PlayerState* player = PlayerState::Current();
    // Without a current player "ok" does nothing and the letter stays open.
    if (!player) {
        return;
    }
    // Element 0 is the introduction set; an empty progress list has none to mark.
    if (!player->progress[kStoryMode].empty()) {
        player->progress[kStoryMode][0].introduced = true;
    }
    // Saved before moving on, so the mark is handed to the profiles whichever screen comes next.
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->SaveProfiles();
    }
    if (player->seenTutorial) {
        Show(new SetLoadingMenu(app_));
        RemoveFromParent();
    } else {
        // The letter is not removed here, because the question receives it as an argument.
        Show(new ConfirmTutorialMenu(app_, this));
    }
}

StoryFinalMenu::StoryFinalMenu(MyGameApp& app) : Menu(app.Menus(), nullptr, false, false), app_(app) {
    SetName("story_final_menu");
    SetUseTransition(true);
    SetLetterTexts(*this, app, "final");
    Play("story_final");
}

void StoryFinalMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action != "ok") {
        Menu::DoAction(action, parameter, object);
        return;
    }
    Show(new CreditsMenu(app_));
    RemoveFromParent();
}

} // namespace glimmora
