/*
 * Carries out the answers to the yes/no questions asked over other menus. Each Confirmed first
 * updates the player's state where the next screen depends on it, then hands that screen to
 * ReplaceAllMenus, which swaps it for everything open. Deleting a player is different: it acts on
 * the menu behind and closes just the question. The tutorial question also gives "no" work of its
 * own, through DoAction and Declined.
 */
#include "game/screens/GameConfirmations.h"

#include "game/rules/PlayerState.h"
#include "game/rules/ProfileManager.h"
#include "game/screens/LoadingScreens.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/PlayPuzzleMenu.h"
#include "game/screens/PlayerSelectMenu.h"
#include "game/screens/ScreenText.h"
#include "menus/MenuEnvironment.h"

#include <algorithm>

namespace glimmora {

namespace {

// Closes every open menu (the confirmation too) around opening `next`.
void ReplaceAllMenus(MyGameApp& app, zintra::Menu* next) {
    // Callers construct `next` in the argument, so its constructor runs while the old menus are
    // still open and before the sounds stop. The confirmation is among the menus being closed, so
    // callers make this their last step.
    zintra::MenuEnvironment& menus = app.Menus();
    menus.StopAllSounds();
    menus.CloseAllMenusBegin();
    zintra::Menu::Show(next);
    menus.CloseAllMenusEnd();
}

} // namespace

ConfirmMainMenu::ConfirmMainMenu(MyGameApp& app, zintra::Menu* menuBehind)
    : ShadedConfirmMenu(app.Menus(), "return_to_menu_title", "return_to_menu_text", "button_menu",
                        "button_cancel", menuBehind),
      app_(app) {}

void ConfirmMainMenu::Confirmed() {
    ReplaceAllMenus(app_, new MainMenu(app_, false));
}

ConfirmPuzzleSelectMenu::ConfirmPuzzleSelectMenu(MyGameApp& app, const std::string& gameKey, int mode,
                                                 int set, zintra::Menu* menuBehind)
    : ShadedConfirmMenu(app.Menus(), mode > 0 ? "return_to_desk_title" : "return_to_museum_title",
                        mode > 0 ? "return_to_desk_text" : "return_to_museum_text",
                        mode > 0 ? "button_desk" : "button_museum", "button_cancel", menuBehind),
      app_(app), mode_(mode), set_(set) {}

void ConfirmPuzzleSelectMenu::Confirmed() {
    // SetLoadingMenu receives nothing but the app, so the mode and set to open are left in the
    // player's state before it is created.
    if (PlayerState* player = PlayerState::Current()) {
        player->currentMode = mode_;
        player->currentCountry = set_;
    }
    // The set's art may have gone with the play screen's: the set loading screen brings it back
    // before the puzzle selection opens.
    ReplaceAllMenus(app_, new SetLoadingMenu(app_));
}

ConfirmRestartPuzzle::ConfirmRestartPuzzle(MyGameApp& app, zintra::Menu* menuBehind)
    : ShadedConfirmMenu(app.Menus(), "restart_title", "restart_text", "button_restart", "button_cancel",
                        menuBehind),
      app_(app) {}

void ConfirmRestartPuzzle::Confirmed() {
    PlayerState* player = PlayerState::Current();
    // With no current player there is no puzzle to start again: the question goes away and the
    // menu behind it stays.
    if (!player) {
        RemoveFromParent();
        return;
    }
    // The puzzle is put together from the player's current position, so that position must still
    // be the puzzle on the play screen.
    PuzzleRef puzzle{player->gameKey, player->currentMode, player->currentCountry, player->currentPuzzle};
    ReplaceAllMenus(app_, new PlayPuzzleMenu(app_, puzzle));
}

ConfirmDeleteMenu::ConfirmDeleteMenu(MyGameApp& app, const std::string& playerName, PlayerSelectMenu& menuBehind)
    : ShadedConfirmMenu(app.Menus(), "delete_title", "delete_text", "button_delete", "button_cancel", &menuBehind),
      players_(menuBehind) {
    // The question names the player.
    Variables()["text"] =
        zintra::Value::String(FormatText(app.Expressions().Localize("delete_text"), playerName));
}

void ConfirmDeleteMenu::Confirmed() {
    // What is deleted is the selection in the player menu at this moment; the name given to the
    // constructor serves the question alone. That menu is held by reference and must outlive this
    // one.
    players_.DeleteSelected();
    RemoveFromParent();
}

ConfirmTutorialMenu::ConfirmTutorialMenu(MyGameApp& app, zintra::Menu* menuBehind)
    : ShadedConfirmMenu(app.Menus(), "confirm_tutorial_title", "confirm_tutorial_text", "button_yes", "button_no",
                        menuBehind),
      app_(app) {}

void ConfirmTutorialMenu::Confirmed() {
    PlayerState* player = PlayerState::Current();
    if (!player) {
        RemoveFromParent();
        return;
    }
    player->seenTutorial = true;
    player->currentPuzzle = 0;
    player->currentCountry = 0;
    player->currentMode = kStoryMode;
    // This game key, story mode and set 0 are what LevelCompleteMenu tests to recognise the
    // introduction set, so the two places must agree.
    ReplaceAllMenus(app_, new PuzzleLoadingMenu(app_, PuzzleRef{"glimmora7", kStoryMode, 0, 0}, false));
}

void ConfirmTutorialMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    // Taking "close" here, before the base class sees it, makes turning the lesson down run the
    // bookkeeping in Declined.
    if (action == "close") {
        Declined();
        return;
    }
    ShadedConfirmMenu::DoAction(action, parameter, object);
}

void ConfirmTutorialMenu::Declined() {
    PlayerState* player = PlayerState::Current();
    if (!player) {
        RemoveFromParent();
        return;
    }
    // The introduction set counts as solved; the journey starts in the first country.
    Catalogue& catalogue = app_.GetCatalogue();
    std::vector<SetProgress>& story = player->progress[kStoryMode];
    // Leaves everything as if the set had been played: with 5 puzzles, records 0 to 4 become
    // completed and unlock becomes 5, since it is a count and not an index.
    if (!story.empty()) {
        int count = catalogue.PuzzleCount(player->gameKey, kStoryMode, 0);
        for (int puzzle = 0; puzzle < count; ++puzzle) {
            player->PuzzleRecord(catalogue, {player->gameKey, kStoryMode, 0, puzzle}).completed = true;
        }
        story[0].unlock = count;
    }
    if (story.size() > 1) {
        // The maximum opens the first puzzle of the next set without taking back puzzles that are
        // already unlocked there.
        story[1].unlock = std::max(story[1].unlock, 1);
    }
    player->currentCountry = 1;
    player->currentMode = kStoryMode;
    player->seenTutorial = true;
    // Saved before the screens change, so the answer is kept even if the player quits at once.
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->SaveProfiles();
    }
    ReplaceAllMenus(app_, new SetLoadingMenu(app_));
}

} // namespace glimmora
