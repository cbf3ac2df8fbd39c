#pragma once

#include "assets/AssetManager.h"
#include "game/rules/PuzzleRef.h"
#include "menus/Menu.h"

#include <atomic>
#include <string>
#include <thread>

namespace glimmora {

class MyGameApp;

// A screen that loads an asset group on a background thread while its script ("set_loading_menu")
// plays, and goes on once both are done: the thread has finished and the script has raised
// "intro_finished". In driver mode the thread is waited for at once, so runs repeat exactly.
class LoadingMenu : public zintra::Menu {
public:
    ~LoadingMenu() override;

    void AttachedToManager(zintra::WidgetManager* manager) override;
    void DetachedFromManager(zintra::WidgetManager* manager) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void FinishedHook() override;
    void EmptyScriptHook() override { FinishIntro(); }
    void Update(float dt) override;

    bool IsLoaded() const { return loaded_; }
    bool IsIntroFinished() const { return introFinished_; }

protected:
    // `group` names the asset group; the assets whose names contain the selector go with it.
    LoadingMenu(MyGameApp& app, std::string group);

    // The selector, asked when the screen opens.
    virtual std::string Selector() const = 0;
    // Both flags are set: open the next screen.
    virtual void Proceed() = 0;
    // Plays the current set's music at the player's music index ("c_music", "playmusictutorial").
    void PlaySetMusic(int mode, int set, int musicIndex);

    MyGameApp& app_;

private:
    void WaitForLoader();
    // Drops the picture of the screen before; from then on the screen's own backdrop shows.
    void FinishIntro();

    std::string group_;
    zintra::AssetSets assets_;
    std::thread loader_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> abort_{false};
    bool introFinished_ = false;
    bool proceeded_ = false;
};

// Loads the current set's art ("SetAssets"), then opens its puzzle selection.
class SetLoadingMenu : public LoadingMenu {
public:
    explicit SetLoadingMenu(MyGameApp& app);

    const char* ClassName() const override { return "SetLoadingMenu"; }

protected:
    std::string Selector() const override;
    void Proceed() override;
};

// Loads the play art ("PlayAssets"), then opens the play screen, or first the level intro for the
// first puzzles of the introduction set.
class PuzzleLoadingMenu : public LoadingMenu {
public:
    PuzzleLoadingMenu(MyGameApp& app, const PuzzleRef& puzzle, bool showIntro);

    const char* ClassName() const override { return "PuzzleLoadingMenu"; }
    zintra::Menu* CreateScreenTransition() override;

protected:
    std::string Selector() const override;
    void Proceed() override;

private:
    PuzzleRef puzzle_;
    bool showIntro_;
};

} // namespace glimmora
