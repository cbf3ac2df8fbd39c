#pragma once

#include "app/AppExpressionHost.h"
#include "app/AppMenuEnvironment.h"
#include "app/ZintraAppBase.h"
#include "assets/AssetManager.h"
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
    // The name of the player whose profile is in use; empty while there is none.
    virtual std::string CurrentPlayerName() const { return {}; }
    bool LoaderDone() const { return loaderDone_; }

    // Writes one line to the log when logging is on.
    void Log(const std::string& text);
    ExpressionHost& Expressions() { return *expressionHost_; }
    SoundPlayer* Player() { return soundPlayer_.get(); }
    // Images, sounds and tracks by name; null before Initialize.
    AssetRegistry* Assets() { return assets_.get(); }
    // A registered image by name; null when there is none (or before Initialize).
    ImageSurface* FindImage(const std::string& name) { return assets_ ? assets_->GetImage(name) : nullptr; }
    // What scripts and menus reach the program through; valid after Initialize.
    AppMenuEnvironment& Menus() { return *menus_; }

    bool IsScreenSaverPreview() const { return IsScreenSaver() && ScreenSaverParent() != 0; }
    // The last eight characters typed on a menu, or a chosen player's name. The code words are
    // constants ("developer_code_quit" ends the run, "developer_code_constants" reads
    // constants.xml again); without them no code works. True when the text was a code.
    virtual bool CheckDeveloperCode(const std::string& code);
    // The quit code ended the run: the game leaves what it would save at exit unsaved.
    bool QuitByDeveloperCode() const { return quitByDeveloperCode_; }
    // The transition that opens a menu over a copy of the screen; none by default.
    virtual Menu* CreateScreenTransition(Menu* menu) { return nullptr; }
    // The standard menu button (template "menubutton", the label translated) at (x, y), made over
    // the scripts' environment.
    virtual Widget* CreateMenuButton(float x, float y, const std::string& label);
    // A scripted button of the template's image and event scripts.
    virtual Widget* CreateButton(float x, float y, const std::string& templateName, const std::string& label,
                                 bool translate);

    // A button that is only its label (template "text") at (x, y); translate looks the label up as
    // a text key.
    virtual Widget* CreateTextButton(float x, float y, const std::string& label, bool translate);
    // The two factories over a given environment, which gives the button its event scripts, image,
    // sounds and texts. The caller adds the button to its parent, which becomes its listener.
    virtual ButtonWidget* MakeMenuButton(AnimationEnvironment& environment, float x, float y,
                                         const std::string& label);
    virtual ButtonWidget* MakeTextButton(AnimationEnvironment& environment, float x, float y,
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
    void ReleaseDecodablePictures() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OpenLog();

    bool loggingOn_ = false;
    bool showLogos_ = true;
    int splashCounter_ = 0;
    bool loaderDone_ = false;
    bool quitByDeveloperCode_ = false;
    std::FILE* logFile_ = nullptr;
    std::unique_ptr<AppExpressionHost> expressionHost_;
    std::unique_ptr<SoundPlayer> soundPlayer_;
    std::unique_ptr<AssetRegistry> assets_;
    std::unique_ptr<AppMenuEnvironment> menus_;
    FontContext fontContext_;
};

} // namespace zintra
