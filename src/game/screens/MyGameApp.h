#pragma once

#include "app/GameApp.h"
#include "game/rules/Catalogue.h"
#include "game/rules/ProfileManager.h"
#include "game/rules/PuzzleRef.h"

#include <memory>
#include <optional>

namespace glimmora {

class Autoplay;

// Glimmora 7 itself: the product's name and size, the game's tables loaded on the loader thread
// (catalogue, grid rules, sets, profiles, puzzle texts, picture palette) and its screens.
class MyGameApp : public zintra::GameApp, public ProfileHost {
public:
    MyGameApp();
    ~MyGameApp() override;

    // Puts the root board under the screens; it opens the main menu.
    void TitleFinished() override;
    zintra::Menu* CreateScreenTransition(zintra::Menu* menu) override;
    // The current player has no bonus sets, or the first one is still locked.
    bool BonusLocked() const;
    // Menu buttons always translate their label, use the game's button fonts and are centred on
    // (x, y); text buttons are sized to their label, hanging from the middle of their top edge.
    zintra::ButtonWidget* MakeMenuButton(zintra::AnimationEnvironment& environment, float x, float y,
                                         const std::string& label) override;
    zintra::ButtonWidget* MakeTextButton(zintra::AnimationEnvironment& environment, float x, float y,
                                         const std::string& label, bool translate) override;
    Catalogue& GetCatalogue() { return catalogue_; }
    // Null until the loader has read the profiles.
    ProfileManager* Profiles() { return profiles_.get(); }

    // ProfileHost
    void SetPlayerName(const std::string& name) override { playerName_ = name; }
    std::string CurrentPlayerName() const override { return playerName_; }
    void OnPlayerNameChosen(const std::string& name) override { CheckDeveloperCode(name); }
    // Adds "developer_code_texts": the localized texts are read again.
    bool CheckDeveloperCode(const std::string& code) override;
    bool IsScreenSaver() const override { return isScreenSaver_; }

protected:
    // "-puzzle=MODE,SET,INDEX": once loading is done, that puzzle opens at once (numbers from 0).
    void HandleOption(const std::string& name, const std::string& value) override;
    std::vector<OptionHelp> GameOptionHelp() const override;
    bool SkipToTitle() const override { return requestedPuzzle_.has_value() || isScreenSaver_; }
    void OnLoaderFinished() override;
    // The profiles are saved as the game ends, unless the quit code ended it.
    void AfterRun() override;
    int ProductLoaderSteps() const override { return 6; }
    // After each update the autoplay, when asked for, looks at the screen and answers it.
    void UpdateTick() override;
    void RunLoaderTasks() override;
    zintra::Widget* CreateTitleScreen() override;

private:
    // The puzzle of "-puzzle", through the puzzle loading screen without its level intro, for a
    // player named "Player" when there is none yet. A puzzle outside the catalogue ends the run.
    void OpenRequestedPuzzle();
    // The screen saver's attract mode: a puzzle of the whole catalogue, locked or not, chosen at
    // random and played by the autoplay, for a player of the saver's own that is never saved.
    void OpenAttractPuzzle();

    Catalogue catalogue_;
    std::optional<PuzzleRef> requestedPuzzle_;
    // "-autoplay[=N]": the puzzles to play (0 for all), or none when the player plays.
    std::optional<int> autoplayLimit_;
    std::unique_ptr<Autoplay> autoplay_;
    bool attractStarted_ = false;
    std::unique_ptr<ProfileManager> profiles_;
    std::string playerName_;
};

} // namespace glimmora
