/*
 * Shows loading progress and then waits for a click or a key to start the game. Tick compares the
 * loader's state with what was last shown and asks for a repaint only on a change; Paint draws the
 * bar and, once loading is done, the texts. Both kinds of input end in Finish, which hands over to
 * the application once.
 */
#include "game/MyTitleScreen.h"

#include "app/GameApp.h"
#include "gfx/Color.h"
#include "gfx/Graphics.h"
#include "text/Font.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetManager.h"

namespace glimmora {

MyTitleScreen::MyTitleScreen(zintra::GameApp& app) : app_(app) {
    SetName("title");
    SetRect(0, 0, app.Width(), app.Height());
    SetMouseVisible(true);
}

std::string MyTitleScreen::Text() const {
    return app_.LoaderDone() ? "Click to start"
                             : "Loading " + std::to_string(shownPercent_ < 0 ? 0 : shownPercent_) + "%";
}

// The percentage is cut to a whole number, so 0.579 shows as 57. shownPercent_ starts at -1, which
// makes the first update repaint even at 0.
void MyTitleScreen::Tick() {
    int percent = static_cast<int>(app_.LoadingProgress() * 100);
    if (percent != shownPercent_ || app_.LoaderDone() != shownDone_) {
        shownDone_ = app_.LoaderDone();
        shownPercent_ = percent;
        Invalidate();
    }
}

void MyTitleScreen::OnButtonPressed(int x, int y, int button, int clicks) {
    Finish();
}

void MyTitleScreen::OnKeyPressed(int key) {
    Finish();
}

// Without the keyboard focus, OnKeyPressed would not get the key that starts the game.
void MyTitleScreen::OnAddedAsDialog() {
    Manager()->SetKeyboardFocus(this);
}

void MyTitleScreen::Paint(zintra::Graphics& graphics) {
    // Until the title art arrives: the loading bar, full and bright once loading is done.
    graphics.SetColor(zintra::Color(20, 40, 70));
    graphics.FillRect(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
    const float barWidth = 600;
    // Centres the bar: on a screen 1024 wide, (1024 - 600) / 2 puts its left edge at 212.
    const float x = (Width() - barWidth) / 2.0f;
    const float y = Height() * 0.75f;
    graphics.SetColor(zintra::Color(10, 20, 35));
    graphics.FillRect(x, y, barWidth, 24);
    graphics.SetColor(app_.LoaderDone() ? zintra::Color(120, 220, 120) : zintra::Color(90, 150, 220));
    // The fill sits 2 pixels inside the frame, so its full width is 596 and half the progress
    // draws 298.
    graphics.FillRect(x + 2, y + 2, (barWidth - 4) * static_cast<float>(app_.LoadingProgress()), 20);
    // The fonts are loaded with the rest of the tables.
    if (!app_.LoaderDone()) {
        return;
    }
    zintra::Font* titleFont = zintra::FontRegistry::Global().Find("title");
    zintra::Font* textFont = zintra::FontRegistry::Global().Find("main");
    if (titleFont != nullptr) {
        const std::string title = "Glimmora 7";
        graphics.SetFont(titleFont);
        graphics.SetColor(zintra::Color(255, 255, 255));
        graphics.DrawString(title, (Width() - titleFont->StringWidth(title)) / 2.0f, Height() * 0.4f);
    }
    if (textFont != nullptr) {
        const std::string text = Text();
        graphics.SetFont(textFont);
        graphics.SetColor(zintra::Color(255, 255, 255));
        graphics.DrawString(text, (Width() - textFont->StringWidth(text)) / 2.0f, y + 56);
    }
}

void MyTitleScreen::Finish() {
    if (finished_ || !app_.LoaderDone()) {
        return;
    }
    // Set before the removal so that a second click or key cannot start the game twice.
    finished_ = true;
    // Taken out of the member first, so that nothing of this widget is read after RemoveDialog.
    zintra::GameApp& app = app_;
    app.RemoveDialog(this);
    app.TitleFinished();
}

} // namespace glimmora
