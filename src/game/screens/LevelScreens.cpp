/*
 * Shows the screens around a puzzle: the intro before it and the complete or fail summary after
 * it. Scripts drive them: the constructors put results into variables and play a script,
 * CommandHook adds the widgets it asks for, and buttons, actions and signals come back as calls.
 * LevelCompleteMenu also writes progress, partly when it is built (the stars, or the whole step in
 * the introduction set) and partly in Continue, which picks the next screen. The order matters
 * there, because the script compares the old record with the new result.
 */
#include "game/screens/LevelScreens.h"

#include "controls/ButtonWidget.h"
#include "controls/Checkbox.h"
#include "expr/ExpressionHost.h"
#include "game/play/PlayArtGrid.h"
#include "game/rules/PlayerState.h"
#include "game/screens/LoadingScreens.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/ScreenText.h"
#include "game/screens/SelectionScreens.h"
#include "game/screens/StoryScreens.h"
#include "menus/ConfirmMenu.h"
#include "menus/MenuEnvironment.h"

#include <algorithm>
#include <cstdio>

namespace glimmora {

namespace {

// Returns null for a set outside the player's list, so callers can pass "the set after this one"
// without checking that it exists. The mode is used as an index unchecked and must be valid.
SetProgress* SetRecord(PlayerState& player, int mode, int set) {
    std::vector<SetProgress>& sets = player.progress[mode];
    return set >= 0 && set < static_cast<int>(sets.size()) ? &sets[set] : nullptr;
}

} // namespace

// ---- The status screens' common part ----

LevelStatusMenu::LevelStatusMenu(MyGameApp& app, const std::string& animation, const PuzzleRef& puzzle,
                                 int seconds, int mistakes, int hintsUsed)
    : Menu(app.Menus(), nullptr, false, false), app_(app), puzzle_(puzzle) {
    zintra::ExpressionHost& host = Environment().Host();
    zintra::VariableMap& variables = Variables();
    // The results are stored before Play, so they are there when the script starts. A time of 125
    // seconds is passed to the text as 2 and 5.
    variables["puzzle_name"] = zintra::Value::String(app.GetCatalogue().Puzzle(puzzle).name);
    variables["puzzle_time"] =
        zintra::Value::String(FormatText(host.Localize("complete_time"), seconds / 60, seconds % 60));
    variables["puzzle_mistakes"] =
        zintra::Value::String(FormatText(host.Localize("complete_mistakes"), mistakes));
    variables["puzzle_hints"] = zintra::Value::String(FormatText(host.Localize("complete_hints"), hintsUsed));
    Play(animation);
}

// The result steers the script: 0 means the command was not handled here, 2 that it is done and
// the script goes on, and 1, used by LevelCompleteMenu, that the script has to wait.
int LevelStatusMenu::CommandHook(const zintra::AnimationCommand& command) {
    if (command.name != "add-status-button") {
        return 0;
    }
    zintra::CommandArguments args(*this, command);
    zintra::ButtonWidget* button = app_.MakeTextButton(Environment(), args.Real("x", 0.0f),
                                                       args.Real("y", 0.0f), args.Text("text"), true);
    button->SetButtonListener(this);
    AttachChild(button);
    std::string id = args.Text("id");
    // Buttons with these two ids are remembered for ButtonReleased; a button with another id is
    // still shown, but its release goes to the base class.
    if (id == "ok") {
        okButton_ = button;
    } else if (id == "quit") {
        quitButton_ = button;
    }
    return 2;
}

void LevelStatusMenu::ButtonReleased(int id) {
    if (okButton_ && id == okButton_->Id()) {
        Continue();
    } else if (quitButton_ && id == quitButton_->Id()) {
        Quit();
    } else {
        Menu::ButtonReleased(id);
    }
}

// Opens the next screen in place of all open menus. Unlike the confirmations' way of doing this,
// it does not stop the sounds.
void LevelStatusMenu::Replace(zintra::Menu* next) {
    zintra::MenuEnvironment& menus = app_.Menus();
    menus.CloseAllMenusBegin();
    Show(next);
    menus.CloseAllMenusEnd();
}

// ---- Level complete ----

LevelCompleteMenu::LevelCompleteMenu(MyGameApp& app, PlayerState& player, const PuzzleRef& puzzle,
                                     int seconds, int mistakes, int hintsUsed, PlayArtGrid* artGrid,
                                     bool firstCompletion)
    : LevelStatusMenu(app, AnimationFor(app, puzzle), puzzle, seconds, mistakes, hintsUsed), player_(player),
      firstCompletion_(firstCompletion),
      introductionSet_(puzzle.gameKey == "glimmora7" && puzzle.mode == kStoryMode && puzzle.set == 0) {
    Catalogue& catalogue = app.GetCatalogue();
    zintra::VariableMap& variables = Variables();
    std::string setName;
    // A set index past the end of the catalogue leaves the name empty instead of looking up a set
    // that is not there.
    if (puzzle.set < catalogue.SetCount(puzzle.gameKey, puzzle.mode)) {
        setName = catalogue.Set(puzzle.gameKey, puzzle.mode, puzzle.set).name;
    }
    variables["puzzle_info"] = zintra::Value::String(catalogue.PuzzleInfo(setName, puzzle.puzzle));
    variables["set_name"] = zintra::Value::String(Environment().Host().Localize(setName));
    variables["game_name"] = zintra::Value::String(puzzle.gameKey);
    TakeArtGrid(artGrid);
    // The introduction set keeps no stars; its progress is recorded at once, before the player
    // presses a button.
    if (introductionSet_) {
        RecordIntroductionSet();
    } else {
        RecordStars(mistakes, hintsUsed);
    }
}

// Called while the base class is still waiting to be constructed, so it must work from its
// arguments and not touch members. If "puzzles_with_journal" is 3, puzzles 0 to 2 of set 0 get the
// "level_complete_first" script and puzzle 3 the ordinary one.
std::string LevelCompleteMenu::AnimationFor(MyGameApp& app, const PuzzleRef& puzzle) {
    if (puzzle.mode >= kBonusMode) {
        return "level_complete_extra";
    }
    if (puzzle.set != 0) {
        return "level_complete";
    }
    int withJournal = app.Menus().Host().Constant("puzzles_with_journal").ToInt();
    return puzzle.puzzle < withJournal ? "level_complete_first" : "level_complete";
}

void LevelCompleteMenu::TakeArtGrid(PlayArtGrid* artGrid) {
    artGrid_ = artGrid;
    if (!artGrid) {
        return;
    }
    // The holder takes the grid's position and size, which must be read before the grid moves to
    // (0, 0) inside it. A grid at (120, 80) therefore stays where it was on the play screen, while
    // the script handles the holder as its object "art".
    auto* holder = new zintra::DynamicWidget(artGrid->X(), artGrid->Y(), nullptr, 1.0f);
    holder->Resize(artGrid->Width(), artGrid->Height());
    artGrid->RemoveFromParentKeeping();
    artGrid->Move(0.0f, 0.0f);
    holder->AttachChild(artGrid);
    AttachAsObject("art", holder);
}

void LevelCompleteMenu::RecordIntroductionSet() {
    Catalogue& catalogue = app_.GetCatalogue();
    player_.PuzzleRecord(catalogue, puzzle_).completed = true;
    nextPuzzle_ = puzzle_.puzzle + 1;
    player_.currentPuzzle += 1;
    int count = catalogue.PuzzleCount(puzzle_.gameKey, puzzle_.mode, puzzle_.set);
    // Unlock counts puzzles, hence the extra 1. In a set of 5, finishing puzzle 1 makes puzzle 2
    // next and raises unlock to at least 3. The maximum keeps a replay from lowering it.
    if (nextPuzzle_ < count) {
        if (SetProgress* set = SetRecord(player_, puzzle_.mode, puzzle_.set)) {
            set->unlock = std::max(set->unlock, nextPuzzle_ + 1);
        }
        return;
    }
    // Reached after the last puzzle of the set. Giving nextSet_ a value is also the sign by which
    // Continue knows that the set is over.
    nextSet_ = puzzle_.set + 1;
    if (SetProgress* set = SetRecord(player_, puzzle_.mode, nextSet_)) {
        set->unlock = std::max(set->unlock, 1);
    }
    player_.currentCountry = nextSet_;
}

void LevelCompleteMenu::RecordStars(int mistakes, int hintsUsed) {
    PuzzleProgress& record = player_.PuzzleRecord(app_.GetCatalogue(), puzzle_);
    zintra::VariableMap& variables = Variables();
    // The "was" variables must be taken before the record is overwritten below, or the script
    // could not tell stars earned earlier from new ones.
    variables["was_completed"] = zintra::Value::Bool(record.completed);
    variables["was_without_hints"] = zintra::Value::Bool(record.withoutHints);
    variables["was_without_mistakes"] = zintra::Value::Bool(record.withoutMistakes);
    variables["without_hints"] = zintra::Value::Bool(hintsUsed == 0);
    variables["without_mistakes"] = zintra::Value::Bool(mistakes == 0);
    variables["is_completed"] = zintra::Value::Bool(firstCompletion_);
    // The stars keep the latest completion's result.
    record.withoutHints = hintsUsed == 0;
    record.withoutMistakes = mistakes == 0;
}

bool LevelCompleteMenu::IsLastOfSet() const {
    return puzzle_.puzzle + 1 >= app_.GetCatalogue().PuzzleCount(puzzle_.gameKey, puzzle_.mode, puzzle_.set);
}

void LevelCompleteMenu::Continue() {
    Catalogue& catalogue = app_.GetCatalogue();
    if (introductionSet_) {
        // Still -1 means that the introduction set has another puzzle, which is loaded directly
        // without a visit to the puzzle selection.
        if (nextSet_ == -1) {
            PuzzleRef next = puzzle_;
            next.puzzle = nextPuzzle_;
            Replace(new PuzzleLoadingMenu(app_, next, false));
        } else {
            player_.currentMode = puzzle_.mode;
            player_.currentCountry = nextSet_;
            Replace(new SetLoadingMenu(app_));
        }
        return;
    }
    player_.currentMode = puzzle_.mode;
    player_.currentCountry = puzzle_.set;
    // A replay returns to its set and unlocks nothing, so the additions further down are not
    // repeated for it.
    if (!firstCompletion_) {
        Replace(new SetLoadingMenu(app_));
        return;
    }
    // The completed flag waits until here, after RecordStars has shown the script its earlier
    // value.
    player_.PuzzleRecord(catalogue, puzzle_).completed = true;
    int setCount = catalogue.SetCount(puzzle_.gameKey, puzzle_.mode);
    // Limited to the last set: with 6 sets, set 5 gives 5 again, and the test below then unlocks
    // nothing.
    int following = std::min(puzzle_.set + 1, setCount - 1);
    if (!IsLastOfSet()) {
        Replace(
            new PuzzleSelectMenu(app_, puzzle_.gameKey, puzzle_.mode, puzzle_.set, puzzle_.puzzle, false));
        return;
    }
    if (puzzle_.set < following) {
        if (SetProgress* set = SetRecord(player_, puzzle_.mode, following)) {
            set->unlock += 1;
        }
    }
    // The bonus test comes first so that the last bonus set does not lead to the story's final
    // screen. For story sets, the last one opens that screen and the others open the map.
    if (puzzle_.mode >= kBonusMode) {
        Replace(new SelectSetMenu(app_, puzzle_.gameKey, puzzle_.mode, puzzle_.set == setCount - 1));
    } else if (puzzle_.set == setCount - 1) {
        Replace(new StoryFinalMenu(app_));
    } else {
        Replace(new MapMenu(app_, puzzle_.gameKey, true));
    }
}

int LevelCompleteMenu::CommandHook(const zintra::AnimationCommand& command) {
    if (command.name == "wait-for-art") {
        // With no grid, or with its reveal already over, there is nothing to wait for and the
        // script goes straight on.
        if (!artGrid_ || artGrid_->IsRevealFinished()) {
            return 2;
        }
        // The flag and the wait state belong together: Update looks at the grid while the flag is
        // set, then clears both and runs the script again.
        waitingForArt_ = true;
        SetWaitState(zintra::kWaitMusicTrack + 1);
        return 1;
    }
    return LevelStatusMenu::CommandHook(command);
}

void LevelCompleteMenu::Update(float dt) {
    LevelStatusMenu::Update(dt);
    // The flag is set only when there is a grid, so the pointer needs no test of its own. It is
    // cleared before Run because the script may reach another wait during that call.
    if (waitingForArt_ && artGrid_->IsRevealFinished()) {
        waitingForArt_ = false;
        SetWaitState(zintra::kWaitNone);
        Run(true);
    }
}

void LevelCompleteMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    // The same names can arrive as script actions or as animation signals, and OnEvent serves
    // both. An action taken here stops here, while AnimationSignal also passes its message to the
    // base class.
    if (action == "hint_star_text" || action == "mistake_star_text" || action == "complete_star_text" ||
        action == "summary_shown") {
        OnEvent(action);
        return;
    }
    LevelStatusMenu::DoAction(action, parameter, object);
}

void LevelCompleteMenu::AnimationSignal(int id, const std::string& message) {
    OnEvent(message);
    LevelStatusMenu::AnimationSignal(id, message);
}

void LevelCompleteMenu::OnEvent(const std::string& event) {
    static const std::pair<const char*, const char*> kStarTexts[] = {
        {"hint_star_text", "hint_star_description"},
        {"mistake_star_text", "mistake_star_description"},
        {"complete_star_text", "complete_star_description"}};
    for (const auto& [name, key] : kStarTexts) {
        if (event == name) {
            // The variable is set before the script that shows it is played.
            Variables()["star_text"] = zintra::Value::String(Environment().Host().Localize(key));
            Play("update_star_text");
            return;
        }
    }
    if (event == "summary_shown") {
        SummaryShown();
    }
}

void LevelCompleteMenu::SummaryShown() {
    // The bonus puzzles open on the first completion of the last puzzle in one particular story
    // set. With "sets_before_extra_puzzles" at 4, that is the set with index 3.
    if (!firstCompletion_ || introductionSet_ || !IsLastOfSet() || puzzle_.mode != kStoryMode) {
        return;
    }
    int setsBeforeExtras = Environment().Host().Constant("sets_before_extra_puzzles").ToInt();
    if (setsBeforeExtras != puzzle_.set + 1) {
        return;
    }
    if (SetProgress* bonus = SetRecord(player_, kBonusMode, 0)) {
        bonus->unlock += 1;
    }
    // The notice opens over this screen instead of replacing it, so Continue is still to come.
    Show(new zintra::NoticeMenu(app_.Menus(), "unlocked_bonus", nullptr, "menu", 2));
}

// ---- Level fail ----

LevelFailMenu::LevelFailMenu(MyGameApp& app, const PuzzleRef& puzzle, int seconds, int mistakes,
                             int hintsUsed)
    : LevelStatusMenu(app, "level_fail", puzzle, seconds, mistakes, hintsUsed) {
    Variables()["intro"] = zintra::Value::Bool(false);
    Variables()["bonus"] = zintra::Value::Bool(puzzle.mode > kStoryMode);
}

void LevelFailMenu::Continue() {
    // Trying again loads the same puzzle from the start.
    Replace(new PuzzleLoadingMenu(app_, puzzle_, false));
}

void LevelFailMenu::Quit() {
    // The story goes back to the puzzles of the same set, with -1 where LevelCompleteMenu passes
    // the puzzle just finished; the other modes go back to the choice of sets.
    if (puzzle_.mode <= kStoryMode) {
        Replace(new PuzzleSelectMenu(app_, puzzle_.gameKey, puzzle_.mode, puzzle_.set, -1, false));
    } else {
        Replace(new SelectSetMenu(app_, puzzle_.gameKey, puzzle_.mode, false));
    }
}

// ---- Level intro ----

LevelIntroMenu::LevelIntroMenu(MyGameApp& app, const PuzzleRef& puzzle)
    : Menu(app.Menus(), nullptr, false, false), app_(app), puzzle_(puzzle) {
    SetName("level_intro_menu");
}

void LevelIntroMenu::AttachedToManager(zintra::WidgetManager* manager) {
    PlayerState* player = PlayerState::Current();
    Variables()["c_device"] = zintra::Value::String(player ? player->platformTag : std::string());
    char name[64];
    // Script names count from 1: set 0, puzzle 2 plays "intro_1_3". Two full-length integers still
    // fit the buffer.
    std::snprintf(name, sizeof name, "intro_%d_%d", puzzle_.set + 1, puzzle_.puzzle + 1);
    Play(name);
    Menu::AttachedToManager(manager);
}

void LevelIntroMenu::DetachedFromManager(zintra::WidgetManager* manager) {
    Menu::DetachedFromManager(manager);
    // Tells the menu's own closing, by "ok" or by the end of the script, from being detached for
    // another reason, which must not start the puzzle. Clearing the flag first makes each closing
    // open one loading screen.
    if (closing_) {
        closing_ = false;
        Show(new PuzzleLoadingMenu(app_, puzzle_, false));
    }
}

int LevelIntroMenu::CommandHook(const zintra::AnimationCommand& command) {
    if (command.name != "checkbox") {
        return 0;
    }
    zintra::CommandArguments args(*this, command);
    auto* checkbox = new zintra::Checkbox(
        Environment(), app_.FindImage("Checkbox"), app_.FindImage("Checkbox_hover"),
        app_.FindImage("Checkbox_checked"), app_.FindImage("Checkbox_Checked_hover"), *this);
    checkbox->Move(args.Real("x", 0.0f), args.Real("y", 0.0f));
    PlayerState* player = PlayerState::Current();
    // The box starts with the player's stored choice, or unchecked when there is no player.
    checkbox->SetChecked(player && player->disableTips, false);
    AttachChild(checkbox);
    return 2;
}

void LevelIntroMenu::CheckboxChanged(int id, bool checked) {
    if (PlayerState* player = PlayerState::Current()) {
        // Changes the player's state in memory; nothing is saved at this point.
        player->disableTips = checked;
    }
}

void LevelIntroMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "ok") {
        // Set before the removal, because DetachedFromManager reads it to decide whether to load
        // the puzzle.
        closing_ = true;
        RemoveFromParent();
        return;
    }
    Menu::DoAction(action, parameter, object);
}

void LevelIntroMenu::FinishedHook() {
    // If "ok" has already begun the closing, the end of the script must not remove the menu a
    // second time.
    if (!closing_) {
        closing_ = true;
        RemoveFromParent();
    }
}

} // namespace glimmora
