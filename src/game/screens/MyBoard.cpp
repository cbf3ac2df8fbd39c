/*
 * Opens the main menu on being attached, if the constructor was told to, and passes its ticks on
 * to the current player; while there is no player, no play time is counted.
 */
#include "game/screens/MyBoard.h"

#include "game/rules/PlayerState.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MyGameApp.h"

namespace glimmora {

MyBoard::MyBoard(MyGameApp& app, bool openMainMenu) : app_(app), openMainMenu_(openMainMenu) {
    SetName("board");
}

void MyBoard::AttachedToManager(zintra::WidgetManager* manager) {
    Widget::AttachedToManager(manager);
    if (openMainMenu_) {
        ShowMainMenu(false);
    }
}

void MyBoard::Tick() {
    if (PlayerState* state = PlayerState::Current()) {
        state->AddPlayTick();
    }
}

void MyBoard::ShowMainMenu(bool fromMap) {
    zintra::Menu::Show(new MainMenu(app_, fromMap));
}

} // namespace glimmora
