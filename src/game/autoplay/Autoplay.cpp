/*
 * Drives the game from its screens: once per update the class name of the top screen picks a
 * handler, and that handler queues mouse or key input on the hand. Handlers run only while the
 * hand is idle, so each decision is made on a screen that has had the earlier input. PlayOrder
 * names the next puzzle, the menu handlers steer towards it, and OnPlay passes the grid to a
 * PuzzlePlayer. A solved or lost puzzle is counted once, guarded by a shared flag. Time is counted
 * in updates, a hundred to the second, and a stall beyond the patience ends the run or, in attract
 * mode, asks for another puzzle.
 */
#include "game/autoplay/Autoplay.h"

#include "app/GameApp.h"
#include "controls/ButtonWidget.h"
#include "game/autoplay/PuzzlePlayer.h"
#include "game/play/HintMeter.h"
#include "game/play/PlayTileGrid.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"
#include "game/rules/PlayerState.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "widgets/Widget.h"

#include <cstdio>

namespace glimmora {

namespace {

// Updates a screen is looked at before the autoplay acts on it, and the gap between two clicks on
// one screen that did not take it anywhere; the human pace also reads the letters.
struct Timing {
    // Counted from the update on which the screen came to the top.
    int look;
    // Counted from the last click, whichever button it went to, since the whole autoplay shares
    // one click time.
    int retry;
    int read;
    int settle; // before leaving a puzzle selection, whose screen may still move on by itself
};
constexpr Timing kQuickTiming{5, 200, 5, 100};
constexpr Timing kHumanTiming{50, 400, 350, 150};

// Updates between two looks at the heap while a puzzle is played (a look walks the heap's free lists).
constexpr int kHeapSampleTicks = 10;

// Empty text stands both for a widget that has no variables and for a name that is not set, so
// callers compare the result without checking the widget's type first.
std::string VariableText(zintra::Widget& widget, const std::string& name) {
    auto* animation = dynamic_cast<zintra::AnimationWidget*>(&widget);
    if (!animation) {
        return {};
    }
    const zintra::VariableMap& variables = animation->Variables();
    auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second.ToString();
}

const char* ModeName(int mode) {
    return mode == kBonusMode ? "bonus" : "story";
}

} // namespace

// The application and the catalogue are held by reference and must outlive the autoplay; the
// options are copied.
Autoplay::Autoplay(zintra::GameApp& app, Catalogue& catalogue, const AutoplayOptions& options)
    : app_(app), catalogue_(catalogue), options_(options), reader_(app.Widgets()), hand_(app, options.pace) {
    // Keys are exact widget class names. A screen whose class is not listed gets no input, but its
    // time on top still counts against the patience.
    handlers_ = {
        {"MyTitleScreen", &Autoplay::OnTitle},
        {"EnterNameMenu", &Autoplay::OnEnterName},
        {"MainMenu", &Autoplay::OnMainMenu},
        {"StoryIntroMenu", &Autoplay::OnLetter},
        {"StoryFinalMenu", &Autoplay::OnFinalLetter},
        {"ConfirmTutorialMenu", &Autoplay::OnTutorialQuestion},
        {"MapMenu", &Autoplay::OnMap},
        {"SelectSetMenu", &Autoplay::OnSetSelection},
        {"PuzzleSelectMenu", &Autoplay::OnPuzzleSelection},
        {"LevelIntroMenu", &Autoplay::OnLevelIntro},
        {"PlayPuzzleMenu", &Autoplay::OnPlay},
        {"LevelCompleteMenu", &Autoplay::OnLevelComplete},
        {"LevelFailMenu", &Autoplay::OnLevelFail},
        {"NoticeMenu", &Autoplay::OnPopup},
        {"TextboxPopup", &Autoplay::OnPopup},
        {"CreditsMenu", &Autoplay::OnCredits},
        {"OptionsMenu", &Autoplay::OnPauseMenu},
        {"TipsMenu", &Autoplay::OnInfoScreen},
    };
    // Splash screens, transitions and loading screens need no answer: the autoplay waits for them.
}

// Defined here, where PuzzlePlayer is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
Autoplay::~Autoplay() = default;

void Autoplay::AfterUpdate() {
    if (finished_) {
        return;
    }
    tick_ += 1;
    // Comes before the idle test because the last tile can fall while strokes are still queued.
    WatchForSolved();
    if (hand_.Idle()) {
        // There may be no player until a name has been entered, so this is tried at each idle
        // update and takes effect at the first one that finds a player.
        if (PlayerState* player = PlayerState::Current()) {
            order_.StartFrom(*player);
        }
        zintra::Widget* top = reader_.TopScreen();
        std::string className = top ? top->ClassName() : "no screen";
        int id = top ? top->Id() : -1;
        if (id != screenId_ || className != screenClass_) {
            screenId_ = id;
            screenClass_ = className;
            screenSince_ = tick_;
            progressTick_ = tick_;
            // Puts the last click far in the past so that a new screen need not wait out the retry
            // gap of the old one: with a patience of 6000, a click at update 300 sees a gap of
            // 6300, well over 200 or 400.
            lastClickTick_ = -options_.patience;
        }
        // Clicks do not count as progress; only a change of screen or a successful step in a
        // puzzle does. A button pressed over and over without effect therefore still runs into
        // this limit, after 60 s at the default 6000.
        if (tick_ - progressTick_ > options_.patience) {
            char message[160];
            std::snprintf(message, sizeof message, "error: %s kept the autoplay waiting for %d s",
                          className.c_str(), options_.patience / 100);
            if (!options_.attract) {
                Finish(1, message);
                return;
            }
            // A screen saver does not give up: it moves on to another puzzle.
            std::printf("autoplay: %s\n", message);
            std::fflush(stdout);
            puzzleWished_ = true;
            // Starts the patience anew, otherwise the message and the wish would come again at
            // every idle update.
            progressTick_ = tick_;
        }
        const Timing& timing = hand_.GetPace() == InputHand::Pace::Human ? kHumanTiming : kQuickTiming;
        if (top && tick_ - screenSince_ >= timing.look) {
            Look(*top);
        }
    }
    // Runs on busy updates too, since this is what empties the queue and makes the hand idle
    // again.
    hand_.Tick();
}

void Autoplay::Look(zintra::Widget& screen) {
    auto handler = handlers_.find(screen.ClassName());
    if (handler != handlers_.end()) {
        (this->*handler->second)(screen);
    }
}

std::string Autoplay::Localize(const std::string& key) const {
    return app_.Expressions().Localize(key);
}

// True means that a click can reach the widget, not that one was sent: within the retry gap it
// holds the click back and still returns true. Callers rely on this to stay with the button they
// found instead of falling through to their next choice.
bool Autoplay::PressWidget(zintra::Widget& widget) {
    std::optional<zintra::FPoint> at = reader_.ClickPoint(widget);
    if (!at) {
        return false;
    }
    const Timing& timing = hand_.GetPace() == InputHand::Pace::Human ? kHumanTiming : kQuickTiming;
    if (tick_ - lastClickTick_ >= timing.retry) {
        hand_.Click(*at);
        lastClickTick_ = tick_;
    }
    return true;
}

// Several buttons may carry the same label; the first one that a click can reach is taken.
bool Autoplay::Press(zintra::Widget& screen, const std::string& textKey) {
    for (zintra::ButtonWidget* button : reader_.Buttons(screen, Localize(textKey))) {
        if (PressWidget(*button)) {
            return true;
        }
    }
    return false;
}

// None either when there is no player yet or when no puzzle left can be opened.
std::optional<PuzzleRef> Autoplay::Target() const {
    const PlayerState* player = PlayerState::Current();
    return player ? order_.Next(catalogue_, *player) : std::nullopt;
}

int Autoplay::SetIndex(int mode, const std::string& setName) const {
    for (int set = 0; set < catalogue_.SetCount(kGameKey, mode); ++set) {
        if (catalogue_.Set(kGameKey, mode, set).name == setName) {
            return set;
        }
    }
    return -1;
}

// A limit of zero or less means no limit. With a limit of 3 the third solved puzzle makes this
// true, but only when a handler next asks, so the screens that follow that puzzle are still
// answered.
bool Autoplay::StopHere() {
    if (options_.puzzleLimit <= 0 || solved_ < options_.puzzleLimit) {
        return false;
    }
    Finish(0, "stopped after " + std::to_string(solved_) + " puzzles as asked");
    return true;
}

bool Autoplay::AtCrossroads() {
    if (StopHere()) {
        return true;
    }
    if (!options_.attract) {
        return false;
    }
    // The screen saver chooses the next puzzle: one wish per screen.
    if (wishScreenId_ != screenId_) {
        // Handlers run again at every idle update; remembering the screen keeps a wish that was
        // already taken from being raised a second time on it.
        wishScreenId_ = screenId_;
        puzzleWished_ = true;
    }
    return true;
}

// Reading clears the flag, so several wishes raised before a call count as one.
bool Autoplay::TakePuzzleWish() {
    bool wished = puzzleWished_;
    puzzleWished_ = false;
    return wished;
}

void Autoplay::Finish(int exitCode, const std::string& message) {
    // From here on AfterUpdate returns at once, so nothing more is decided or counted.
    finished_ = true;
    std::printf("autoplay: %s\n", message.c_str());
    std::printf("autoplay: %d puzzles solved (%d story, %d bonus) in %.1f s of play, %d mistakes, %d hints, "
                "%d lost; %d updates\n",
                solved_, solvedStory_, solvedBonus_, playTicks_ / 100.0, mistakes_, hints_, lost_, tick_);
    std::fflush(stdout);
    // A code of 0 leaves the application's exit code as it is.
    if (exitCode != 0) {
        app_.SetExitCode(exitCode);
    }
    app_.Shutdown();
}

// ---- The screens ----

void Autoplay::OnTitle(zintra::Widget& screen) {
    if (zintra::Widget* play = reader_.FindNamed(screen, "play_game_btn")) {
        PressWidget(*play);
    }
}

void Autoplay::OnEnterName(zintra::Widget& screen) {
    const Timing& timing = hand_.GetPace() == InputHand::Pace::Human ? kHumanTiming : kQuickTiming;
    // The retry gap is checked by hand because this screen is answered with keys and not through
    // PressWidget; without it the name and Enter would be queued again as soon as the hand is
    // idle.
    if (tick_ - lastClickTick_ < timing.retry) {
        return;
    }
    // The name field has the keyboard from the start; Enter takes the name.
    zintra::Widget* field = reader_.Find(screen, "EditWidget");
    // On a later try the name may already stand in the field; then only Enter is sent, so it is
    // not typed twice.
    if (field && field->Text().empty()) {
        hand_.Type(options_.playerName);
    }
    hand_.Key(zintra::platform::vk::kEnter);
    lastClickTick_ = tick_;
}

void Autoplay::OnMainMenu(zintra::Widget& screen) {
    if (AtCrossroads()) {
        return;
    }
    std::optional<PuzzleRef> target = Target();
    if (!target) {
        // With nothing to open, the credits are where the run ends; OnCredits decides whether that
        // is success or failure.
        Press(screen, "button_credits");
    } else {
        Press(screen, target->mode == kBonusMode ? "button_bonus" : "button_play");
    }
}

void Autoplay::OnLetter(zintra::Widget& screen) {
    const Timing& timing = hand_.GetPace() == InputHand::Pace::Human ? kHumanTiming : kQuickTiming;
    // The wait is 3.5 s at the human pace; at the quick pace it equals the look time and adds
    // nothing.
    if (tick_ - screenSince_ >= timing.read) {
        Press(screen, "button_ok");
    }
}

void Autoplay::OnFinalLetter(zintra::Widget& screen) {
    if (!AtCrossroads()) {
        OnLetter(screen);
    }
}

void Autoplay::OnTutorialQuestion(zintra::Widget& screen) {
    // "No" solves the introduction set without playing it; the autoplay plays it afterwards from
    // the map like any other set.
    Press(screen, options_.takeTutorial ? "button_yes" : "button_no");
}

std::optional<PuzzleRef> Autoplay::SetToChoose(zintra::Widget& screen, int mode) {
    if (AtCrossroads()) {
        return std::nullopt;
    }
    std::optional<PuzzleRef> target = Target();
    if (!target || target->mode != mode) {
        // A target in the other mode cannot be reached from here; OnMainMenu then presses the
        // button for the right one.
        Press(screen, "button_menu");
        return std::nullopt;
    }
    return target;
}

void Autoplay::OnMap(zintra::Widget& screen) {
    std::optional<PuzzleRef> target = SetToChoose(screen, kStoryMode);
    if (!target) {
        return;
    }
    // The countries are buttons that carry their set's name.
    const std::string& setName = catalogue_.Set(kGameKey, kStoryMode, target->set).name;
    for (zintra::ButtonWidget* button : reader_.ChildButtons(screen)) {
        if (VariableText(*button, "set_name") == setName && PressWidget(*button)) {
            return;
        }
    }
}

void Autoplay::OnSetSelection(zintra::Widget& screen) {
    // The bonus sets are buttons labelled with their short names.
    if (std::optional<PuzzleRef> target = SetToChoose(screen, kBonusMode)) {
        // The label's text key is the set's name with a suffix: a set named "lake" would be looked
        // up as "lake_short".
        Press(screen, catalogue_.Set(kGameKey, kBonusMode, target->set).name + "_short");
    }
}

void Autoplay::OnPuzzleSelection(zintra::Widget& screen) {
    if (AtCrossroads()) {
        return;
    }
    // Any other text, or a missing variable, counts as story mode.
    int mode = VariableText(screen, "c_mode") == "1" ? kBonusMode : kStoryMode;
    int set = SetIndex(mode, VariableText(screen, "c_setname"));
    std::optional<PuzzleRef> target = Target();
    if (target && target->mode == mode && target->set == set) {
        // The puzzle buttons are the screen's buttons without a label, in puzzle order.
        std::vector<zintra::ButtonWidget*> puzzles;
        for (zintra::ButtonWidget* button : reader_.ChildButtons(screen)) {
            if (button->Label().empty()) {
                puzzles.push_back(button);
            }
        }
        // Position in the list stands for the puzzle number, which holds only when the counts
        // agree. Until then nothing is clicked and the next update looks again.
        if (static_cast<int>(puzzles.size()) == catalogue_.PuzzleCount(kGameKey, mode, set)) {
            PressWidget(*puzzles[target->puzzle]);
        }
        return;
    }
    const Timing& timing = hand_.GetPace() == InputHand::Pace::Human ? kHumanTiming : kQuickTiming;
    // The target lies in another set or there is none, so the screen is left. The second label is
    // tried only when no reachable button carries the first.
    if (tick_ - screenSince_ >= timing.settle && !Press(screen, "button_world_map")) {
        Press(screen, "button_bonus_sets");
    }
}

void Autoplay::OnLevelIntro(zintra::Widget& screen) {
    // Only the limit is checked, not AtCrossroads: in attract mode the puzzle has already been
    // chosen by now, and the intro must be passed to play it.
    if (!StopHere()) {
        OnLetter(screen);
    }
}

PuzzleRef Autoplay::IdentifyPuzzle(const PlayTileGrid& grid) const {
    const TileRules& rules = grid.Rules();
    // The order of the tests matters: the mode is checked before it is used to count sets, and the
    // set before it is used to count puzzles.
    auto inCatalogue = [&](const PuzzleRef& ref) {
        return ref.mode >= 0 && ref.mode < kModeCount && ref.set >= 0 &&
               ref.set < catalogue_.SetCount(kGameKey, ref.mode) && ref.puzzle >= 0 &&
               ref.puzzle < catalogue_.PuzzleCount(kGameKey, ref.mode, ref.set);
    };
    auto matches = [&](const PuzzleRef& ref) {
        if (!inCatalogue(ref)) {
            return false;
        }
        const PuzzleEntry& entry = catalogue_.Puzzle(ref);
        if (entry.Size() != rules.Size()) {
            return false;
        }
        for (int x = 0; x < rules.Size(); ++x) {
            for (int y = 0; y < rules.Size(); ++y) {
                // A column stored shorter than the grid counts as empty past its end: in a 5 by 5
                // puzzle a column of 3 values reads as 0 for y 3 and 4.
                int32_t filled = y < static_cast<int>(entry.solution[x].size()) ? entry.solution[x][y] : 0;
                // Only filled against empty is compared; two different non-zero values count as
                // equal.
                if ((filled != 0) != (rules.SolutionAt(x, y) != 0)) {
                    return false;
                }
            }
        }
        return true;
    };
    // The player's place in the game names the puzzle; the picture confirms it.
    PuzzleRef guess{kGameKey, kStoryMode, 0, 0};
    if (const PlayerState* player = PlayerState::Current()) {
        guess = {kGameKey, player->currentMode, player->currentCountry, player->currentPuzzle};
    }
    if (matches(guess)) {
        return guess;
    }
    // Reached when the player's place does not fit the grid. The first match in catalogue order
    // wins, so of two puzzles with the same picture the earlier one is named.
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int set = 0; set < catalogue_.SetCount(kGameKey, mode); ++set) {
            for (int puzzle = 0; puzzle < catalogue_.PuzzleCount(kGameKey, mode, set); ++puzzle) {
                if (matches({kGameKey, mode, set, puzzle})) {
                    return {kGameKey, mode, set, puzzle};
                }
            }
        }
    }
    // Nothing matched: the player's place is returned unconfirmed, so the result can be a
    // reference that is not in the catalogue.
    return guess;
}

PlayTileGrid* Autoplay::FindGrid(zintra::Widget& screen) const {
    // The play grid, or a grid derived from it (the tutorial's).
    return dynamic_cast<PlayTileGrid*>(reader_.FindIf(screen, [](const zintra::Widget& widget) {
        return dynamic_cast<const PlayTileGrid*>(&widget) != nullptr;
    }));
}

void Autoplay::WatchForSolved() {
    zintra::Widget* top = reader_.TopScreen();
    if (!puzzle_ || reported_ || !top || top->Id() != playScreenId_) {
        return;
    }
    PlayTileGrid* grid = FindGrid(*top);
    if (grid && grid->Rules().Remaining() == 0) {
        puzzle_->NoteSolved(tick_);
        // The grid stays solved for as long as the screen remains, so without this flag the puzzle
        // would be counted again at every update.
        reported_ = true;
        ReportSolved();
    }
}

void Autoplay::OnPlay(zintra::Widget& screen) {
    PlayTileGrid* grid = FindGrid(screen);
    if (!grid) {
        return;
    }
    // A player is kept for as long as the play screen has the same id, so coming back from the
    // options or a popup goes on with the same puzzle and its counts.
    if (!puzzle_ || playScreenId_ != screen.Id()) {
        if (StopHere()) {
            return;
        }
        PuzzleRef puzzle = IdentifyPuzzle(*grid);
        // A puzzle never lost before gets attempt 0, as the map creates missing entries with zero;
        // after one loss it gets 1.
        int attempt = attempts_[{puzzle.mode, puzzle.set, puzzle.puzzle}];
        puzzle_ = std::make_unique<PuzzlePlayer>(puzzle, attempt, options_.seed);
        playScreenId_ = screen.Id();
        reported_ = false;
        leastHeap_ = -1;
    }
    // This runs only on updates when the hand is idle, so samples can lie further apart than ten
    // updates.
    if (tick_ % kHeapSampleTicks == 0) {
        long long heap = zintra::platform::HeapBytesInUse();
        if (heap > 0 && (leastHeap_ < 0 || heap < leastHeap_)) {
            leastHeap_ = heap;
        }
    }
    auto* hints = dynamic_cast<HintMeter*>(reader_.Find(screen, "HintMeter"));
    if (puzzle_->Step(*grid, hints, reader_, hand_, tick_)) {
        // The play screen stays on top for the whole puzzle, so steps are what keep a long one
        // within the patience.
        progressTick_ = tick_;
    }
    // A loss adds to the attempts and the lost count only; the summary's mistakes, hints and play
    // time come from solved puzzles.
    if (grid->Rules().IsFailed() && !reported_) {
        reported_ = true;
        const PuzzleRef& puzzle = puzzle_->Puzzle();
        attempts_[{puzzle.mode, puzzle.set, puzzle.puzzle}] += 1;
        lost_ += 1;
        std::printf("autoplay: %s set %d puzzle %d lost with %d mistakes\n", ModeName(puzzle.mode),
                    puzzle.set, puzzle.puzzle, puzzle_->Mistakes());
        std::fflush(stdout);
    }
}

void Autoplay::ReportSolved() {
    const PuzzleRef& puzzle = puzzle_->Puzzle();
    std::printf("autoplay: %s set %d puzzle %d completed in %.1f s, %d mistakes, %d hints\n",
                ModeName(puzzle.mode), puzzle.set, puzzle.puzzle, puzzle_->PlayTicks() / 100.0,
                puzzle_->Mistakes(), puzzle_->HintsUsed());
    // A heap that grows from puzzle to puzzle over a long run keeps memory it should let go. The
    // least seen while playing leaves out what loads and goes by itself.
    if (leastHeap_ > 0) {
        std::printf("autoplay: heap in use while playing it at least %lld kB\n", leastHeap_ / 1024);
    }
    std::fflush(stdout);
    // From now on Target moves past this puzzle, and the menus steer to the next one.
    order_.MarkPlayed(puzzle);
    solved_ += 1;
    (puzzle.mode == kBonusMode ? solvedBonus_ : solvedStory_) += 1;
    playTicks_ += puzzle_->PlayTicks();
    mistakes_ += puzzle_->Mistakes();
    hints_ += puzzle_->HintsUsed();
}

void Autoplay::OnLevelComplete(zintra::Widget& screen) {
    Press(screen, "button_continue");
}

void Autoplay::OnLevelFail(zintra::Widget& screen) {
    Press(screen, "button_retry");
}

void Autoplay::OnPopup(zintra::Widget& screen) {
    // A popup's one button stays disabled until the popup may be closed: until then the tutorial's
    // text box asks for tiles of the puzzle under it.
    const Timing& timing = hand_.GetPace() == InputHand::Pace::Human ? kHumanTiming : kQuickTiming;
    // Half the reading time is 175 updates at the human pace and 2 at the quick one, where the
    // look time of 5 has already covered it. Until the button can be pressed, control falls
    // through to the puzzle below.
    if (tick_ - screenSince_ >= timing.read / 2 && Press(screen, "button_ok")) {
        return;
    }
    // The play screen itself is passed on, not the popup, so OnPlay sees the same id and keeps its
    // PuzzlePlayer.
    if (zintra::Widget* play = reader_.Screen("PlayPuzzleMenu")) {
        OnPlay(*play);
    }
}

void Autoplay::OnCredits(zintra::Widget& screen) {
    if (AtCrossroads()) {
        return;
    }
    if (Target()) {
        Press(screen, "button_menu");
        return;
    }
    // No target can mean that all is played or that the rest is locked. The count tells them
    // apart: 0 left ends with exit code 0, while 3 left ends with code 1 and "3 puzzles cannot be
    // opened".
    int left = order_.Left(catalogue_);
    if (left == 0) {
        Finish(0, "every puzzle played; the credits are on");
    } else {
        Finish(1, "error: " + std::to_string(left) + " puzzles cannot be opened");
    }
}

void Autoplay::OnPauseMenu(zintra::Widget& screen) {
    // The options over a puzzle go back with Resume, over the main menu with OK.
    if (!Press(screen, "button_resume")) {
        // Not reached during the retry gap after a click on Resume, because Press still returns
        // true then.
        Press(screen, "button_ok");
    }
}

void Autoplay::OnInfoScreen(zintra::Widget& screen) {
    Press(screen, "button_menu");
}

} // namespace glimmora
