#include "app/SplashScreen.h"

#include "app/GameApp.h"

namespace zintra {

SplashScreen::SplashScreen(GameApp& app, const std::string& name, int ticks) : app_(app), ticksLeft_(ticks) {
    SetName(name);
    SetRect(0, 0, app.Width(), app.Height());
    SetMouseVisible(true);
}

void SplashScreen::Tick() {
    if (--ticksLeft_ <= 0) {
        Finish();
    }
}

void SplashScreen::OnButtonPressed(int x, int y, int button, int clicks) {
    Finish();
}

void SplashScreen::OnKeyPressed(int key) {
    Finish();
}

void SplashScreen::Paint(Graphics& graphics) {}

void SplashScreen::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    GameApp& app = app_;
    app.RemoveDialog(this); // deleted later from the pending-delete list
    app.SplashStep();
}

} // namespace zintra
