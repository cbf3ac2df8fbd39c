/*
 * Supplies what this game adds to the general application: its title and window size, its loading
 * steps and its screens. Loading runs the table readers over the shared catalogue_, and when the
 * title screen ends it calls TitleFinished, which puts the board in place.
 */
#include "game/MyGameApp.h"

#include "game/CatalogueTables.h"
#include "game/MyBoard.h"
#include "game/MyLocalization.h"
#include "game/MyTitleScreen.h"
#include "game/PlayerState.h"
#include "game/ScreenTransition.h"
#include "gfx/ImageSurface.h"
#include "widgets/WidgetManager.h"

namespace glimmora {

MyGameApp::MyGameApp() : GameApp("Glimmora 7", "v1.0", 1024, 768) {}

MyGameApp::~MyGameApp() = default;

// The six LoaderProgressStep calls here match the 6 that ProductLoaderSteps returns, so a step
// added here needs that number raised too. The objects in braces live only for their own step,
// while profiles_ stays.
void MyGameApp::RunLoaderTasks() {
    GameApp::RunLoaderTasks();
    { PuzzleStats puzzles(catalogue_, this); }
    LoaderProgressStep();
    { GameStats rules(catalogue_, this); }
    LoaderProgressStep();
    {
        SetStats sets(catalogue_, this,
                      [this](const std::string& name) { return assets_->GetTrackId(name); });
    }
    LoaderProgressStep();
    profiles_ = std::make_unique<ProfileManager>(catalogue_, appDataFolder_, this, this);
    LoaderProgressStep();
    { MyLocalization texts(catalogue_, this); }
    LoaderProgressStep();
    ReadPicturePalette(catalogue_, assets_->GetImage("ArtTiles"));
    LoaderProgressStep();
}

zintra::Widget* MyGameApp::CreateTitleScreen() {
    return new MyTitleScreen(*this);
}

void MyGameApp::TitleFinished() {
    if (PlayerState* state = PlayerState::Current()) {
        state->platformTag = "ipad";
    }
    Widgets().AttachChild(new MyBoard(*this));
}

zintra::Menu* MyGameApp::CreateScreenTransition(zintra::Menu* menu) {
    return new ScreenTransition(Menus(), menu);
}

// Counts as locked without a current player, without bonus sets, or while the first bonus set has
// unlock 0; later sets are not looked at.
bool MyGameApp::BonusLocked() const {
    const PlayerState* state = PlayerState::Current();
    if (!state) {
        return true;
    }
    const std::vector<SetProgress>& bonus = state->progress[1];
    return bonus.empty() || bonus[0].unlock == 0;
}

} // namespace glimmora
