#pragma once

#include "widgets/Widget.h"

#include <string>

namespace zintra {

class GameApp;

// A screen shown before the title ("logo", "splash", "splash2"): it shows for a while, or until
// a click or a key, then closes and takes the next splash step.
class SplashScreen : public Widget {
public:
    SplashScreen(GameApp& app, const std::string& name, int ticks);

    const char* ClassName() const override { return "SplashScreen"; }
    void Tick() override;
    void OnButtonPressed(int x, int y, int button, int clicks) override;
    void OnKeyPressed(int key) override;
    void OnAddedAsDialog() override;
    void Paint(Graphics& graphics) override;

private:
    void Finish();

    GameApp& app_;
    int ticksLeft_;
    int totalTicks_;
    int ticksShown_ = 0;
    bool finished_ = false;
};

} // namespace zintra
