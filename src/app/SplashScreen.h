#pragma once

#include "widgets/Widget.h"

#include <string>

namespace zintra {

class GameApp;

// A screen shown before the title ("logo", "splash", "splash2"): a picture that fades in and out
// over the backdrop for a while, or until a click or a key, then the next splash step. A picture
// or backdrop that is not loaded is left out; the backdrop's place is then plain paper.
class SplashScreen : public Widget {
public:
    SplashScreen(GameApp& app, const std::string& name, const std::string& picture, const std::string& backdrop,
                 int ticks);

    const char* ClassName() const override { return "SplashScreen"; }
    void Tick() override;
    void OnButtonPressed(int x, int y, int button, int clicks) override;
    void OnKeyPressed(int key) override;
    void OnAddedAsDialog() override;
    void Paint(Graphics& graphics) override;

private:
    void Finish();

    GameApp& app_;
    std::string picture_;
    std::string backdrop_;
    int ticksLeft_;
    int totalTicks_;
    int ticksShown_ = 0;
    bool finished_ = false;
};

} // namespace zintra
