#pragma once

#include "menus/Menu.h"

namespace zintra {

// The title screen, which is also the loading screen: a menu on the image "TitleBackground" that
// the application tells when its loader has finished. It is the application's title screen for as
// long as it exists.
class TitleScreen : public Menu {
public:
    explicit TitleScreen(MenuEnvironment& environment);
    ~TitleScreen() override;

    const char* ClassName() const override { return "TitleScreen"; }
    // The loader has finished; called once.
    virtual void LoadingComplete() {}
};

} // namespace zintra
