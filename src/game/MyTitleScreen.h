#pragma once

#include "widgets/Widget.h"

namespace zintra {
class GameApp;
}

namespace glimmora {

// The title screen, which is also the loading screen: it follows the loader's progress and,
// once loading is done, a click or a key ends it and the game's root screen takes over.
class MyTitleScreen : public zintra::Widget {
public:
    explicit MyTitleScreen(zintra::GameApp& app);

    const char* ClassName() const override { return "MyTitleScreen"; }
    std::string Text() const override;
    void Tick() override;
    void OnButtonPressed(int x, int y, int button, int clicks) override;
    void OnKeyPressed(int key) override;
    void OnAddedAsDialog() override;
    void Paint(zintra::Graphics& graphics) override;

private:
    void Finish();

    zintra::GameApp& app_;
    int shownPercent_ = -1;
    bool shownDone_ = false;
    bool finished_ = false;
};

} // namespace glimmora
