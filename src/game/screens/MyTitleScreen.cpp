/*
 * Shows the loader's progress and turns the first accepted input after loading into the start of
 * the game. Tick repaints when the whole percentage changes; LoadingComplete sets loaded_ and
 * tries to put a play button in the bar's place, and playButton_ then decides both what is painted
 * and which input counts. Clicks, keys and the button all lead to StartPlaying, which asks a
 * nameless player for a name before EndTitle hands over to the app and removes the screen. loaded_
 * and finished_ keep that handover from running early or twice.
 */
#include "game/screens/MyTitleScreen.h"

#include "app/GameApp.h"
#include "core/Color.h"
#include "expr/ExpressionHost.h"
#include "game/screens/EnterNameMenu.h"
#include "game/screens/MyGameApp.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "text/FontRegistry.h"

#include <optional>

namespace glimmora {

namespace {

// Draws frame 0 of the image at (x, y), cut to width pixels when width is given.
void DrawPicture(zintra::Graphics& g, zintra::Image* image, float x, float y, float width = -1.0f) {
    // Without a width this goes in empty and is dereferenced after the call, so the code relies on
    // ResolveFrame filling it whenever it returns a surface.
    std::optional<zintra::FRect> source;
    if (width >= 0.0f) {
        source = zintra::FRect{0.0f, 0.0f, width, static_cast<float>(image->CellHeight())};
    }
    float dx = x;
    float dy = y;
    if (zintra::ImageSurface* surface = image->ResolveFrame(0, dx, dy, source, nullptr)) {
        g.DrawImage(surface, dx, dy, *source);
    }
}

} // namespace

// The pictures are looked up once and may be null; Paint tests them before drawing.
MyTitleScreen::MyTitleScreen(MyGameApp& app)
    : TitleScreen(app.Menus()), app_(app), logo_(app.FindImage("GameLogo")),
      barBase_(app.FindImage("Loadingbar_base")), barTop_(app.FindImage("Loadingbar_Top")) {
    SetName("title");
    SetRect(0, 0, app.Width(), app.Height());
}

std::string MyTitleScreen::Text() const {
    // shownPercent_ is -1 until the first Tick, which must not appear as "-1%".
    return loaded_ ? "Click to start"
                   : "Loading " + std::to_string(shownPercent_ < 0 ? 0 : shownPercent_) + "%";
}

void MyTitleScreen::LoadingComplete() {
    loaded_ = true;
    float w = static_cast<float>(app_.Width());
    float h = static_cast<float>(app_.Height());
    playButton_ = AddButton(0.5f * w, 0.75f * h, "play_game_btn", "", true);
    if (playButton_ && (playButton_->Width() <= 0 || playButton_->Height() <= 0)) {
        // No button art: a click or a key anywhere starts instead.
        playButton_->RemoveFromParent();
        // The null pointer is what lets OnButtonPressed and OnKeyPressed start the game, and it
        // keeps the full bar on screen.
        playButton_ = nullptr;
    }
    if (playButton_) {
        playButton_->SetName("play_game_btn"); // driver scripts click it by this name
        // Centred on that point.
        playButton_->Move(playButton_->X() - static_cast<float>(playButton_->Width() / 2),
                          playButton_->Y() - static_cast<float>(playButton_->Height() / 2));
    }
    Invalidate();
}

void MyTitleScreen::Tick() {
    TitleScreen::Tick();
    // Truncated, so a progress of 0.999 still reads 99, and 100 appears only when the loader
    // reaches 1.
    int percent = static_cast<int>(app_.LoadingProgress() * 100);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        Invalidate();
    }
}

void MyTitleScreen::Paint(zintra::Graphics& graphics) {
    // One missing picture switches the whole screen to plain shapes, so the drawing below can use
    // the pointers unchecked.
    if (!GetImage() || !logo_ || !barBase_ || !barTop_) {
        PaintWithoutArt(graphics);
        return;
    }
    TitleScreen::Paint(graphics);
    float w = static_cast<float>(app_.Width());
    float h = static_cast<float>(app_.Height());
    // Centred across, with its middle at 3/8 of the height: on a 768 high screen that is 288, so a
    // logo 200 high starts at 188.
    DrawPicture(graphics, logo_, (w - static_cast<float>(logo_->CellWidth())) * 0.5f,
                0.375f * h - static_cast<float>(logo_->CellHeight()) * 0.5f);
    if (playButton_) {
        return;
    }
    // Cut to a whole pixel that base and filling share: with h = 768 and a bar 41 high, 576 - 20.5
    // = 555.5 becomes 555.
    float y =
        static_cast<float>(static_cast<int>(0.75f * h - static_cast<float>(barBase_->CellHeight()) * 0.5f));
    DrawPicture(graphics, barBase_, (w - static_cast<float>(barBase_->CellWidth())) * 0.5f, y);
    // The filling is uncovered from the left, not stretched: a 400 wide picture at progress 0.25
    // shows its first 100 pixels.
    int filled = static_cast<int>(static_cast<double>(barTop_->CellWidth()) * app_.LoadingProgress());
    if (filled > 0) {
        DrawPicture(graphics, barTop_, (w - static_cast<float>(barTop_->CellWidth())) * 0.5f, y,
                    static_cast<float>(filled));
    }
}

void MyTitleScreen::PaintWithoutArt(zintra::Graphics& graphics) {
    graphics.SetColor(zintra::Color(20, 40, 70));
    graphics.FillRect(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
    zintra::Font* titleFont = zintra::FontRegistry::Global().Find("title");
    if (titleFont != nullptr && loaded_) {
        const std::string title = "Glimmora 7";
        graphics.SetFont(titleFont);
        graphics.SetColor(zintra::Color(255, 255, 255));
        graphics.DrawString(title, (Width() - titleFont->StringWidth(title)) / 2.0f, Height() * 0.4f);
    }
    if (playButton_) {
        return;
    }
    const float barWidth = 600;
    const float x = (Width() - barWidth) / 2.0f;
    const float y = Height() * 0.75f;
    graphics.SetColor(zintra::Color(10, 20, 35));
    graphics.FillRect(x, y, barWidth, 24);
    graphics.SetColor(loaded_ ? zintra::Color(120, 220, 120) : zintra::Color(90, 150, 220));
    // A margin of 2 pixels shows the darker frame on each side, so the filling is 596 wide when
    // full and 298 at half progress.
    graphics.FillRect(x + 2, y + 2, (barWidth - 4) * static_cast<float>(app_.LoadingProgress()), 20);
    zintra::Font* textFont = zintra::FontRegistry::Global().Find("main");
    if (textFont != nullptr && loaded_) {
        const std::string text = Text();
        graphics.SetFont(textFont);
        graphics.SetColor(zintra::Color(255, 255, 255));
        graphics.DrawString(text, (Width() - textFont->StringWidth(text)) / 2.0f, y + 56);
    }
}

void MyTitleScreen::OnButtonPressed(int x, int y, int button, int clicks) {
    // With a play button on screen, clicks elsewhere do nothing.
    if (!playButton_) {
        StartPlaying();
    }
}

void MyTitleScreen::OnKeyPressed(int key) {
    if (!playButton_) {
        StartPlaying();
    }
}

void MyTitleScreen::ButtonReleased(int id) {
    TitleScreen::ButtonReleased(id);
    if (playButton_ && id == playButton_->Id()) {
        StartPlaying();
    }
}

void MyTitleScreen::StartPlaying() {
    // askingForName_ keeps further clicks or keys from opening a second name entry over the first.
    if (finished_ || !loaded_ || askingForName_) {
        return;
    }
    if (app_.CurrentPlayerName().empty()) {
        askingForName_ = true; // until the name entry ends the title
        Show(new EnterNameMenu(app_, *this));
        return;
    }
    EndTitle();
}

void MyTitleScreen::EndTitle() {
    // askingForName_ is not tested here: it stays true once the name entry is open, so a test
    // would block the way out after a name is given.
    if (finished_ || !loaded_) {
        return;
    }
    // Set before the handover, so a second call made during it returns at once.
    finished_ = true;
    zintra::GameApp& app = app_;
    app.TitleFinished();
    // Last, after the root board is in place and when no member is needed any more.
    RemoveFromParent(); // closes through the dialog registry
}

} // namespace glimmora
