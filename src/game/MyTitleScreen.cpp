#include "game/MyTitleScreen.h"

#include "app/GameApp.h"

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

void MyTitleScreen::Tick() {
    int percent = static_cast<int>(app_.LoadingProgress() * 100);
    if (percent != shownPercent_) {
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

void MyTitleScreen::Finish() {
    if (finished_ || !app_.LoaderDone()) {
        return;
    }
    finished_ = true;
    zintra::GameApp& app = app_;
    app.RemoveDialog(this);
    app.TitleFinished();
}

} // namespace glimmora
