/*
 * Runs one puzzle from its opening script to a win or a loss. FinishedHook moves the screen from
 * Created through Intro to Playing as scripts end, and during the intro CommandHook lets the
 * script build and show the HUD and the grid. While Playing, Update counts the time and watches
 * the grid's rules; EndPuzzle then freezes the HUD into a picture and goes on to Revealing or
 * Failing, and both lead to Finished. state_ decides which script commands, tool changes and typed
 * keys count. The tools, the meters and the grid must be made in that order, because the grid is
 * handed what the others hold.
 */
#include "game/screens/PlayPuzzleMenu.h"

#include "assets/AssetManager.h"
#include "controls/ButtonWidget.h"
#include "controls/TextLabel.h"
#include "data/Constants.h"
#include "expr/ExpressionHost.h"
#include "game/play/MistakeMeter.h"
#include "game/play/PlayArtGrid.h"
#include "game/play/TutorialGrid.h"
#include "game/rules/PlayerState.h"
#include "game/screens/LevelScreens.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/ScreenText.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "menus/ConfirmMenu.h"
#include "menus/MenuEnvironment.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetFlags.h"

#include <cstdio>

namespace glimmora {

namespace {

// Right-button press codes of the widget tree.
constexpr int kRightButton = -1;
// A lost puzzle whose explosion throws no tile off still ends after this many updates.
constexpr int kLongestExplosion = 600;

std::string PlayDefinition(Catalogue& catalogue, const PuzzleRef& puzzle) {
    // A set number past the end of the catalogue gets the default script instead of a failed
    // lookup. A set named "garden" in game "glimmora7" would play "garden_play_glimmora7".
    if (puzzle.set < catalogue.SetCount(puzzle.gameKey, puzzle.mode)) {
        return catalogue.Set(puzzle.gameKey, puzzle.mode, puzzle.set).name + "_play_" + puzzle.gameKey;
    }
    return "default_play";
}

int IntArgument(zintra::AnimationWidget& screen, const zintra::AnimationCommand& command, const char* name) {
    return zintra::CommandArguments(screen, command).Int(name, 0);
}

} // namespace

PlayPuzzleMenu::PlayPuzzleMenu(MyGameApp& app, const PuzzleRef& puzzle)
    : Menu(app.Menus(), nullptr, false, false), app_(app), puzzle_(puzzle), player_(PlayerState::Current()) {
    SetName("play_puzzle_menu");
    // Empty without a player; the script and constant names built from it then end at their
    // underscore.
    platformTag_ = player_ ? player_->platformTag : std::string();
    introSet_ = puzzle.gameKey == "glimmora7" && puzzle.mode == kStoryMode && puzzle.set == 0;
    backdrop_ = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    AttachChild(backdrop_);
    int progress = player_ ? player_->CompletedPuzzles(puzzle.mode, puzzle.set) : 0;
    // Set before Play, so that the set's script can already use it.
    Variables()["progress"] = zintra::Value::Int(progress);
    // Played here rather than by the base, so that an empty script reaches this screen's hook.
    Play(PlayDefinition(app.GetCatalogue(), puzzle));
}

PlayPuzzleMenu::~PlayPuzzleMenu() {
    // Gives the pointer back if a tool's cursor is still showing; otherwise it would outlive the
    // puzzle. Saving here also covers a puzzle left before its end.
    ShowGridCursor(-1);
    SaveProfiles();
}

// ---- The script ----

void PlayPuzzleMenu::FinishedHook() {
    // Each script that runs to its end moves the state on one step; once the state is Playing or
    // later this does nothing. FinishInit swaps in "play_intro" while still in Intro, so it is the
    // end of that script that starts play.
    if (state_ == PlayScreenState::Created) {
        StartIntro();
    } else if (state_ == PlayScreenState::Intro) {
        if (!grid_) {
            // An intro script that never asked for the playing field: build it at the screen's
            // corner so that the puzzle can still be played.
            BuildPlayingField(0, 0, 0, 0);
            grid_->SetVisible(true);
            grid_->ShowClueNumbers();
        }
        // AddToHud hid these; until now the player has seen at most the stills made by "add-hud".
        for (zintra::Widget* widget : hud_) {
            widget->SetVisible(true);
        }
        state_ = PlayScreenState::Playing;
        if (grid_) {
            grid_->OnPlayStarted();
        }
    }
}

void PlayPuzzleMenu::StartIntro() {
    Catalogue& catalogue = app_.GetCatalogue();
    zintra::ExpressionHost& host = Environment().Host();
    noHints_ = introSet_ && puzzle_.puzzle < host.Constant("puzzles_without_hints").ToInt();
    // Needed before the script runs: the meters, the grid's place, the still's shift and the
    // reveal sound all depend on it.
    gridSize_ = catalogue.Puzzle(puzzle_).Size();
    zintra::VariableMap& variables = Variables();
    variables["c_device"] = zintra::Value::String(platformTag_);
    variables["c_width"] = zintra::Value::Int(host.ScreenWidth());
    variables["c_height"] = zintra::Value::Int(host.ScreenHeight());
    std::string setName;
    if (puzzle_.set < catalogue.SetCount(puzzle_.gameKey, puzzle_.mode)) {
        setName = Localize(catalogue.Set(puzzle_.gameKey, puzzle_.mode, puzzle_.set).name);
    }
    variables["c_setname"] = zintra::Value::String(setName);
    bool completed = false;
    // The player's lists can be shorter than the catalogue, so both the set and the puzzle number
    // are checked before the record is read.
    if (player_ && puzzle_.set < static_cast<int>(player_->progress[puzzle_.mode].size())) {
        const SetProgress& set = player_->progress[puzzle_.mode][puzzle_.set];
        completed =
            puzzle_.puzzle < static_cast<int>(set.puzzles.size()) && set.puzzles[puzzle_.puzzle].completed;
    }
    // The name stays hidden until the puzzle has been completed, as it would tell what the picture
    // is.
    variables["c_puzzlename"] =
        zintra::Value::String(completed ? Localize(catalogue.Puzzle(puzzle_).name) : std::string("???"));
    variables["c_time"] =
        zintra::Value::String(FormatText(Localize("puzzle_time"), time_ / 6000, time_ / 100 % 60));
    // Before Play, because CommandHook turns down commands in any state but Intro.
    state_ = PlayScreenState::Intro;
    Play("play_puzzle_menu_" + platformTag_);
}

int PlayPuzzleMenu::CommandHook(const zintra::AnimationCommand& command) {
    // Outside the intro the screen's own commands are not taken: 0 reports them as not handled, 2
    // below as done.
    if (state_ != PlayScreenState::Intro) {
        return 0;
    }
    const std::string& name = command.name;
    if (name == "finish-init") {
        FinishInit(command);
        return 2;
    }
    if (name == "add-grid" || name == "add-hud") {
        AddStill(command, name == "add-hud");
        return 2;
    }
    if (name == "wait-for-numbers") {
        // Holds the script in a wait of this screen's own. Update ends it once the grid exists and
        // is enabled.
        waitingForNumbers_ = true;
        SetWaitState(zintra::kWaitMusicTrack + 1);
        return 1;
    }
    if (!grid_) {
        // Grid commands that come before "finish-init" count as done without effect, so the script
        // goes on instead of meeting an unknown command.
        return name == "init-grid-holes" || name == "show-grid" || name == "enable-grid" ||
                       name == "show-numbers"
                   ? 2
                   : 0;
    }
    if (name == "init-grid-holes") {
        grid_->InitHoles();
    } else if (name == "show-grid") {
        grid_->SetVisible(true);
    } else if (name == "enable-grid") {
        grid_->SetDisabled(false);
    } else if (name == "show-numbers") {
        grid_->ShowClueNumbers();
    } else {
        return 0;
    }
    return 2;
}

void PlayPuzzleMenu::FinishInit(const zintra::AnimationCommand& command) {
    int x = IntArgument(*this, command, "x");
    int y = IntArgument(*this, command, "y");
    int mX = IntArgument(*this, command, "mX");
    int mY = IntArgument(*this, command, "mY");
    // The field is complete before "play_intro" starts, so that script's grid and HUD commands
    // find something to act on.
    BuildPlayingField(x, y, mX, mY);
    Variables()["c_device"] = zintra::Value::String(platformTag_);
    Play("play_intro");
}

void PlayPuzzleMenu::BuildPlayingField(int x, int y, int mX, int mY) {
    // The order matters: MakeGrid hands the meters to the grid and reads currentTool_ and the
    // number of tools, so it comes last.
    MakeTimeLabel(x, y);
    MakeMeters(x, y);
    MakeTools(mX, mY);
    MakeGrid();
}

void PlayPuzzleMenu::MakeTimeLabel(int x, int y) {
    // The script gives one corner, and constants for the platform place each part relative to it.
    timeLabel_ = new zintra::TextLabel(
        FormatText(Localize("puzzle_time"), 0, 0), static_cast<float>(x + PlatformConstant("timer_text_x_")),
        static_cast<float>(y + PlatformConstant("timer_text_y_")), "hud_text", 0, 0, 0, -1);
    AddToHud(timeLabel_);
}

void PlayPuzzleMenu::MakeMeters(int x, int y) {
    Catalogue& catalogue = app_.GetCatalogue();
    const GridSizeEntry& rules = catalogue.GridRules(gridSize_);
    zintra::AnimationEnvironment& environment = Environment();
    // The meters take their titles, fonts and title places from the data themselves.
    if (player_) {
        // The starting-hints value goes with the meter's construction in other versions of the game;
        // every puzzle here starts with one lit bulb.
        hintMeter_ = new HintMeter(environment, static_cast<float>(x + PlatformConstant("hint_meter_x_")),
                                   static_cast<float>(y + PlatformConstant("hint_meter_y_")), 240, 120, rules,
                                   *player_, this);
        AddToHud(hintMeter_);
    }
    mistakeMeter_ =
        new MistakeMeter(environment, static_cast<float>(x + PlatformConstant("mistake_meter_x_")),
                         static_cast<float>(y + PlatformConstant("mistake_meter_y_")), 240, 200, gridSize_,
                         rules.mistakes, platformTag_);
    AddToHud(mistakeMeter_);
}

void PlayPuzzleMenu::MakeTools(int mX, int mY) {
    zintra::ExpressionHost& host = Environment().Host();
    // The first puzzles of the intro set offer only the tile tool; MakeGrid sees the single entry
    // and switches the right button off in the rules.
    bool oneTool = introSet_ && puzzle_.puzzle < host.Constant("puzzles_without_shovel").ToInt();
    if (!oneTool) {
        AddTool("mark_tool_btn", "shovelcursor", "puzzle_right_click",
                mX + PlatformConstant("right_click_x_"), mY + PlatformConstant("right_click_y_"),
                mX + PlatformConstant("right_click_text_x_"), mY + PlatformConstant("right_click_text_y_"));
    }
    AddTool("tile_tool_btn", "brushcursor", "puzzle_left_click", mX + PlatformConstant("left_click_x_"),
            mY + PlatformConstant("left_click_y_"), mX + PlatformConstant("left_click_text_x_"),
            mY + PlatformConstant("left_click_text_y_"));
    // Tool 1 was made first; tool 0 (the tile tool) leads the list.
    if (tools_.size() == 2) {
        // The position in tools_ is the tool's number for SelectTool, ShowGridCursor and the
        // grid's mark setting, so tile must be 0 and mark 1.
        std::swap(tools_[0], tools_[1]);
    }
    // The grid does not exist yet, so this sets only the buttons and labels; MakeGrid passes the
    // choice on.
    SelectTool(0);
}

void PlayPuzzleMenu::AddTool(const std::string& image, const std::string& cursor, const std::string& text,
                             int buttonX, int buttonY, int labelX, int labelY) {
    ToolEntry tool;
    tool.button = new zintra::ButtonWidget(Environment(), static_cast<float>(buttonX),
                                           static_cast<float>(buttonY), image, "", false);
    // buttonX is the middle of the button, and its width is known only once it has been made: a
    // button 80 wide moves 40 to the left, while buttonY stays its top.
    tool.button->Move(tool.button->X() - static_cast<float>(tool.button->Width() / 2), tool.button->Y());
    tool.button->SetButtonListener(this);
    tool.cursor = app_.FindImage(cursor);
    tool.label = new zintra::TextLabel(Localize(text), static_cast<float>(labelX), static_cast<float>(labelY),
                                       "hud_text2", 0, 0, 0, -1);
    AddToHud(tool.button);
    AddToHud(tool.label);
    tools_.push_back(tool);
}

void PlayPuzzleMenu::MakeGrid() {
    zintra::ExpressionHost& host = Environment().Host();
    // The grid finds its own images, clue margins and tuning constants, and places itself
    // vertically; the screen places it across, beside the HUD.
    if (introSet_ && puzzle_.puzzle < host.Constant("tutorials").ToInt()) {
        grid_ = new TutorialGrid(app_.Menus(), app_.GetCatalogue(), puzzle_);
    } else {
        grid_ = new PlayTileGrid(Environment(), app_.GetCatalogue(), puzzle_);
    }
    grid_->SetScreen(this);
    grid_->SetFallbackFont(zintra::FontRegistry::Global().Find("main"));
    auto widthOf = [this](const std::string& name) {
        zintra::ImageSurface* image = app_.FindImage(name);
        // A missing picture takes no room in the layout.
        return image ? image->Width() : 0;
    };
    char vertical[64];
    std::snprintf(vertical, sizeof vertical, "Grid%d_V_%s", gridSize_, platformTag_.c_str());
    int sideWidth = widthOf(vertical);
    int hudWidth = widthOf("hud_back_" + platformTag_);
    // Shares the free width between both sides: on a 1024 screen with a grid of 500, side clues of
    // 60 and a HUD of 200, 264 is left, so gap is 132 and the grid starts at 132 + 60 + 200 = 392.
    // When nothing is left over, the grid sits against the right edge and may reach under the HUD.
    int gap = (host.ScreenWidth() - grid_->Width() - sideWidth - hudWidth) / 2;
    int x = gap <= 0 ? host.ScreenWidth() - grid_->Width() : gap + sideWidth + hudWidth;
    grid_->Move(static_cast<float>(x), grid_->Y());
    grid_->SetHintMeter(hintMeter_);
    grid_->SetMistakeMeter(mistakeMeter_);
    grid_->Rules().SetToolIsMark(currentTool_ != 0);
    grid_->Rules().SetRightButtonDisabled(tools_.size() < 2);
    // Hidden until the script's "show-grid", or until FinishedHook when the script never built the
    // field.
    grid_->SetVisible(false);
    AttachChild(grid_);
}

void PlayPuzzleMenu::AddStill(const zintra::AnimationCommand& command, bool hud) {
    zintra::CommandArguments args(*this, command);
    zintra::DynamicWidget* still = nullptr;
    if (hud) {
        // The HUD picture includes the screen's own painting; the grid picture holds the grid
        // alone on a clear ground.
        still = FreezeToStill(hud_, true);
    } else if (grid_) {
        still = FreezeToStill({grid_}, false);
    }
    // "add-grid" before the grid exists adds nothing.
    if (!still) {
        return;
    }
    // FreezeToStill has already attached the picture as a plain child. It is taken out without
    // being destroyed, so that it can be attached again as a script object under the script's id.
    still->RemoveFromParentKeeping();
    // A command without an opacity means fully opaque.
    float opacity = args.Text("opacity").empty() ? 1.0f : args.Real("opacity", 1.0f);
    still->SetProperty("opacity", opacity);
    float shift = 0;
    // Only the picture of a grid of size 15 is shifted, by a constant from the game's data.
    if (!hud && gridSize_ == 15) {
        shift = static_cast<float>(Environment().Host().Constant("dim15_offset").ToInt());
    }
    AttachAsObject(args.Text("id"), still);
    still->Move(args.Real("x", 0.0f) + shift, args.Real("y", 0.0f));
}

zintra::DynamicWidget* PlayPuzzleMenu::FreezeToStill(const std::vector<zintra::Widget*>& widgets,
                                                     bool withScreen) {
    zintra::ExpressionHost& host = Environment().Host();
    // As large as the screen, so each widget is painted at its own position and the still can
    // simply lie at (0, 0).
    std::unique_ptr<zintra::ImageSurface> picture =
        zintra::NewClearPicture(Environment().Device(), host.ScreenWidth(), host.ScreenHeight());
    {
        // The inner block ends this Graphics before the picture is moved into the still below.
        zintra::Graphics g(picture.get());
        if (withScreen) {
            Paint(g);
        }
        for (zintra::Widget* widget : widgets) {
            // A fresh copy for each widget; with a shared one the translations would add up and
            // the second widget would land in the wrong place.
            zintra::Graphics part(g);
            part.Translate(widget->X(), widget->Y());
            zintra::FlagPair flags;
            widget->PaintTree(flags, part);
        }
        g.FlushBatch();
    }
    auto* still = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    // The still takes over the picture, and the widget tree holds the still; callers get the
    // pointer only to adjust it.
    still->AdoptImage(std::move(picture));
    AttachChild(still);
    return still;
}

void PlayPuzzleMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "options") {
        Show(new OptionsMenu(app_, "playing"));
        return;
    }
    Menu::DoAction(action, parameter, object);
}

void PlayPuzzleMenu::ButtonPressed(int id) {
    for (int i = 0; i < static_cast<int>(tools_.size()); ++i) {
        if (tools_[i].button && tools_[i].button->Id() == id) {
            // Choosing a tool by its button works only in toggle mode and during play. In other
            // cases the press is dropped here and not passed to the base.
            if (ToggleMode() && state_ == PlayScreenState::Playing) {
                SelectTool(i);
            }
            return;
        }
    }
    Menu::ButtonPressed(id);
}

// ---- Tools ----

void PlayPuzzleMenu::SelectTool(int tool) {
    if (tools_.empty()) {
        return;
    }
    // tool must be a valid index into tools_; only an empty list is caught above.
    currentTool_ = tool;
    bool toggle = ToggleMode();
    for (ToolEntry& entry : tools_) {
        entry.button->SetSelected(false);
        // The buttons react to the mouse only in toggle mode. Otherwise each mouse button has its
        // fixed tool and they merely show which is in use.
        entry.button->SetMouseVisible(toggle);
        if (toggle) {
            entry.label->SetText("");
        }
    }
    tools_[tool].button->SetSelected(true);
    // In toggle mode the left button works the chosen tool, so only that one carries the
    // left-click label. Otherwise the tile tool is labelled left and the mark tool right.
    if (toggle) {
        tools_[tool].label->SetText(Localize("puzzle_left_click"));
    } else {
        tools_[0].label->SetText(Localize("puzzle_left_click"));
        if (tools_.size() > 1) {
            tools_[1].label->SetText(Localize("puzzle_right_click"));
        }
    }
    // Still null when MakeTools makes the first choice.
    if (grid_) {
        grid_->Rules().SetToolIsMark(tool != 0);
    }
}

void PlayPuzzleMenu::NextTool() {
    if (!tools_.empty()) {
        // Wraps around: with two tools 0 goes to 1 and 1 back to 0, and a single tool stays
        // chosen.
        SelectTool((currentTool_ + 1) % static_cast<int>(tools_.size()));
    }
}

bool PlayPuzzleMenu::ToggleMode() const {
    return player_ && player_->toggleMode;
}

// ---- Each update ----

void PlayPuzzleMenu::Update(float dt) {
    Menu::Update(dt);
    // The wait is cleared before Run, so the script goes on from "wait-for-numbers" instead of
    // stopping there again.
    if (waitingForNumbers_) {
        if (grid_ && !grid_->IsDisabled()) {
            waitingForNumbers_ = false;
            SetWaitState(zintra::kWaitNone);
            Run(true);
        }
        return;
    }
    switch (state_) {
        case PlayScreenState::Playing:
            UpdatePlaying();
            break;
        case PlayScreenState::Revealing:
            UpdateRevealing();
            break;
        case PlayScreenState::Failing:
            UpdateFailing();
            break;
        default:
            break;
    }
}

void PlayPuzzleMenu::UpdatePlaying() {
    if (!grid_) {
        return;
    }
    TileRules& rules = grid_->Rules();
    // The highlight follows what the player is doing right now, and falls back on the chosen tool
    // when no action is under way. A mark action therefore lights the mark button even when the
    // tile tool is chosen.
    bool reveal =
        rules.Mode() == ActionMode::Reveal || (rules.Mode() == ActionMode::None && !rules.ToolIsMark());
    // Touches the buttons only on a change, and only when there are two to choose between.
    if (reveal != revealShown_ && tools_.size() > 1) {
        revealShown_ = reveal;
        tools_[0].button->SetSelected(reveal);
        tools_[1].button->SetSelected(!reveal);
    }
    // A win waits for the last tile animations to finish; a failed grid ends the puzzle at once.
    if ((rules.Remaining() == 0 && !rules.HasPendingTileAnimations()) || grid_->IsFailed()) {
        EndPuzzle();
        return;
    }
    // One count per update spent playing, treated as a hundredth of a second. The intro, the
    // reveal and the explosion do not add to it.
    ++time_;
    if (time_ % 100 == 0) {
        ShowTime();
    }
}

void PlayPuzzleMenu::ShowTime() {
    if (timeLabel_) {
        // 6000 counts make a minute: a time_ of 7530 gives minute 7530 / 6000 = 1 and second 75 %
        // 60 = 15.
        timeLabel_->SetText(FormatText(Localize("puzzle_time"), time_ / 6000, time_ / 100 % 60));
    }
}

void PlayPuzzleMenu::UpdateRevealing() {
    // The still shows the board once its tiles have faded under the picture.
    if (artGrid_ && artGrid_->IsRevealFinished() && !grid_->TilesFading()) {
        // The picture is taken before the grid is hidden. Update does nothing for Finished, so
        // this happens only once.
        FreezeToStill({grid_}, false);
        grid_->SetVisible(false);
        state_ = PlayScreenState::Finished;
    }
}

void PlayPuzzleMenu::UpdateFailing() {
    ++failingTicks_;
    if (!flyingTiles_.empty() || grid_->IsExploding()) {
        // Remembers that tiles have flown. Without it, an empty set before the first throw would
        // look the same as one after the last tile has gone.
        sawFlyingTiles_ = sawFlyingTiles_ || !flyingTiles_.empty();
        return;
    }
    // The last thrown tile has left the screen; a board with nothing to throw still ends.
    if (sawFlyingTiles_ || failingTicks_ > kLongestExplosion) {
        ShowLevelFail();
    }
}

// ---- The end ----

void PlayPuzzleMenu::OnGridEnded() {
    for (ToolEntry& tool : tools_) {
        // The board is decided, so neither the tools nor the hint meter may react to the mouse any
        // more.
        tool.button->SetMouseVisible(false);
    }
    if (hintMeter_) {
        hintMeter_->SetMouseVisible(false);
    }
}

void PlayPuzzleMenu::EndPuzzle() {
    // The grid's result and the typed code both lead here; the state test lets only the first call
    // through, so a puzzle is not recorded twice.
    if (state_ != PlayScreenState::Playing || !grid_) {
        return;
    }
    bool failed = grid_->IsFailed();
    grid_->FadeOutNumbers();
    if (failed) {
        grid_->StartFailureEffect();
    }
    SetMouseVisible(false);
    ShowGridCursor(-1);
    grid_->SetDisabled(true);
    // The grid lives on through the reveal or the explosion, but from here on it no longer reaches
    // the meters.
    grid_->SetHintMeter(nullptr);
    grid_->SetMistakeMeter(nullptr);
    // The picture takes the HUD's place, so it is made before the widgets are hidden.
    FreezeToStill(hud_, true);
    for (zintra::Widget* widget : hud_) {
        widget->SetVisible(false);
    }
    // A loss stops here: UpdateFailing opens the fail menu once the explosion is over, and no
    // completion is recorded.
    if (failed) {
        state_ = PlayScreenState::Failing;
        return;
    }
    state_ = PlayScreenState::Revealing;
    char sound[32];
    // A grid of size 15 plays "reveal15".
    std::snprintf(sound, sizeof sound, "reveal%d", gridSize_);
    if (zintra::AssetRegistry* assets = app_.Assets()) {
        Environment().PlaySound(assets->GetSoundId(sound), 1.0, 0);
    }
    Catalogue& catalogue = app_.GetCatalogue();
    zintra::ExpressionHost& host = Environment().Host();
    // The third argument is the width of one tile: a grid 450 wide with 15 tiles across gives 30.
    artGrid_ = new PlayArtGrid(catalogue.Puzzle(puzzle_).art, catalogue.Palette(), grid_->Width() / gridSize_,
                               host.Constant("art_reveal_speed").ToInt(),
                               host.Constant("art_reveal_delay").ToInt(), app_.Random());
    AttachChild(artGrid_);
    artGrid_->CoverPlayGrid(*grid_);
    // Recorded as the reveal starts, so leaving during the animation does not lose the result.
    RecordCompletion();
}

void PlayPuzzleMenu::RecordCompletion() {
    Catalogue& catalogue = app_.GetCatalogue();
    // Whole seconds, with the rest dropped: a time_ of 7599 counts as 75.
    int seconds = time_ / 100;
    if (player_) {
        PuzzleProgress& record = player_->PuzzleRecord(catalogue, puzzle_);
        // 0 stands for no time yet, so the first finish is always stored. After that only a faster
        // one is: 75 replaces 90, but 95 does not.
        if (record.bestTime == 0 || record.bestTime > seconds) {
            record.bestTime = seconds;
        }
        // Read before the complete menu is shown, which is told whether this is the first time.
        firstCompletion_ = !record.completed;
    }
    catalogue.Puzzle(puzzle_).tested = true;
    int hintsUsed = hintMeter_ ? hintMeter_->Bulbs().HintsUsed() : 0;
    // The complete menu needs a player; without one the reveal still runs and ends in Finished.
    if (player_) {
        Show(new LevelCompleteMenu(app_, *player_, puzzle_, seconds, grid_->Rules().Mistakes(), hintsUsed,
                                   artGrid_, firstCompletion_));
    }
    SaveProfiles();
}

void PlayPuzzleMenu::ShowLevelFail() {
    int hintsUsed = hintMeter_ ? hintMeter_->Bulbs().HintsUsed() : 0;
    Show(new LevelFailMenu(app_, puzzle_, time_ / 100, grid_->Rules().Mistakes(), hintsUsed));
    // Keeps what is left of the board on screen as a picture behind the menu once the grid is
    // hidden.
    FreezeToStill({grid_}, false);
    grid_->SetVisible(false);
    state_ = PlayScreenState::Finished;
}

void PlayPuzzleMenu::AdoptFlyingTile(zintra::DynamicWidget* tile) {
    // UpdateFailing waits for this set to empty. Watching the tile brings WidgetRemoved when it
    // goes, which takes the pointer out before it can go stale.
    flyingTiles_.insert(tile);
    WatchRemoval(tile);
}

void PlayPuzzleMenu::ShowGridCursor(int cursor) {
    // Stays null for -1, for a number without a tool, when custom cursors are off, or when the
    // tool has no cursor picture; all of these bring the pointer back.
    zintra::ImageSurface* image = nullptr;
    // Cursor 0 is the reveal tool's, 1 the mark tool's, as tools 0 and 1 are.
    if (cursor >= 0 && cursor < static_cast<int>(tools_.size()) && app_.CustomCursors()) {
        image = tools_[cursor].cursor;
    }
    if (image != nullptr) {
        app_.SetCustomCursorImage(zintra::ZintraAppBase::kCursorCustomOnly, image);
        app_.SetCursorKind(zintra::ZintraAppBase::kCursorCustomOnly);
        showsToolCursor_ = true;
    } else if (showsToolCursor_) {
        app_.SetCursorKind(zintra::ZintraAppBase::kCursorPointer);
        showsToolCursor_ = false;
    }
}

void PlayPuzzleMenu::WidgetRemoved(zintra::Widget* widget) {
    // Called for other watched widgets too; erasing one that is not in the set does nothing.
    flyingTiles_.erase(widget);
    Menu::WidgetRemoved(widget);
}

// ---- Input ----

void PlayPuzzleMenu::OnCharTyped(unsigned char character) {
    Menu::OnCharTyped(character);
    // In toggle mode the space bar changes the tool and is not added to the typed text.
    if (character == ' ' && ToggleMode() && state_ == PlayScreenState::Playing) {
        NextTool();
        return;
    }
    if (state_ != PlayScreenState::Playing) {
        return;
    }
    typed_ += static_cast<char>(character);
    // Only the last 8 characters are kept, so the code is found after any other typing:
    // "abcdefghi" becomes "bcdefghi".
    if (typed_.size() > 8) {
        typed_.erase(0, typed_.size() - 8);
    }
    const char* kCode = "developer_code_complete";
    // A code of another length than 8 can never match. Unless the grid has failed, the match ends
    // the puzzle as a win, with its record and complete menu.
    if (typed_.size() == 8 && zintra::Constants::IsDefined(kCode) &&
        typed_ == zintra::Constants::Lookup(kCode).ToString()) {
        typed_.clear();
        EndPuzzle();
    }
}

void PlayPuzzleMenu::OnPress(int x, int y, int code) {
    Menu::OnPress(x, y, code);
    // Outside toggle mode the right button belongs to the mark tool and must not change the
    // choice.
    if (code == kRightButton && ToggleMode() && state_ == PlayScreenState::Playing) {
        NextTool();
    }
}

void PlayPuzzleMenu::OnFocusGained() {
    Menu::OnFocusGained();
    if (state_ == PlayScreenState::Playing) {
        // The options menu may have switched toggle mode while it was on top, so labels and
        // buttons are set again. Without toggle mode the tile tool is always the chosen one.
        SelectTool(ToggleMode() ? currentTool_ : 0);
    } else if (state_ == PlayScreenState::Revealing || state_ == PlayScreenState::Failing) {
        // EndPuzzle turned the mouse off for the ending; regaining focus must not leave it on.
        SetMouseVisible(false);
    }
}

// ---- What the meters ask ----

void PlayPuzzleMenu::RevealHints(float x, float y, int tiles) {
    // The hint meter is made before the grid, so it may ask when there is no board yet.
    if (grid_) {
        grid_->RevealHint(x, y, tiles);
    }
}

void PlayPuzzleMenu::ShowHintIntro() {
    Show(new zintra::NoticeMenu(app_.Menus(), "hint_intro", nullptr, "menu", 2));
}

void PlayPuzzleMenu::ShowMistakeIntro() {
    Show(new zintra::NoticeMenu(app_.Menus(), "mistake_intro", nullptr, "menu", 2));
}

void PlayPuzzleMenu::SaveProfiles() {
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->SaveProfiles();
    }
}

// ---- Helpers ----

void PlayPuzzleMenu::AddToHud(zintra::Widget* widget) {
    // Hidden until FinishedHook starts play, which is also why every HUD part has to be added
    // through here.
    widget->SetVisible(false);
    hud_.push_back(widget);
    AttachChild(widget);
}

int PlayPuzzleMenu::PlatformConstant(const std::string& name) const {
    // With a platform tag "hd", "timer_text_x_" reads the constant "timer_text_x_hd"; names passed
    // in must therefore end with the underscore.
    return Environment().Host().Constant(name + platformTag_).ToInt();
}

std::string PlayPuzzleMenu::Localize(const std::string& key) const {
    return Environment().Host().Localize(key);
}

} // namespace glimmora
