#include "app/SplashScreen.h"

#include "app/GameApp.h"
#include "core/Color.h"
#include "gfx/Graphics.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace zintra {

SplashScreen::SplashScreen(GameApp& app, const std::string& name, int ticks)
    : app_(app), ticksLeft_(ticks), totalTicks_(ticks) {
    SetName(name);
    SetRect(0, 0, app.Width(), app.Height());
    SetMouseVisible(true);
}

void SplashScreen::Tick() {
    ++ticksShown_;
    Invalidate(); // the panel fades in and out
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

void SplashScreen::OnAddedAsDialog() {
    Manager()->SetKeyboardFocus(this);
}

void SplashScreen::Paint(Graphics& graphics) {
    // Until the logo art arrives: a dark screen with a panel that fades in and out.
    graphics.SetColor(Color(16, 18, 40));
    graphics.FillRect(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
    float fade = std::sin(3.14159265f * static_cast<float>(ticksShown_) / static_cast<float>(totalTicks_));
    int alpha = static_cast<int>(255 * std::clamp(fade, 0.0f, 1.0f));
    graphics.SetColor(Color(250, 200, 60, alpha));
    graphics.FillRect(Width() / 2.0f - 160, Height() / 2.0f - 40, 320, 80);
}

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
