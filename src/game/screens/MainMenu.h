#pragma once

#include "menus/Menu.h"

namespace glimmora {

class MyGameApp;

// The hub of the game: its script ("main_menu") lays out the buttons, whose actions open the
// story, the bonus sets, the player selection, tips, credits, options or the quit question.
class MainMenu : public zintra::Menu {
public:
    MainMenu(MyGameApp& app, bool fromMap);

    const char* ClassName() const override { return "MainMenu"; }
    zintra::Menu* CreateScreenTransition() override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;

private:
    MyGameApp& app_;
};

} // namespace glimmora
