#pragma once

#include "menus/Menu.h"

namespace glimmora {

class MyGameApp;

// A full screen of information played by a script ("credits" or "tips") whose "mainmenu" action
// goes back to the main menu.
class InfoScreen : public zintra::Menu {
public:
    InfoScreen(MyGameApp& app, const std::string& definition);

    void DoAction(const std::string& action, const std::string& parameter, int object) override;

protected:
    MyGameApp& app_;
};

// Who made the game and with what; also shows the player's play time and the version.
class CreditsMenu : public InfoScreen {
public:
    explicit CreditsMenu(MyGameApp& app);
    const char* ClassName() const override { return "CreditsMenu"; }
};

// How to play.
class TipsMenu : public InfoScreen {
public:
    explicit TipsMenu(MyGameApp& app) : InfoScreen(app, "tips") {}
    const char* ClassName() const override { return "TipsMenu"; }
};

} // namespace glimmora
