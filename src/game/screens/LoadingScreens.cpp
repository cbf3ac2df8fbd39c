/*
 * Runs the two screens that load art on a background thread while a script plays. Attaching the
 * screen starts the thread with the subclass's Selector(); Update() then waits for both loaded_
 * and introFinished_, joins the thread and calls the subclass's Proceed(), which shows the next
 * menu and removes this one. The thread works on members of the screen, so it has to be joined
 * before they go, which both detaching and the destructor see to. Selectors and music are looked
 * up through the current player and the catalogue.
 */
#include "game/screens/LoadingScreens.h"

#include "animation/DynamicWidget.h"
#include "expr/ExpressionHost.h"
#include "game/rules/PlayerState.h"
#include "game/screens/LevelScreens.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/PlayPuzzleMenu.h"
#include "game/screens/ScreenTransition.h"
#include "game/screens/SelectionScreens.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"

#include <chrono>
#include <utility>

namespace glimmora {

// ---- What both loading screens do ----

LoadingMenu::LoadingMenu(MyGameApp& app, std::string group)
    : Menu(app.Menus(), nullptr, false, false), app_(app), group_(std::move(group)) {
    FreezeScreen(false);
    // The picture of the screen before becomes the script object "screenshot", which covers the
    // change until FinishIntro() takes it away. Without a picture nothing is attached.
    if (std::unique_ptr<zintra::ImageSurface> shot = TakeFrozenScreen()) {
        auto* screenshot = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
        screenshot->AdoptImage(std::move(shot));
        AttachAsObject("screenshot", screenshot);
    }
    // Played here rather than by the base, so that an empty script reaches this screen's hook.
    Play("set_loading_menu");
}

LoadingMenu::~LoadingMenu() {
    // Destroying a std::thread that is still joinable ends the program, so the join comes before
    // the members go. After a detach there is nothing left to join.
    WaitForLoader();
}

void LoadingMenu::AttachedToManager(zintra::WidgetManager* manager) {
    Menu::AttachedToManager(manager);
    // Attaching again must not start a second load: loader_ is joinable until it is joined, and
    // loaded_ stays set afterwards.
    if (loader_.joinable() || loaded_) {
        return;
    }
    zintra::AssetRegistry* assets = app_.Assets();
    // With no registry there is nothing to load, so only the script is waited for.
    if (!assets) {
        loaded_ = true;
        return;
    }
    // Asked here on the main thread because it reads the current player; the loader gets its own
    // copy. assets_ is filled before the thread starts and is the loader's to use until the join.
    std::string selector = Selector();
    assets->CollectGroupAssets(selector, assets_);
    loaded_ = false;
    loader_ = std::thread([this, assets, selector] {
        assets->LoadGroup(selector, assets_, &abort_, group_);
        // Set last, so whoever sees it true knows that LoadGroup() has returned. It is set after
        // an aborted load too.
        loaded_ = true;
    });
    if (app_.IsDriverMode()) {
        WaitForLoader();
    }
}

void LoadingMenu::DetachedFromManager(zintra::WidgetManager* manager) {
    // The loader works on this screen's lists; it finishes its current asset and stops.
    abort_ = !loaded_;
    WaitForLoader();
    Menu::DetachedFromManager(manager);
}

void LoadingMenu::WaitForLoader() {
    if (loader_.joinable()) {
        // The loader may need the device lock, which the main thread holds between frames.
        if (zintra::RenderDevice* device = Environment().Device()) {
            device->ReleaseContext();
        }
        loader_.join();
    }
}

void LoadingMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "intro_finished") {
        FinishIntro();
        return;
    }
    Menu::DoAction(action, parameter, object);
}

void LoadingMenu::FinishedHook() {
    // A script that ends without saying so has finished its intro too.
    FinishIntro();
}

void LoadingMenu::FinishIntro() {
    // A script can raise "intro_finished" and then also reach its end, so a second call must do
    // nothing.
    if (introFinished_) {
        return;
    }
    introFinished_ = true;
    if (zintra::DynamicWidget* screenshot = zintra::AsDynamicWidget(Variables()["screenshot"])) {
        screenshot->RemoveFromParent();
    }
}

void LoadingMenu::Update(float dt) {
    Menu::Update(dt);
    // The loader only sets a flag, and the menus are changed here on the main thread. proceeded_
    // keeps a later update from opening the next screen twice.
    if (!proceeded_ && loaded_ && introFinished_) {
        proceeded_ = true;
        WaitForLoader();
        Proceed();
    }
}

void LoadingMenu::PlaySetMusic(int mode, int set, int musicIndex) {
    PlayerState* player = PlayerState::Current();
    Catalogue& catalogue = app_.GetCatalogue();
    std::string gameKey = player ? player->gameKey : std::string("glimmora7");
    std::string music;
    // A set outside the catalogue, or one without tunes, leaves the name empty, and the script is
    // played all the same.
    if (set >= 0 && set < catalogue.SetCount(gameKey, mode)) {
        const std::vector<std::string>& names = catalogue.Set(gameKey, mode, set).musicNames;
        if (!names.empty()) {
            // The index wraps around the list: index 1 takes the second of two names, but with a
            // single name 1 % 1 gives 0 and that one plays.
            music = names[static_cast<size_t>(musicIndex) % names.size()];
        }
    }
    Variables()["c_music"] = zintra::Value::String(music);
    Play("playmusictutorial");
}

// ---- The set loading screen ----

SetLoadingMenu::SetLoadingMenu(MyGameApp& app) : LoadingMenu(app, "SetAssets") {
    SetName("set_loading_menu");
}

std::string SetLoadingMenu::Selector() const {
    PlayerState* player = PlayerState::Current();
    if (!player) {
        return {};
    }
    Catalogue& catalogue = app_.GetCatalogue();
    if (player->currentCountry >= catalogue.SetCount(player->gameKey, player->currentMode)) {
        return {};
    }
    const SetEntry& set = catalogue.Set(player->gameKey, player->currentMode, player->currentCountry);
    // The background name selects the art where the set has one; otherwise the set's own name
    // does.
    return set.background.empty() ? set.name : set.background;
}

void SetLoadingMenu::Proceed() {
    PlayerState* player = PlayerState::Current();
    if (!player) {
        return;
    }
    PlaySetMusic(player->currentMode, player->currentCountry, player->musicIndex);
    Show(new PuzzleSelectMenu(app_, player->gameKey, player->currentMode, player->currentCountry, -1, false));
    RemoveFromParent();
}

// ---- The puzzle loading screen ----

PuzzleLoadingMenu::PuzzleLoadingMenu(MyGameApp& app, const PuzzleRef& puzzle, bool showIntro)
    : LoadingMenu(app, "PlayAssets"), puzzle_(puzzle), showIntro_(showIntro) {
    SetName("puzzle_loading_menu");
    SetUseTransition(true);
    // The player's game key and mode follow the puzzle being opened; the current country and
    // puzzle are left for the caller to set.
    if (PlayerState* player = PlayerState::Current()) {
        player->gameKey = puzzle.gameKey;
        player->currentMode = puzzle.mode;
    }
}

zintra::Menu* PuzzleLoadingMenu::CreateScreenTransition() {
    return new ScreenTransition(app_.Menus(), this, "map_to_select_transition");
}

std::string PuzzleLoadingMenu::Selector() const {
    // The player's platform tag selects the art, so it must be set before this screen is attached.
    PlayerState* player = PlayerState::Current();
    return player ? player->platformTag : std::string();
}

void PuzzleLoadingMenu::Proceed() {
    PlayerState* player = PlayerState::Current();
    zintra::ExpressionHost& host = Environment().Host();
    int introSet = host.Constant("max_intro_set").ToInt();
    int introPuzzle = host.Constant("max_intro_puzzle").ToInt();
    // The intro is for story puzzles that come before the pair of constants, compared by set
    // first. With limits of set 0 and puzzle 3, puzzle 2 of set 0 gets an intro, while puzzle 3 of
    // set 0 and puzzle 0 of set 1 start at once.
    bool playAtOnce = puzzle_.mode != kStoryMode || puzzle_.set > introSet ||
                      (puzzle_.set == introSet && puzzle_.puzzle >= introPuzzle) ||
                      (player && player->disableTips) || !showIntro_;
    if (playAtOnce) {
        int musicIndex = 0;
        if (player) {
            // Flips between 0 and 1, so successive puzzles alternate between two tunes. The stored
            // index moves on even when the introduction set ignores it below.
            player->musicIndex = (player->musicIndex + 1) % 2;
            // The introduction set always plays its first tune.
            musicIndex = puzzle_.mode == kStoryMode && puzzle_.set == 0 ? 0 : player->musicIndex;
        }
        PlaySetMusic(puzzle_.mode, puzzle_.set, musicIndex);
        Show(new PlayPuzzleMenu(app_, puzzle_));
    } else {
        Show(new LevelIntroMenu(app_, puzzle_));
    }
    RemoveFromParent();
}

} // namespace glimmora
