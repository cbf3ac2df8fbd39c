#pragma once

#include "menus/TitleScreen.h"

namespace glimmora {

class MyGameApp;

// The title screen, which is also the loading screen: the background, the logo and a loading
// bar that follows the loader; once loading is done a play button takes the bar's place (without
// a button, a click or a key starts). Playing ends the title and the game's root screen takes over.
class MyTitleScreen : public zintra::TitleScreen {
public:
    explicit MyTitleScreen(MyGameApp& app);

    const char* ClassName() const override { return "MyTitleScreen"; }
    std::string Text() const override;
    void LoadingComplete() override;
    void Tick() override;
    void Paint(zintra::Graphics& graphics) override;
    void OnButtonPressed(int x, int y, int button, int clicks) override;
    void OnKeyPressed(int key) override;
    void ButtonReleased(int id) override;
    // The game starts: the root board takes over and the title closes (once loading is done).
    void EndTitle();

private:
    // The art is missing: plain shapes and text instead.
    void PaintWithoutArt(zintra::Graphics& graphics);
    // Play: a player who has no name yet gives one first.
    void StartPlaying();

    MyGameApp& app_;
    zintra::Image* logo_;
    zintra::Image* barBase_;
    zintra::Image* barTop_;
    zintra::Widget* playButton_ = nullptr;
    int shownPercent_ = -1;
    bool loaded_ = false;
    bool finished_ = false;
    bool askingForName_ = false;
};

} // namespace glimmora
