#pragma once

#include "app/ZintraAppBase.h"

#include <cstdio>

namespace zintra {

// What every game on the framework shares: the company folder, the splash flow from the logo
// screens to the title (which doubles as the loading screen), the loader's table list and the
// log. The game's own application class derives from it.
class GameApp : public ZintraAppBase {
public:
    GameApp(const std::string& productName, const std::string& version, int width, int height);
    ~GameApp() override;

    void Initialize() override;

    // One step of the splash flow: logo -> "splash" -> "splash2" -> title screen.
    void SplashStep();
    // The title screen ended: the game's root screen takes over.
    virtual void TitleFinished() {}
    bool LoaderDone() const { return loaderDone_; }

    // Writes one line to the log when logging is on.
    void Log(const std::string& text);

protected:
    // How many progress steps the game's own loader tasks take.
    virtual int ProductLoaderSteps() const { return 0; }
    virtual Widget* CreateTitleScreen();
    virtual bool SkipToTitle() const { return false; }
    void RunLoaderTasks() override;
    void OnLoaderFinished() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OpenLog();

    bool loggingOn_ = false;
    bool showLogos_ = true;
    int splashCounter_ = 0;
    bool loaderDone_ = false;
    std::FILE* logFile_ = nullptr;
};

} // namespace zintra
