#pragma once

#include "app/GameApp.h"
#include "game/rules/Catalogue.h"
#include "game/rules/ProfileManager.h"

#include <memory>

namespace glimmora {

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
    void OnPlayerNameChosen(const std::string& name) override { CheckDeveloperCode(name); }
    // Adds "developer_code_texts": the localized texts are read again.
    bool CheckDeveloperCode(const std::string& code) override;
    bool IsScreenSaver() const override { return isScreenSaver_; }

protected:
    int ProductLoaderSteps() const override { return 6; }
    void RunLoaderTasks() override;
    zintra::Widget* CreateTitleScreen() override;

private:
    Catalogue catalogue_;
    std::unique_ptr<ProfileManager> profiles_;
    std::string playerName_;
};

} // namespace glimmora
