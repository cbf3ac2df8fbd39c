/*
 * Plays one puzzle by queueing mouse input, one decision per Step. A step records the progress,
 * leaves the grid alone while it takes no input, serves a running tutorial script first, and
 * otherwise tries a planned hint, a planned wrong dig and then the planner's next line. Step
 * returns true exactly when it has queued input. The dice_ are shared by all choices, so adding,
 * removing or reordering a draw changes the ones after it.
 */
#include "game/autoplay/PuzzlePlayer.h"

#include "controls/ButtonWidget.h"
#include "game/autoplay/InputHand.h"
#include "game/autoplay/ScreenReader.h"
#include "game/play/HintMeter.h"
#include "game/play/PlayTileGrid.h"
#include "game/play/TutorialGrid.h"
#include "game/rules/PlayerState.h"

#include <algorithm>
#include <vector>

namespace glimmora {

namespace {

// One in kChanceOf puzzles gets a hint, one in kChanceOf a wrong dig; one in kChanceOf lines that
// are dug also get their empty tiles marked.
constexpr uint32_t kChanceOf = 4;

// The solution is read only for resolved tiles; the others stay Unknown, so the planner learns
// nothing the grid does not show.
std::vector<Cell> ShownCells(const TileRules& rules) {
    int size = rules.Size();
    std::vector<Cell> cells(static_cast<size_t>(size) * size, Cell::Unknown);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (rules.StateAt(x, y) == TileState::Resolved) {
                cells[y * size + x] = rules.SolutionAt(x, y) != 0 ? Cell::Filled : Cell::Empty;
            }
        }
    }
    return cells;
}

Clue Lengths(const std::vector<ClueEntry>& clues) {
    Clue lengths;
    for (const ClueEntry& entry : clues) {
        lengths.push_back(entry.length);
    }
    return lengths;
}

std::unique_ptr<GridPlanner> MakePlanner(const TileRules& rules) {
    std::vector<Clue> rows;
    std::vector<Clue> columns;
    for (int i = 0; i < rules.Size(); ++i) {
        rows.push_back(Lengths(rules.RowClues(i)));
        columns.push_back(Lengths(rules.ColumnClues(i)));
    }
    return std::make_unique<GridPlanner>(std::move(rows), std::move(columns));
}

bool IsHuman(const InputHand& hand) {
    return hand.GetPace() == InputHand::Pace::Human;
}

} // namespace

// The same puzzle, attempt and seed start the same dice, while a new attempt after a loss rolls
// differently.
PuzzlePlayer::PuzzlePlayer(const PuzzleRef& puzzle, int attempt, uint32_t seed) : puzzle_(puzzle) {
    std::seed_seq mixed{seed, static_cast<uint32_t>(puzzle.mode), static_cast<uint32_t>(puzzle.set),
                        static_cast<uint32_t>(puzzle.puzzle), static_cast<uint32_t>(attempt)};
    dice_.seed(mixed);
    // A first draw of 12 plans a hint, since 12 % 4 is 0; a second draw of 21 then sets it after 5
    // dug lines, and the range is 0 to 7.
    if (dice_() % kChanceOf == 0) {
        hintAfter_ = static_cast<int>(dice_() % 8);
    }
    if (dice_() % kChanceOf == 0) {
        slipAfter_ = static_cast<int>(dice_() % 8);
    }
}

PuzzlePlayer::~PuzzlePlayer() = default;

bool PuzzlePlayer::Step(PlayTileGrid& grid, HintMeter* hints, const ScreenReader& screen, InputHand& hand,
                        int tick) {
    TileRules& rules = grid.Rules();
    mistakes_ = rules.Mistakes();
    hintsUsed_ = hints ? hints->Bulbs().HintsUsed() : hintsUsed_;
    // Tested before the disabled check, so the solving tick is noted even if the grid no longer
    // takes input. Later steps keep the first tick.
    if (rules.Remaining() == 0) {
        solvedTick_ = solvedTick_ < 0 ? tick : solvedTick_;
        return false;
    }
    if (grid.IsDisabled() || !rules.IsEnabled() || rules.Mode() != ActionMode::None || rules.IsFailed()) {
        return false;
    }
    // The clock starts at the first step on which the grid accepts play, so waiting before that is
    // not counted.
    startTick_ = startTick_ < 0 ? tick : startTick_;
    auto* tutorial = dynamic_cast<TutorialGrid*>(&grid);
    if (tutorial && !tutorial->ScriptFinished()) {
        // The tutorial's requests, and nothing else, until its script is done.
        std::vector<GridStroke> strokes = TutorialStrokes(*tutorial);
        if (strokes.empty()) {
            return false;
        }
        hand.Pause(IsHuman(hand) ? 40 : 0);
        for (const GridStroke& stroke : strokes) {
            StrokeTiles(stroke, grid, screen, hand);
        }
        return true;
    }
    if (!planner_) {
        planner_ = MakePlanner(rules);
    }
    // The planner is refreshed before anything below asks it, which also brings in tiles resolved
    // by the tutorial, a hint or a wrong dig.
    planner_->See(ShownCells(rules));
    bool human = IsHuman(hand);
    const PlayerState* player = PlayerState::Current();
    bool toggleMode = player && player->toggleMode;
    if (rules.ToolIsMark()) {
        // The left button marks: in toggle mode a right press on the grid brings the digging tool back.
        if (toggleMode) {
            StrokeTiles({true, {0, 0}, {0, 0}}, grid, screen, hand);
            return true;
        }
        return false;
    }
    // UseHint comes last because it queues a click as soon as it succeeds. If no lit bulb can be
    // clicked, hintAfter_ stays set and the next step tries again.
    if (hintAfter_ >= 0 && lines_ >= hintAfter_ && UseHint(hints, screen, hand)) {
        hintAfter_ = -1;
        return true;
    }
    // The slip must leave the puzzle playable: with a maximum of 3 it may happen at 0 or 1
    // mistakes, but not at 2. It stays planned until the planner knows an untouched empty tile.
    if (slipAfter_ >= 0 && lines_ >= slipAfter_ && rules.Mistakes() + 1 < rules.MaxMistakes()) {
        if (std::optional<TilePos> tile = planner_->KnownEmptyTile(dice_())) {
            slipAfter_ = -1;
            hand.Pause(human ? 30 : 0);
            StrokeTiles({false, *tile, *tile}, grid, screen, hand);
            return true;
        }
    }
    // Right-button marking is ruled out in toggle mode, where a right press switches the tool. The
    // dice are rolled only when marking is possible.
    bool marks = !toggleMode && !rules.RightButtonDisabled() && dice_() % kChanceOf == 0;
    std::vector<GridStroke> strokes = NextStrokes(grid, marks);
    if (strokes.empty()) {
        // Nothing more by reasoning: tiles that a hint is still bringing may help, or a lit bulb.
        if (rules.HasTrailsInFlight() || planner_->Confused()) {
            return false;
        }
        // Stuck means that reasoning gave no line and no lit bulb could be clicked; a hint that
        // was clicked clears it.
        stuck_ = !UseHint(hints, screen, hand);
        return !stuck_;
    }
    hand.Pause(human ? 25 + static_cast<int>(dice_() % 50) : 0);
    for (const GridStroke& stroke : strokes) {
        StrokeTiles(stroke, grid, screen, hand);
    }
    // Only lines found by reasoning count towards hintAfter_ and slipAfter_; tutorial strokes,
    // hints and slips do not.
    lines_ += 1;
    return true;
}

std::vector<GridStroke> PuzzlePlayer::NextStrokes(PlayTileGrid& grid, bool withMarks) {
    return planner_->NextLine(withMarks);
}

std::vector<GridStroke> PuzzlePlayer::TutorialStrokes(const TutorialGrid& grid) {
    const TileRules& rules = grid.Rules();
    int size = rules.Size();
    std::vector<TilePos> asked;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (grid.RequestAt(x, y) != TutorialGrid::kNoRequest) {
                asked.push_back({x, y});
            }
        }
    }
    if (asked.empty()) {
        return {};
    }
    // Requests on one line, of one tool and with nothing untouched between them that is not
    // asked for, go in one stroke (a tutorial may want them so); others one tile at a time.
    int request = grid.RequestAt(asked.front().x, asked.front().y);
    // The tiles were gathered row by row, so first and last are the two ends if all requests lie
    // on one line.
    TilePos first = asked.front();
    TilePos last = asked.back();
    bool oneLine = first.x == last.x || first.y == last.y;
    int dx = (last.x > first.x) - (last.x < first.x);
    int dy = (last.y > first.y) - (last.y < first.y);
    // For requests at (1,2) and (4,2) the walk visits x 1 to 4. An untouched tile without a
    // request at x 2 ends it, and the two go as separate strokes. A single request has no
    // direction and stops after its own check.
    for (TilePos at = first; oneLine; at = {at.x + dx, at.y + dy}) {
        int here = grid.RequestAt(at.x, at.y);
        oneLine = here == request || (here == TutorialGrid::kNoRequest && rules.StateAt(at.x, at.y) == TileState::Resolved);
        if (at == last || (dx == 0 && dy == 0)) {
            break;
        }
    }
    // The walk sees only the tiles between the ends. With (2,0), (4,1) and (2,2) the ends share a
    // column, yet the middle request lies off it and would be lost in a single stroke.
    oneLine = oneLine && std::all_of(asked.begin(), asked.end(), [&](TilePos at) {
        return (at.x == first.x && dx == 0) || (at.y == first.y && dy == 0);
    });
    if (oneLine) {
        return {{request == TutorialGrid::kMarkRequest, first, last}};
    }
    std::vector<GridStroke> strokes;
    for (TilePos at : asked) {
        strokes.push_back({grid.RequestAt(at.x, at.y) == TutorialGrid::kMarkRequest, at, at});
    }
    return strokes;
}

void PuzzlePlayer::StrokeTiles(const GridStroke& stroke, PlayTileGrid& grid, const ScreenReader& screen,
                               InputHand& hand) {
    float tile = static_cast<float>(grid.Rules().TileSize());
    // Aiming at the middle keeps the pointer off tile borders: with 32-pixel tiles, tile (3,1)
    // gives the grid point (112, 48), which ToGame then maps to game coordinates.
    auto middle = [&](TilePos at) {
        return screen.ToGame(grid, (static_cast<float>(at.x) + 0.5f) * tile,
                             (static_cast<float>(at.y) + 0.5f) * tile);
    };
    hand.Stroke(middle(stroke.from), middle(stroke.to), stroke.mark ? InputHand::kRight : InputHand::kLeft);
}

bool PuzzlePlayer::UseHint(HintMeter* hints, const ScreenReader& screen, InputHand& hand) {
    if (!hints || hints->Bulbs().NumHints() < 1) {
        return false;
    }
    // The meter's buttons lie over its bulbs, in bulb order.
    std::vector<zintra::ButtonWidget*> buttons = screen.ChildButtons(*hints);
    for (int bulb = 0; bulb < HintBulbs::kBulbCount && bulb < static_cast<int>(buttons.size()); ++bulb) {
        if (!hints->Bulbs().IsLit(bulb)) {
            continue;
        }
        if (std::optional<zintra::FPoint> at = screen.ClickPoint(*buttons[bulb])) {
            // The pause is queued only once there is a point to click; otherwise a failed try
            // would delay whatever event comes next.
            hand.Pause(hand.GetPace() == InputHand::Pace::Human ? 40 : 0);
            hand.Click(*at);
            return true;
        }
    }
    return false;
}

} // namespace glimmora
