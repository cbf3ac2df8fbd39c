/*
 * Shows one timed picture as a dialog and then hands control to the next splash step. Tick counts
 * the time down, and Paint derives the picture's opacity from the ticks shown. Timeout, click and
 * key all meet in Finish, which removes the dialog before the app adds its successor.
 */
#include "app/SplashScreen.h"

#include "app/GameApp.h"
#include "core/Color.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace zintra {

SplashScreen::SplashScreen(GameApp& app, const std::string& name, const std::string& picture,
                           const std::string& backdrop, int ticks)
    : app_(app), picture_(picture), backdrop_(backdrop), ticksLeft_(ticks), totalTicks_(ticks) {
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
    float width = static_cast<float>(Width());
    float height = static_cast<float>(Height());
    if (ImageSurface* backdrop = backdrop_.empty() ? nullptr : app_.FindImage(backdrop_)) {
        graphics.DrawImage(backdrop, 0, 0);
    } else {
        graphics.SetColor(Color(255, 246, 230));
        graphics.FillRect(0, 0, width, height);
    }
    ImageSurface* picture = app_.FindImage(picture_);
    if (picture == nullptr) {
        return;
    }
    // In over the first fifth, out over the last fifth.
    float shown = static_cast<float>(ticksShown_) / static_cast<float>(std::max(1, totalTicks_));
    // With 150 ticks, tick 15 gives 0.1 * 5, half opacity; tick 30 reaches full, and tick 135 is
    // back at half.
    float fade = std::clamp(std::min(shown, 1.0f - shown) * 5.0f, 0.0f, 1.0f);
    graphics.SetColorizeImages(true);
    graphics.SetColor(Color(255, 255, 255, static_cast<int>(255 * fade)));
    // Rounding down keeps the picture on whole pixels when the spare space is odd.
    graphics.DrawImage(picture, std::floor((width - static_cast<float>(picture->Width())) / 2),
                       std::floor((height - static_cast<float>(picture->Height())) / 2));
    graphics.SetColorizeImages(false);
}

void SplashScreen::Finish() {
    // The widget outlives its removal for a while, so a second click could arrive; without this
    // guard SplashStep would run twice and skip a card.
    if (finished_) {
        return;
    }
    finished_ = true;
    GameApp& app = app_;
    app.RemoveDialog(this); // deleted later from the pending-delete list
    app.SplashStep();
}

} // namespace zintra
