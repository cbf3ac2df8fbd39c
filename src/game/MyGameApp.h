#pragma once

#include "app/GameApp.h"

namespace glimmora {

// Glimmora 7 itself: the product's name, size and the game's loader tasks and screens.
class MyGameApp : public zintra::GameApp {
public:
    MyGameApp();

    void TitleFinished() override;

protected:
    int ProductLoaderSteps() const override { return 6; }
    zintra::Widget* CreateTitleScreen() override;
};

} // namespace glimmora
