/*
 * Ties the game to the application base: the loader tasks fill the catalogue and create the
 * profiles, after which play is reached in one of three ways. The title leads to the main menu, a
 * puzzle named on the command line opens directly, and the screen saver opens random ones. The
 * last two attach a MyBoard without its main menu and show a PuzzleLoadingMenu. Command line
 * options are only stored when read; OnLoaderFinished() and UpdateTick() act on them later. Two
 * helpers build the buttons that the screens share.
 */
#include "game/screens/MyGameApp.h"

#include "controls/ButtonWidget.h"
#include "data/Constants.h"
#include "expr/ExpressionHost.h"
#include "script/AnimationEnvironment.h"
#include "text/FontRegistry.h"

#include "game/autoplay/Autoplay.h"
#include "game/rules/CatalogueTables.h"
#include "game/rules/GameKey.h"
#include "game/rules/MyLocalization.h"
#include "game/rules/PlayerState.h"
#include "game/screens/LoadingScreens.h"
#include "game/screens/MyBoard.h"
#include "game/screens/MyTitleScreen.h"
#include "game/screens/ScreenTransition.h"
#include "gfx/ImageSurface.h"
#include "menus/MenuEnvironment.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <cstdlib>

namespace glimmora {

MyGameApp::MyGameApp() : GameApp("Glimmora 7", "v1.0", 1024, 768) {}

MyGameApp::~MyGameApp() {
    // The screens save the profiles when they go: they go while the profiles still exist.
    DestroyWidgets();
}

void MyGameApp::AfterRun() {
    GameApp::AfterRun();
    // profiles_ is still null when the run ends before the loader has created it. Quitting by
    // developer code skips this save.
    if (profiles_ && !QuitByDeveloperCode()) {
        profiles_->SaveProfiles();
    }
}

void MyGameApp::UpdateTick() {
    GameApp::UpdateTick();
    // Created on the first tick that wants it and kept from then on. The option counts as given
    // even when its limit is 0, which is what -autoplay without a number stores.
    if ((autoplayLimit_ || IsScreenSaver()) && !autoplay_) {
        AutoplayOptions options;
        options.puzzleLimit = autoplayLimit_.value_or(0);
        options.attract = IsScreenSaver();
        // Driver runs repeat exactly from their seed; a watched run plays differently each time.
        options.seed = IsDriverMode() ? driverSeed_ : static_cast<uint32_t>(GetClock().NowMs());
        // A driver run shown in a window is there to be watched.
        options.pace = IsDriverMode() && !driverWindow_ ? InputHand::Pace::Quick : InputHand::Pace::Human;
        autoplay_ = std::make_unique<Autoplay>(*this, catalogue_, options);
    }
    if (autoplay_) {
        // Runs after the base's tick, so it works with the screens as this tick has left them. Its
        // wish for a puzzle is answered with another random one.
        autoplay_->AfterUpdate();
        if (autoplay_->TakePuzzleWish()) {
            OpenAttractPuzzle();
        }
    }
}

void MyGameApp::RunLoaderTasks() {
    // Each reader below lives only for its own block; what it reads stays in catalogue_.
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
    // Comes after the tables above because the profile manager is given the catalogue they fill.
    profiles_ = std::make_unique<ProfileManager>(catalogue_, appDataFolder_, this, this);
    LoaderProgressStep();
    { MyLocalization texts(catalogue_, this); }
    LoaderProgressStep();
    ReadPicturePalette(catalogue_, assets_->GetImage("ArtTiles"));
    LoaderProgressStep();
}

bool MyGameApp::CheckDeveloperCode(const std::string& code) {
    if (GameApp::CheckDeveloperCode(code)) {
        return true;
    }
    const char* kTexts = "developer_code_texts";
    // The code is compared only if the constant is defined, and an empty entry never matches. A
    // match builds MyLocalization again, just as the loader does.
    if (!code.empty() && zintra::Constants::IsDefined(kTexts) &&
        code == zintra::Constants::Lookup(kTexts).ToString()) {
        MyLocalization texts(catalogue_, this);
        return true;
    }
    return false;
}

std::vector<zintra::ZintraAppBase::OptionHelp> MyGameApp::GameOptionHelp() const {
    return {{"-puzzle=MODE,SET,INDEX", "open that puzzle once loading is done (numbers from 0;\n"
                                       "MODE 0 story, 1 bonus), locked or not"},
            {"-autoplay[=N]", "the game plays itself through the mouse and the keyboard, from the\n"
                              "title to the credits (N: stop after N solved puzzles); one line per\n"
                              "puzzle and a summary on standard output, exit code 1 when a screen\n"
                              "keeps it waiting; quick in headless driver mode, at a watchable pace\n"
                              "otherwise (and with -window)"}};
}

void MyGameApp::HandleOption(const std::string& name, const std::string& value) {
    if (name == "-autoplay") {
        char* end = nullptr;
        long limit = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
        // strtol leaves end at the first character it could not use: "12" ends at the terminator
        // and passes, while "12x" stops at the x and is refused, as is "-3". For an empty value
        // end stays null, so the test for empty has to come before end is read.
        if (!value.empty() && (*end != '\0' || limit < 0)) {
            std::fprintf(stderr, "-autoplay: expected a number of puzzles, got '%s'\n", value.c_str());
            SetExitCode(2);
            Shutdown();
            return;
        }
        autoplayLimit_ = static_cast<int>(limit);
        return;
    }
    if (name != "-puzzle") {
        GameApp::HandleOption(name, value);
        return;
    }
    PuzzleRef puzzle;
    puzzle.gameKey = "glimmora7";
    char end = 0;
    // The extra %c catches anything after the third number: "0,1,2" converts three fields and
    // passes, "0,1,2x" converts four and "0,1" two, and both are refused. Whether such a puzzle
    // exists is checked in OpenRequestedPuzzle(), once the catalogue is filled.
    if (std::sscanf(value.c_str(), "%d,%d,%d%c", &puzzle.mode, &puzzle.set, &puzzle.puzzle, &end) != 3) {
        std::fprintf(stderr, "-puzzle: expected MODE,SET,INDEX (numbers from 0), got '%s'\n", value.c_str());
        SetExitCode(2);
        Shutdown();
        return;
    }
    requestedPuzzle_ = puzzle;
    showLogos_ = false;
}

void MyGameApp::OnLoaderFinished() {
    GameApp::OnLoaderFinished();
    // A requested puzzle takes precedence over the screen saver's choice. With neither, nothing
    // opens here and the main menu comes from TitleFinished().
    if (requestedPuzzle_) {
        OpenRequestedPuzzle();
    } else if (IsScreenSaver()) {
        OpenAttractPuzzle();
    }
}

void MyGameApp::OpenAttractPuzzle() {
    // The puzzles of all modes and sets go into one list, so the draw is by puzzle and not by set:
    // with sets of 2 and 8 puzzles, each of the ten has about the same chance. Locks are not
    // looked at.
    std::vector<PuzzleRef> puzzles;
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int set = 0; set < catalogue_.SetCount(kGameKey, mode); ++set) {
            for (int index = 0; index < catalogue_.PuzzleCount(kGameKey, mode, set); ++index) {
                puzzles.push_back({kGameKey, mode, set, index});
            }
        }
    }
    if (puzzles.empty() || !profiles_) {
        return;
    }
    // UpdateTick() comes back here for each further puzzle, but the profile and the board may be
    // made only once.
    if (!attractStarted_) {
        attractStarted_ = true;
        // A player of the saver's own: the profiles are never saved while the saver runs, and its
        // one-time notices are already seen so that nothing stops the play.
        profiles_->CreateProfile("Screen Saver");
        if (PlayerState* state = PlayerState::Current()) {
            state->seenHint = true;
            state->madeMistake = true;
            state->seenTutorial = true;
        }
        Widgets().AttachChild(new MyBoard(*this, false));
    }
    const PuzzleRef& puzzle = puzzles[Random()() % puzzles.size()];
    // Stored before the loading screen opens, because its Selector() reads the platform tag on
    // being attached.
    if (PlayerState* state = PlayerState::Current()) {
        state->platformTag = "ipad";
        state->currentMode = puzzle.mode;
        state->currentCountry = puzzle.set;
        state->currentPuzzle = puzzle.puzzle;
    }
    zintra::MenuEnvironment& menus = Menus();
    menus.CloseAllMenusBegin();
    // Passing false leaves out the level intro, so loading leads straight to the play screen.
    zintra::Menu::Show(new PuzzleLoadingMenu(*this, puzzle, false));
    menus.CloseAllMenusEnd();
}

void MyGameApp::OpenRequestedPuzzle() {
    const PuzzleRef& puzzle = *requestedPuzzle_;
    // The order matters: the mode is checked before it is used to count sets, and the set before
    // it is used to count puzzles, as && stops at the first failure.
    bool inCatalogue = puzzle.mode >= 0 && puzzle.mode < kModeCount && puzzle.set >= 0 &&
                       puzzle.set < catalogue_.PuzzleSetCount(puzzle.gameKey, puzzle.mode) &&
                       puzzle.puzzle >= 0 &&
                       puzzle.puzzle < catalogue_.PuzzleCount(puzzle.gameKey, puzzle.mode, puzzle.set);
    if (!inCatalogue) {
        std::fprintf(stderr, "-puzzle: the catalogue has no puzzle %d,%d,%d\n", puzzle.mode, puzzle.set,
                     puzzle.puzzle);
        SetExitCode(2);
        Shutdown();
        return;
    }
    // An existing player is kept, and the puzzle is then played on that profile; a new one is made
    // only when there is none.
    if (!PlayerState::Current() && profiles_) {
        profiles_->CreateProfile("Player");
    }
    if (PlayerState* state = PlayerState::Current()) {
        state->platformTag = "ipad";
        state->currentMode = puzzle.mode;
        state->currentCountry = puzzle.set;
        state->currentPuzzle = puzzle.puzzle;
    }
    Widgets().AttachChild(new MyBoard(*this, false));
    zintra::Menu::Show(new PuzzleLoadingMenu(*this, puzzle, false));
}

zintra::Widget* MyGameApp::CreateTitleScreen() {
    return new MyTitleScreen(*this);
}

void MyGameApp::TitleFinished() {
    // PuzzleLoadingMenu selects its art by this tag, so it is set before the main menu can lead to
    // a puzzle.
    if (PlayerState* state = PlayerState::Current()) {
        state->platformTag = "ipad";
    }
    Widgets().AttachChild(new MyBoard(*this, true));
}

zintra::Menu* MyGameApp::CreateScreenTransition(zintra::Menu* menu) {
    return new ScreenTransition(Menus(), menu);
}

bool MyGameApp::BonusLocked() const {
    const PlayerState* state = PlayerState::Current();
    if (!state) {
        return true;
    }
    // Index 1 holds the bonus sets, and the first of them decides for the whole mode. No player,
    // no bonus entries or an unlock value of 0 all count as locked.
    const std::vector<SetProgress>& bonus = state->progress[1];
    return bonus.empty() || bonus[0].unlock == 0;
}

zintra::ButtonWidget* MyGameApp::MakeMenuButton(zintra::AnimationEnvironment& environment, float x, float y,
                                                const std::string& label) {
    auto* button = new zintra::ButtonWidget(environment, x, y, "menubutton", label, true);
    zintra::FontRegistry& fonts = zintra::FontRegistry::Global();
    button->SetFont(fonts.Find("button"), zintra::ButtonWidget::kNormal);
    button->SetFont(fonts.Find("button_over"), zintra::ButtonWidget::kHovered);
    button->SetFont(fonts.Find("button_down"), zintra::ButtonWidget::kPressed);
    button->SetFont(fonts.Find("button_disabled"), zintra::ButtonWidget::kDisabled);
    // Drops the sideways shift of the pressed label and keeps the vertical one.
    button->SetPressedShift(0, button->PressedShiftY());
    button->SetLabelOffset(button->LabelOffsetX(), environment.Host().Constant("button-text-offset").ToInt());
    // The caller's x and y mean the centre: a picture cell of 101 by 40 at (200, 100) puts the
    // corner at (150, 80), since 101 / 2 is cut to 50. Without a picture the button stays at x and
    // y.
    if (zintra::Image* image = button->GetImage()) {
        button->Move(x - static_cast<float>(image->CellWidth() / 2),
                     y - static_cast<float>(image->CellHeight() / 2));
    }
    button->SetCheckPixels(true);
    return button;
}

zintra::ButtonWidget* MyGameApp::MakeTextButton(zintra::AnimationEnvironment& environment, float x, float y,
                                                const std::string& label, bool translate) {
    // Built as a menu button (the label always translated), then made to fit its text. The menu
    // button's picture would be squeezed into the text's box: a text button shows only its label
    // (in the button fonts) and the screen's script draws what lies behind it.
    zintra::ButtonWidget* button = MakeMenuButton(environment, x, y, label);
    // MakeMenuButton() has already moved the button by half its picture's size; SetRect() below
    // places it afresh from the original x and y.
    button->SetImage(nullptr);
    button->SetLabelOffset(button->LabelOffsetX(), 0);
    button->SetCheckPixels(false);
    button->SetWrapWidth(-1);
    zintra::Font* font = button->CurrentFont();
    // Measured only after wrapping is turned off, so that the width is that of the label on one
    // line.
    int width = button->LabelWidth();
    int height = font ? static_cast<int>(font->Height()) : 0;
    // Here x is the centre but y is the top edge: a label 81 wide at x 200 starts at 160. Without
    // a font the height is 0.
    button->SetRect(x - static_cast<float>(width / 2), y, width, height);
    return button;
}

} // namespace glimmora
