#pragma once

#include "animation/AssetManager.h"
#include "app/AppExpressionHost.h"
#include "app/ZintraAppBase.h"
#include "audio/SoundPlayer.h"
#include "text/FontContext.h"

#include <cstdio>
#include <memory>

namespace zintra {

class AnimationEnvironment;
class ButtonWidget;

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
    ExpressionHost& Expressions() { return *expressionHost_; }
    SoundPlayer* Player() { return soundPlayer_.get(); }
    // Images, sounds and tracks by name; null before Initialize.
    AssetRegistry* Assets() { return assets_.get(); }

    // The button factories of the screens: the standard menu button (template "menubutton") and a
    // button that is only its label (template "text"), at (x, y). The environment gives the button
    // its event scripts, image, sounds and texts; translate looks the label up as a text key. The
    // caller adds the button to its parent, which becomes its listener.
    virtual ButtonWidget* CreateMenuButton(AnimationEnvironment& environment, float x, float y,
                                           const std::string& label, bool translate);
    virtual ButtonWidget* CreateTextButton(AnimationEnvironment& environment, float x, float y,
                                           const std::string& label, bool translate);

protected:
    // How many progress steps the game's own loader tasks take.
    virtual int ProductLoaderSteps() const { return 0; }
    virtual Widget* CreateTitleScreen();
    virtual bool SkipToTitle() const { return false; }
    void RunLoaderTasks() override;
    void UpdateTick() override;
    void DumpImages(const std::string& folder) override;
    void OnLoaderFinished() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OpenLog();

    bool loggingOn_ = false;
    bool showLogos_ = true;
    int splashCounter_ = 0;
    bool loaderDone_ = false;
    std::FILE* logFile_ = nullptr;
    std::unique_ptr<AppExpressionHost> expressionHost_;
    std::unique_ptr<SoundPlayer> soundPlayer_;
    std::unique_ptr<AssetRegistry> assets_;
    FontContext fontContext_;
};

} // namespace zintra
