#pragma once

#include "widgets/Widget.h"

namespace glimmora {

class MyGameApp;

// The game's root under every screen: it opens the main menu when the title ends (unless told not
// to, when the game starts straight into a puzzle) and counts the current player's play time while
// it is in the widget tree.
class MyBoard : public zintra::Widget {
public:
    MyBoard(MyGameApp& app, bool openMainMenu);

    const char* ClassName() const override { return "MyBoard"; }
    void AttachedToManager(zintra::WidgetManager* manager) override;
    void Tick() override;

    // Opens the main menu.
    void ShowMainMenu(bool fromMap);

private:
    MyGameApp& app_;
    bool openMainMenu_;
};

} // namespace glimmora
