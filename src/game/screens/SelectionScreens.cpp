/*
 * Runs the screens where a player picks what to play next: the puzzles of one set, the map of
 * story sets and the list of bonus sets, plus the function that decides where the story resumes.
 * The menus start scripts, whose commands come back through CommandHook to create the buttons,
 * while DoAction and AnimationSignal move the screens on. The menus share the current PlayerState:
 * its unlock counts decide what is open, and its currentCountry and currentMode carry a chosen set
 * to SetLoadingMenu. A menu that hands over shows the next one first and then removes itself.
 */
#include "game/screens/SelectionScreens.h"

#include "controls/ButtonWidget.h"
#include "controls/TextLabel.h"
#include "expr/ExpressionHost.h"
#include "game/play/PuzzleIcon.h"
#include "game/play/SmallGrid.h"
#include "game/rules/PlayerState.h"
#include "game/screens/LoadingScreens.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/ScreenText.h"
#include "game/screens/ScreenTransition.h"
#include "game/screens/StoryScreens.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "menus/ConfirmMenu.h"
#include "text/FontRegistry.h"

#include <algorithm>
#include <cstdio>

namespace glimmora {

namespace {

// An empty name counts as missing, so a blank script argument is treated like a picture that can't
// be found.
bool ImageExists(zintra::AnimationEnvironment& environment, const std::string& name) {
    return !name.empty() && environment.Host().FindImage(name) != nullptr;
}

} // namespace

// ---- Puzzle selection ----

PuzzleSelectMenu::PuzzleSelectMenu(MyGameApp& app, const std::string& gameKey, int mode, int set,
                                   int focusPuzzle, bool defaultTransition)
    : Menu(app.Menus(), nullptr, false, false), app_(app), gameKey_(gameKey), mode_(mode), set_(set),
      focusPuzzle_(focusPuzzle), defaultTransition_(defaultTransition) {
    SetName("puzzle_select_menu");
    SetUseTransition(true);
    Catalogue& catalogue = app.GetCatalogue();
    std::string setName;
    std::string background;
    // A set number outside the catalogue leaves both names empty instead of reading an entry that
    // isn't there. A set without its own background uses its name as the background.
    if (set >= 0 && set < catalogue.SetCount(gameKey, mode)) {
        const SetEntry& entry = catalogue.Set(gameKey, mode, set);
        setName = entry.name;
        background = entry.background.empty() ? entry.name : entry.background;
    }
    // These are filled before Play and Queue, so that the scripts started below find them.
    zintra::VariableMap& variables = Variables();
    variables["c_gamename"] = zintra::Value::String(gameKey);
    variables["c_setname"] = zintra::Value::String(setName);
    variables["c_backgroundname"] = zintra::Value::String(background);
    variables["c_mode"] = zintra::Value::Int(mode);
    Play(Prefix() + "_puzzle_menu_" + gameKey);
    Queue(Prefix() + "_puzzle_select_" + gameKey);
}

zintra::Menu* PuzzleSelectMenu::CreateScreenTransition() {
    if (defaultTransition_) {
        return Menu::CreateScreenTransition();
    }
    return new ScreenTransition(app_.Menus(), this, "puzzle_select_transition");
}

// Points into the player's own record, so what CompleteFocusPuzzle and SetUp write through it
// changes the profile that Refresh saves. Null when there is no current player or the record
// doesn't reach this set, which callers have to check.
SetProgress* PuzzleSelectMenu::Progress() const {
    PlayerState* player = PlayerState::Current();
    if (!player || set_ < 0 || set_ >= static_cast<int>(player->progress[mode_].size())) {
        return nullptr;
    }
    return &player->progress[mode_][set_];
}

// False without a progress record and for an index outside it, so callers needn't check an index
// such as -1 first.
bool PuzzleSelectMenu::IsCompleted(int index) const {
    SetProgress* progress = Progress();
    return progress && index >= 0 && index < static_cast<int>(progress->puzzles.size()) &&
           progress->puzzles[index].completed;
}

// Answers 2 for a command that has been run here and 0 for a name this screen doesn't know.
int PuzzleSelectMenu::CommandHook(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    const std::string& name = command.name;
    if (name == "puzzle-button") {
        MakePuzzleButton(args.Int("id", 0), args.Real("x", 0.0f), args.Real("y", 0.0f),
                         args.Real("preview-x", 0.0f), args.Real("preview-y", 0.0f));
        return 2;
    }
    if (name == "create-preview") {
        CreatePreview(command);
        return 2;
    }
    if (name == "set-puzzle-images") {
        SetPuzzleImages(command);
        return 2;
    }
    if (name == "puzzle-loading-done") {
        PuzzleLoadingDone();
        return 0; // the built-in commands see it too
    }
    return 0;
}

// Makes the button for one puzzle, with a hidden preview grid if the puzzle is playable and an
// icon if it is completed. It also keeps highestCompleted_ and lowestOpen_ up to date, which
// PuzzleLoadingDone reads once the buttons are there.
void PuzzleSelectMenu::MakePuzzleButton(int index, float x, float y, float previewX, float previewY) {
    Catalogue& catalogue = app_.GetCatalogue();
    PuzzleButton record;
    record.index = index;
    // playableCount_ comes from SetUp, so SetUp has to run before the buttons are made. The second
    // test keeps the catalogue from being asked for a puzzle the set doesn't have. With 10 puzzles
    // and a playable count of 4, indices 0 to 3 get working buttons and 4 to 9 disabled ones.
    bool playable = index < playableCount_ && index < catalogue.PuzzleCount(gameKey_, mode_, set_);
    const PuzzleEntry* puzzle = playable ? &catalogue.Puzzle(gameKey_, mode_, set_, index) : nullptr;
    bool completed = playable && IsCompleted(index);
    std::string image = !playable ? incompleteImage_ : (completed ? completeImage_ : currentImage_);
    record.button = new zintra::ButtonWidget(Environment(), x, y, image, "", false);
    record.button->SetDisabled(!playable);
    record.button->SetButtonListener(this);
    AttachChild(record.button);
    if (puzzle) {
        record.size = puzzle->Size();
        record.name = puzzle->name;
        record.previewGrid = new SmallArtGrid(Environment(), puzzle->art, catalogue.Palette(), previewX,
                                              previewY, completed, gameKey_);
        record.previewGrid->SetVisible(false);
        record.previewGrid->SetMouseVisible(false);
        // Only buttons made after create-preview get their grid inside the preview panel; without
        // a panel the grid hangs on the menu itself.
        if (preview_) {
            preview_->AttachChild(record.previewGrid);
        } else {
            AttachChild(record.previewGrid);
        }
        // Grids and icons are separate children, so they are listed here for Refresh to remove
        // along with the buttons.
        buttonExtras_.push_back(record.previewGrid);
    }
    // A completed puzzle is also playable and has a progress record, so neither puzzle nor
    // Progress() can be null in this branch.
    if (completed) {
        record.bestTime = Progress()->puzzles[index].bestTime;
        highestCompleted_ = std::max(highestCompleted_, index);
        // The icon is placed by its centre, one pixel right of and below the button's middle: a
        // button at x 100 that is 40 wide gives 121.
        float centreX = x + static_cast<float>(record.button->Width()) / 2 + 1;
        float centreY = y + static_cast<float>(record.button->Height()) / 2 + 1;
        auto* icon = new PuzzleIcon(Environment(), centreX, centreY, *puzzle, index == focusPuzzle_,
                                    catalogue.Palette());
        icon->SetMouseVisible(false);
        AttachChild(icon);
        buttonExtras_.push_back(icon);
    } else if (playable) {
        lowestOpen_ = std::min(lowestOpen_, index);
    }
    buttons_.push_back(record);
}

// Replaces an earlier panel together with both label pointers, so ShowInformation writes to the
// labels of the panel now on screen.
void PuzzleSelectMenu::CreatePreview(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    if (preview_) {
        preview_->RemoveFromParent();
    }
    preview_ = new zintra::AnimationWidget(Environment(), "ui_preview", args.Real("preview_x", 0.0f),
                                           args.Real("preview_y", 0.0f), false);
    nameLabel_ = new zintra::TextLabel("", args.Real("label_x", 0.0f), args.Real("label_y", 0.0f),
                                       args.Text("font_top"), 0, 0, 0, -1);
    timeLabel_ = new zintra::TextLabel("", args.Real("time_x", 0.0f), args.Real("time_y", 0.0f),
                                       args.Text("font_bottom"), 0, 0, 0, -1);
    preview_->AttachChild(nameLabel_);
    preview_->AttachChild(timeLabel_);
    AttachChild(preview_);
}

void PuzzleSelectMenu::SetPuzzleImages(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    incompleteImage_ = args.Text("incomplete-image-name");
    completeImage_ = args.Text("complete-image-name");
    currentImage_ = args.Text("current-image-name");
    flashImage_ = args.Text("flash-image-name");
    zintra::AnimationEnvironment& environment = Environment();
    // One missing picture replaces all four names, so the buttons never mix a script's pictures
    // with the defaults.
    if (!ImageExists(environment, incompleteImage_) || !ImageExists(environment, completeImage_) ||
        !ImageExists(environment, currentImage_) || !ImageExists(environment, flashImage_)) {
        std::printf("WARNING:\nA puzzle image is missing, please check this.\n");
        incompleteImage_ = "ui_Puzzle_Incomplete";
        completeImage_ = "ui_Puzzle_Complete";
        currentImage_ = "ui_Puzzle_Current";
        flashImage_ = "ui_Puzzle_Current";
    }
}

// Runs once the buttons exist: shows the details of the focus puzzle, or of the highest completed
// one if there is no focus, then puts a flash on the first puzzle still to be solved.
void PuzzleSelectMenu::PuzzleLoadingDone() {
    ShowInformation(focusPuzzle_ >= 0 ? focusPuzzle_ : highestCompleted_);
    SetProgress* progress = Progress();
    if (!progress || lowestOpen_ < 0 || lowestOpen_ >= static_cast<int>(buttons_.size())) {
        return;
    }
    // Refresh starts lowestOpen_ at the last puzzle, so it may still hold that value when no open
    // puzzle was found. In a set of 10 with unlock 4 and puzzles 0 to 3 completed it stays 9,
    // which is above 4, and nothing flashes. With all 10 completed, the first test ends it.
    if (IsCompleted(lowestOpen_) || lowestOpen_ > progress->unlock) {
        return;
    }
    std::string flash = flashImage_;
    // Empty only if set-puzzle-images hasn't run, since that command always leaves a name here.
    if (flash.empty()) {
        std::printf("mFlashImageName is empty, defaulting to ui_Puzzle_Current_Over\n");
        flash = "ui_Puzzle_Current_Over";
    }
    zintra::ButtonWidget* button = nullptr;
    // Searches by the stored index, because the buttons stand in the order the script made them,
    // which needn't be the puzzle order.
    for (const PuzzleButton& record : buttons_) {
        if (record.index == lowestOpen_) {
            button = record.button;
        }
    }
    if (!button) {
        return;
    }
    auto* flashWidget =
        new zintra::AnimationWidget(Environment(), "new_puzzle_flash", button->X(), button->Y(), false);
    flashWidget->Variables()["c_flashimage"] = zintra::Value::String(flash);
    AttachChild(flashWidget);
    buttonExtras_.push_back(flashWidget);
}

// Brings the preview, the labels and the stars into line with one puzzle. The single pass finds
// its record and hides every other grid, so at most the grid of this index is visible.
void PuzzleSelectMenu::ShowInformation(int index) {
    const PuzzleButton* record = nullptr;
    for (const PuzzleButton& candidate : buttons_) {
        if (candidate.index == index) {
            record = &candidate;
        }
        if (candidate.previewGrid) {
            candidate.previewGrid->SetVisible(candidate.index == index);
        }
    }
    zintra::ExpressionHost& host = Environment().Host();
    if (nameLabel_ && timeLabel_) {
        // A negative best time means there is none to show, and the puzzle's name is then kept
        // back too. A time of 125 seconds fills the text with 2 and 5.
        if (!record || record->bestTime < 0) {
            nameLabel_->SetText(host.Localize("exhibit_name_unbeaten"));
            timeLabel_->SetText(host.Localize("exhibit_time_unbeaten"));
        } else {
            nameLabel_->SetText(host.Localize(record->name));
            timeLabel_->SetText(
                FormatText(host.Localize("exhibit_time"), record->bestTime / 60, record->bestTime % 60));
        }
    }
    SetProgress* progress = Progress();
    bool withoutHints = false;
    bool withoutMistakes = false;
    if (progress && index >= 0 && index < static_cast<int>(progress->puzzles.size())) {
        withoutHints = progress->puzzles[index].withoutHints;
        withoutMistakes = progress->puzzles[index].withoutMistakes;
    }
    Catalogue& catalogue = app_.GetCatalogue();
    std::string setName =
        set_ < catalogue.SetCount(gameKey_, mode_) ? catalogue.Set(gameKey_, mode_, set_).name : "";
    // The star widget is made by DisplayPreview, so it may not exist yet. Its variables are set
    // before Play, as the script chooses the stars by them.
    if (stars_) {
        zintra::VariableMap& variables = stars_->Variables();
        variables["c_setname"] = zintra::Value::String(setName);
        variables["show_complete_star"] = zintra::Value::Bool(IsCompleted(index));
        variables["show_hint_star"] = zintra::Value::Bool(withoutHints);
        variables["show_mistake_star"] = zintra::Value::Bool(withoutMistakes);
        stars_->Play(Prefix() + "_update_puzzle_select_stars_" + gameKey_);
    }
    shown_ = index;
}

void PuzzleSelectMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "display_preview") {
        DisplayPreview();
    } else if (action == "world_map") {
        // Goes back to the screen that lists this mode's sets: the map for mode 0, the set
        // selection for the others.
        if (mode_ == 0) {
            Show(new MapMenu(app_, gameKey_, false));
        } else {
            Show(new SelectSetMenu(app_, gameKey_, mode_, false));
        }
        RemoveFromParent();
    } else if (action == "complete_star") {
        PlayStarText("star_complete_text");
    } else if (action == "hint_star") {
        PlayStarText("star_hint_text");
    } else if (action == "mistake_star") {
        PlayStarText("star_mistake_text");
    } else {
        Menu::DoAction(action, parameter, object);
    }
}

// The text reaches the script through c_text; an empty key gives an empty text and isn't looked
// up.
void PuzzleSelectMenu::PlayStarText(const std::string& textKey) {
    Variables()["c_text"] =
        zintra::Value::String(textKey.empty() ? "" : Environment().Host().Localize(textKey));
    Play(Prefix() + "_puzzle_select_star_text_" + gameKey_);
}

// The order matters: CompleteFocusPuzzle may raise the unlock count, SetUp turns that count into
// playableCount_, and Refresh saves the result and rebuilds the buttons from it. With SetUp first,
// a puzzle that has just been opened would still get a disabled button.
void PuzzleSelectMenu::DisplayPreview() {
    Play(Prefix() + "_load_preview_" + gameKey_);
    CompleteFocusPuzzle();
    if (!stars_) {
        stars_ = new zintra::AnimationWidget(Environment(), 0.0f, 0.0f, nullptr, 1.0f);
        AttachChild(stars_);
    }
    PlayerState* player = PlayerState::Current();
    completedStorySets_ = player ? player->CompletedSets(0) : 0;
    SetUp();
    Refresh();
}

// Records the focus puzzle as solved and opens the next one. A negative focus means the screen was
// opened without a puzzle to complete.
void PuzzleSelectMenu::CompleteFocusPuzzle() {
    SetProgress* progress = Progress();
    if (focusPuzzle_ < 0 || !progress) {
        return;
    }
    if (focusPuzzle_ < static_cast<int>(progress->puzzles.size())) {
        progress->puzzles[focusPuzzle_].completed = true;
    }
    int count = app_.GetCatalogue().PuzzleCount(gameKey_, mode_, set_);
    // The unlock count is the number of open puzzles, so focusPuzzle_ + 1 equals it just when the
    // last open one was solved. In a set of 10 with unlock 4, solving puzzle 3 raises it to 5.
    // Solving puzzle 9 with unlock 10 can open nothing more, so the set is noted in completedSet_,
    // which AnimationSignal reads to leave this screen.
    if (progress->unlock == focusPuzzle_ + 1 && progress->unlock < count) {
        progress->unlock += 1;
    } else {
        completedSet_ = set_;
    }
}

void PuzzleSelectMenu::SetUp() {
    PlayerState* player = PlayerState::Current();
    if (player && mode_ == 0) {
        player->currentCountry = set_;
    }
    // No puzzle counts as shown now, so the first button the pointer enters brings up its details.
    shown_ = -1;
    SetProgress* progress = Progress();
    Catalogue& catalogue = app_.GetCatalogue();
    if (progress && set_ < catalogue.SetCount(gameKey_, mode_)) {
        // A count above the set's size is cut to it: 12 in a set of 10 becomes 10. The buttons are
        // then made from the corrected value.
        progress->unlock = std::min(progress->unlock, catalogue.PuzzleCount(gameKey_, mode_, set_));
        playableCount_ = progress->unlock;
        progress->introduced = true;
    }
}

// Throws away the buttons with their grids and icons, and starts the script that makes them anew.
// It runs from DisplayPreview and again on "transition_complete", so the two marks and both lists
// have to be reset each time.
void PuzzleSelectMenu::Refresh() {
    highestCompleted_ = 0;
    int count = app_.GetCatalogue().PuzzleCount(gameKey_, mode_, set_);
    // Starts at the highest index so that MakePuzzleButton can lower it with std::min; an empty
    // set gives -1, which PuzzleLoadingDone rejects.
    lowestOpen_ = count - 1;
    // Saves the completion and the unlock count just changed by CompleteFocusPuzzle and SetUp.
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->SaveProfiles();
    }
    for (PuzzleButton& record : buttons_) {
        record.button->RemoveFromParent();
    }
    // The widgets are taken off the screen first, as these lists are what finds them. Both must be
    // empty before the script's puzzle-button commands add the new ones, or ButtonWithId would
    // search removed buttons.
    buttons_.clear();
    for (zintra::Widget* extra : buttonExtras_) {
        extra->RemoveFromParent();
    }
    buttonExtras_.clear();
    Catalogue& catalogue = app_.GetCatalogue();
    std::string setName =
        set_ < catalogue.SetCount(gameKey_, mode_) ? catalogue.Set(gameKey_, mode_, set_).name : "";
    Variables()["c_setname"] = zintra::Value::String(setName);
    Variables()["c_puzzlecount"] = zintra::Value::Int(count);
    Play(Prefix() + "_puzzle_menu_refresh_" + gameKey_);
}

void PuzzleSelectMenu::AnimationSignal(int id, const std::string& message) {
    if (message == "transition_complete") {
        int lastStorySet = app_.GetCatalogue().SetCount(gameKey_, kStoryMode) - 1;
        // The story's end follows only from its last set, such as set 7 of 8, once that set has
        // been noted as completed. The return skips both Refresh and the base class.
        if (mode_ == kStoryMode && completedSet_ == set_ && set_ == lastStorySet) {
            Show(new StoryFinalMenu(app_));
            RemoveFromParent();
            return;
        }
        Refresh();
    } else if (message == "puzzle_animation_complete") {
        // While the set isn't noted as completed, the player stays on this screen. Otherwise the
        // next set becomes current: set 2 of 8 leads to 3, while the last one, 7, is held at 7 by
        // std::min.
        if (completedSet_ == set_) {
            if (PlayerState* player = PlayerState::Current()) {
                int last = app_.GetCatalogue().SetCount(gameKey_, mode_) - 1;
                player->currentCountry = std::min(set_ + 1, last);
            }
            Show(new MapMenu(app_, gameKey_, false));
            RemoveFromParent();
        }
    } else if (message == "bring_puzzle_forward" && stars_) {
        stars_->SetDepth(100);
    }
    Menu::AnimationSignal(id, message);
}

// The id is the widget's own and not the puzzle's index, which is why it has to be looked up. Null
// tells the button handlers to pass the event to Menu.
PuzzleSelectMenu::PuzzleButton* PuzzleSelectMenu::ButtonWithId(int id) {
    for (PuzzleButton& record : buttons_) {
        if (record.button->Id() == id) {
            return &record;
        }
    }
    return nullptr;
}

void PuzzleSelectMenu::ButtonEntered(int id) {
    PuzzleButton* record = ButtonWithId(id);
    if (!record) {
        Menu::ButtonEntered(id);
        return;
    }
    record->button->Play(IsCompleted(record->index) ? "puzzle_mouse_over" : "puzzle_mouse_current_over");
    // Coming back to the puzzle already shown leaves its details and any star text alone. Another
    // puzzle first clears the star text, which belonged to the previous one.
    if (record->index != shown_) {
        Variables()["c_text"] = zintra::Value::String("");
        Play(Prefix() + "_puzzle_select_star_text_" + gameKey_);
        ShowInformation(record->index);
    }
}

void PuzzleSelectMenu::ButtonLeft(int id) {
    if (PuzzleButton* record = ButtonWithId(id)) {
        record->button->Play("puzzle_mouse_leave");
        return;
    }
    Menu::ButtonLeft(id);
}

void PuzzleSelectMenu::ButtonReleased(int id) {
    PuzzleButton* record = ButtonWithId(id);
    if (!record) {
        Menu::ButtonReleased(id);
        return;
    }
    OpenPuzzle(record->index);
}

void PuzzleSelectMenu::OpenPuzzle(int index) {
    if (PlayerState* player = PlayerState::Current()) {
        player->currentPuzzle = index;
    }
    Show(new PuzzleLoadingMenu(app_, PuzzleRef{gameKey_, mode_, set_, index}, true));
    RemoveFromParent();
}

// ---- The world map ----

MapMenu::MapMenu(MyGameApp& app, const std::string& gameKey, bool skipAnimation)
    : Menu(app.Menus(), nullptr, false, false), app_(app), gameKey_(gameKey), skipAnimation_(skipAnimation) {
    SetName("map_menu");
    SetUseTransition(true);
    // The current player's game takes precedence over the key passed in; that key counts only when
    // there is no player.
    if (PlayerState* player = PlayerState::Current()) {
        gameKey_ = player->gameKey;
    }
    Variables()["c_gamename"] = zintra::Value::String(gameKey_);
    Play("map_menu");
    Play("map_init_" + gameKey_);
}

zintra::Menu* MapMenu::CreateScreenTransition() {
    return new ScreenTransition(app_.Menus(), this, "map_transition");
}

// The variables must be in place before the map script plays. The animation time is 80, or 0 when
// the caller asked to skip the animation, and the highlight script is queued so that it follows
// the map script.
void MapMenu::AttachedToManager(zintra::WidgetManager* manager) {
    Menu::AttachedToManager(manager);
    zintra::VariableMap& variables = Variables();
    variables["c_setcount"] = zintra::Value::Int(app_.GetCatalogue().SetCount(gameKey_, 0));
    variables["c_gamename"] = zintra::Value::String(gameKey_);
    variables["animate_map_time"] = zintra::Value::Int(skipAnimation_ ? 0 : 80);
    Play("map_menu_" + gameKey_);
    Queue("map_highlight_button");
}

int MapMenu::CommandHook(const zintra::AnimationCommand& command) {
    if (command.name != "set-item") {
        return 0;
    }
    zintra::CommandArguments args(*this, command);
    SetItem(args.Int("index", 0), args.Text("button-name"));
    return 2;
}

// Adds exactly one entry to setButtons_ on every path, null where there is no button. SetOfButton
// takes an entry's position as the set number, so the script has to give its set-item commands in
// index order, starting from 0.
void MapMenu::SetItem(int index, std::string buttonName) {
    Catalogue& catalogue = app_.GetCatalogue();
    if (index < 0 || index >= catalogue.SetCount(gameKey_, 0)) {
        setButtons_.push_back(nullptr);
        return;
    }
    const SetEntry& set = catalogue.Set(gameKey_, 0, index);
    // A set at 0, 0 has no place on the map and gets no button.
    if (set.x == 0 && set.y == 0) {
        setButtons_.push_back(nullptr);
        return;
    }
    if (buttonName.empty()) {
        // The default name is built from the set and the game: set "harbour" in game "demo" gives
        // "map_harbour_btn_demo".
        std::printf("button-name was left blank in set-item, defaulting\n");
        char name[256];
        std::snprintf(name, sizeof name, "map_%s_btn_%s", set.name.c_str(), gameKey_.c_str());
        buttonName = name;
    }
    auto* button = new zintra::ButtonWidget(Environment(), static_cast<float>(set.x),
                                            static_cast<float>(set.y), buttonName, "", false);
    // The button keeps its set's name, so that ButtonEntered can show it later without the
    // catalogue.
    button->Variables()["set_name"] = zintra::Value::String(set.name);
    PlayerState* player = PlayerState::Current();
    // Locked without a player, for a set beyond the player's record, or with no puzzle open in it.
    // The size test has to come before the element is read.
    bool locked = !player || index >= static_cast<int>(player->progress[0].size()) ||
                  player->progress[0][index].unlock == 0;
    button->SetDisabled(locked);
    // Each open set overwrites these variables, so after the last set-item they describe the open
    // set that was added last. The new_btn values are the button's middle: x 100 and width 60 give
    // 130.
    if (!locked) {
        zintra::VariableMap& variables = Variables();
        variables["selected_btn_name"] = zintra::Value::String(buttonName);
        variables["btn_x"] = zintra::Value::Int(set.x);
        variables["btn_y"] = zintra::Value::Int(set.y);
        variables["new_btn_x"] = zintra::Value::Int(set.x + button->Width() / 2);
        variables["new_btn_y"] = zintra::Value::Int(set.y + button->Height() / 2);
        ShowSetName(set.name);
    }
    button->SetButtonListener(this);
    AttachChild(button);
    setButtons_.push_back(button);
}

void MapMenu::ShowSetName(const std::string& name) {
    zintra::VariableMap& variables = Variables();
    variables["c_set_x"] = zintra::Value::Int(512);
    variables["c_set_y"] = zintra::Value::Int(5);
    variables["set_name"] = zintra::Value::String(name);
    // The widget gets a copy of the menu's variables, so a later change of set_name in the menu
    // doesn't reach a name that is already being shown.
    auto* shower =
        new zintra::AnimationWidget(Environment(), "update_set_name_" + gameKey_, 0.0f, 0.0f, true);
    shower->Variables() = variables;
    AttachChild(shower);
}

int MapMenu::SetOfButton(int id) const {
    // Null entries stand for sets without a button and are skipped, but they still count as
    // positions.
    for (size_t i = 0; i < setButtons_.size(); ++i) {
        if (setButtons_[i] && setButtons_[i]->Id() == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void MapMenu::ButtonEntered(int id) {
    int set = SetOfButton(id);
    if (set < 0) {
        Menu::ButtonEntered(id);
        return;
    }
    ShowSetName(setButtons_[set]->Variables()["set_name"].ToString());
}

void MapMenu::ButtonReleased(int id) {
    int set = SetOfButton(id);
    if (set < 0) {
        Menu::ButtonReleased(id);
        return;
    }
    // SetLoadingMenu is given only the app, so the chosen set and mode are stored in the player
    // before it is created.
    if (PlayerState* player = PlayerState::Current()) {
        player->currentCountry = set;
        player->currentMode = 0;
    }
    Show(new SetLoadingMenu(app_));
    RemoveFromParent();
}

void MapMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "main_menu") {
        Show(new MainMenu(app_, true));
        RemoveFromParent();
        return;
    }
    Menu::DoAction(action, parameter, object);
}

// ---- The bonus set selection ----

SelectSetMenu::SelectSetMenu(MyGameApp& app, const std::string& gameKey, int mode, bool bonusComplete)
    : Menu(app.Menus(), nullptr, false, false), app_(app), gameKey_(gameKey), mode_(mode) {
    SetName("select_set_menu");
    Variables()["bonus_complete"] = zintra::Value::Bool(bonusComplete);
    PlayerState* player = PlayerState::Current();
    // Counted once, when the menu opens; UpdateInfo measures the locked sets against it.
    completedStorySets_ = player ? player->CompletedSets(0) : 0;
    Play("select_set_" + gameKey);
}

int SelectSetMenu::CommandHook(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    if (command.name == "set-info") {
        // The present value serves as the default, so a command may change one setting and leave
        // the others as they are.
        infoX_ = args.Int("x", infoX_);
        infoY_ = args.Int("y", infoY_);
        infoWidth_ = args.Int("width", infoWidth_);
        if (command.Has("font")) {
            infoFont_ = args.Text("font");
        }
        return 2;
    }
    if (command.name == "set-column") {
        SetColumn(command);
        return 2;
    }
    return 0;
}

// Adds one column of buttons below each other, continuing with the first set that has no button
// yet. A button's position in buttons_ is therefore its set number, on which SetOfButton relies.
void SelectSetMenu::SetColumn(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    float x = args.Real("x", 0.0f);
    float y = args.Real("y", 0.0f);
    float spacing = args.Real("spacing", 0.0f);
    int count = args.Int("sets", 0);
    std::string fontName = args.Text("font");
    zintra::Font* font = zintra::FontRegistry::Global().Find(fontName.empty() ? "tiny" : fontName);
    if (!font) {
        font = zintra::FontRegistry::Global().Find("tiny");
    }
    PlayerState* player = PlayerState::Current();
    Catalogue& catalogue = app_.GetCatalogue();
    int total = catalogue.SetCount(gameKey_, mode_);
    // Only sets that the player's record also holds get a button. Without a player the catalogue
    // alone decides, and IsOpen then reports each set as locked.
    if (player) {
        total = std::min(total, static_cast<int>(player->progress[mode_].size()));
    }
    std::string image = args.Text("menu_button");
    zintra::ExpressionHost& host = Environment().Host();
    // The count is per column, while made runs on across columns. With 10 sets and two columns of
    // 6, the first makes sets 0 to 5 and the second stops after 6 to 9.
    for (int made = static_cast<int>(buttons_.size()), i = 0; i < count && made < total; ++i, ++made) {
        const SetEntry& set = catalogue.Set(gameKey_, mode_, made);
        std::string label = host.Localize(FormatText("%s_short", set.name));
        auto* button =
            new zintra::ButtonWidget(Environment(), x, y, image.empty() ? "menubutton" : image, label, false);
        // The width is known only once the button exists, so it is moved afterwards to centre it
        // on x: x 300 and a width of 200 put its left edge at 200.
        button->Move(x - static_cast<float>(button->Width() / 2), y);
        for (int state = 0; state < 4; ++state) {
            button->SetFont(font, state);
        }
        // A locked set still answers the pointer, so that its text can tell what opens it; it is
        // dimmed and refuses the click.
        if (!IsOpen(made)) {
            button->SetProperty("opacity", 0.55f);
        }
        button->SetButtonListener(this);
        AttachChild(button);
        buttons_.push_back(button);
        y += spacing;
    }
}

int SelectSetMenu::SetOfButton(int id) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->Id() == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Prepares the text that PaintTree draws for the set under the pointer: the progress of an open
// set, or how many more story sets a locked one needs.
void SelectSetMenu::UpdateInfo(int set) {
    PlayerState* player = PlayerState::Current();
    Catalogue& catalogue = app_.GetCatalogue();
    if (!player || set >= static_cast<int>(player->progress[mode_].size())) {
        return;
    }
    zintra::ExpressionHost& host = Environment().Host();
    const SetEntry& entry = catalogue.Set(gameKey_, mode_, set);
    if (IsOpen(set)) {
        char text[512];
        // The localized text has to take a string and then two integers, in this order: the set's
        // name, the puzzles completed and the puzzles in the set. Anything beyond the buffer is
        // cut off.
        std::snprintf(text, sizeof text, host.Localize("bonus_set_info").c_str(),
                      host.Localize(entry.name).c_str(), player->CompletedPuzzles(mode_, set),
                      catalogue.PuzzleCount(gameKey_, mode_, set));
        infoText_ = text;
        return;
    }
    // A set that needs 5 story sets, with 3 completed, gives 2 and the plural text with that
    // number. With 4 completed it gives 1, and the singular text is used as it stands.
    int remaining = entry.unlock - completedStorySets_;
    if (remaining > 1) {
        infoText_ = FormatText(host.Localize("bonus_set_locked_plural"), remaining, 0);
    } else if (remaining == 1) {
        infoText_ = host.Localize("bonus_set_locked_singular");
    }
}

void SelectSetMenu::ButtonEntered(int id) {
    int set = SetOfButton(id);
    if (set < 0) {
        Menu::ButtonEntered(id);
        return;
    }
    selected_ = set;
    UpdateInfo(set);
    // The text is drawn by this menu and isn't a widget of its own, so the menu has to ask to be
    // painted again.
    Invalidate();
}

bool SelectSetMenu::IsOpen(int set) const {
    PlayerState* player = PlayerState::Current();
    return player && set < static_cast<int>(player->progress[mode_].size()) &&
           player->progress[mode_][set].unlock != 0;
}

void SelectSetMenu::ButtonReleased(int id) {
    int set = SetOfButton(id);
    if (set < 0) {
        Menu::ButtonReleased(id);
        return;
    }
    // Locked buttons aren't disabled, so their clicks arrive here and have to be dropped.
    if (!IsOpen(set)) {
        return;
    }
    if (PlayerState* player = PlayerState::Current()) {
        player->currentCountry = set;
        player->currentMode = mode_;
        player->musicIndex = 0;
    }
    Show(new SetLoadingMenu(app_));
    RemoveFromParent();
}

void SelectSetMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "main_menu") {
        Show(new MainMenu(app_, false));
        RemoveFromParent();
        return;
    }
    if (action == "summary_shown") {
        // The notice opens over this menu, which stays where it is.
        Show(new zintra::NoticeMenu(app_.Menus(), "completed_bonus", nullptr, "menu", 2));
        return;
    }
    Menu::DoAction(action, parameter, object);
}

// The info text lies over the screen's children (its panel among them).
void SelectSetMenu::PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) {
    // The children are painted first, since the text would otherwise disappear under the panel.
    Menu::PaintTree(flags, g);
    if (selected_ < 0 || infoText_.empty()) {
        return;
    }
    // The font is looked up by name at each painting, with "tiny" as the substitute. If neither is
    // found, the screen is shown without the text.
    zintra::Font* font = zintra::FontRegistry::Global().Find(infoFont_);
    if (!font) {
        font = zintra::FontRegistry::Global().Find("tiny");
    }
    if (!font) {
        return;
    }
    g.SetFont(font);
    // infoX_ is the middle of the text block: 512 with a width of 400 starts the lines at 312.
    g.WriteWordWrapped(static_cast<float>(infoX_ - infoWidth_ / 2), static_cast<float>(infoY_), infoWidth_,
                       infoText_, -1, -1);
}

// ---- Entering the story ----

void EnterStory(MyGameApp& app) {
    PlayerState* player = PlayerState::Current();
    if (!player) {
        return;
    }
    Catalogue& catalogue = app.GetCatalogue();
    // A player who was last in the bonus sets returns to the set already stored, and the story's
    // position is left untouched.
    if (player->currentMode == kBonusMode) {
        zintra::Menu::Show(new SetLoadingMenu(app));
        return;
    }
    // The first entry opens story set 1 and brings the traveller's first letter.
    if (player->currentCountry == 0 && player->EnterStory()) {
        zintra::Menu::Show(new StoryIntroMenu(app));
        return;
    }
    // The number of completed sets is also the index of the next one, held within the catalogue.
    // With 8 sets, 3 completed leads to set 3; all 8 completed gives 7.
    int last = catalogue.SetCount(player->gameKey, kStoryMode) - 1;
    int completed = player->CompletedSets(kStoryMode);
    player->currentCountry = std::max(0, std::min(completed, last));
    // Only when every story set is completed is completed above last. There is no next set to load
    // then, so the map opens without its animation.
    if (completed > last) {
        zintra::Menu::Show(new MapMenu(app, player->gameKey, true));
    } else {
        zintra::Menu::Show(new SetLoadingMenu(app));
    }
}

} // namespace glimmora
