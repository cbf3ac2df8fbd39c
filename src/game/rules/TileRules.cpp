/*
 * Runs the rules of a grid puzzle in which filled tiles are revealed and empty ones marked, with
 * run lengths as clues for each column and row. A press picks the action, dragging stretches a
 * straight line, and the release sends each tile of it through ApplyTool, which settles the tile,
 * counts mistakes and remaining filled tiles, and refreshes the clues. Animations are started
 * through the view under fresh ids; OnAnimationFinished looks an id up in the pending sets to
 * decide what follows. mode_ and enabled_ gate the input, and EndGrid resets both.
 */
#include "game/rules/TileRules.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace glimmora {

namespace {

// Turns a distance in tiles into a step along the line: -3 gives -1, 0 gives 0 and 4 gives 1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// The runs of non-zero values along one line, as unfinished clues.
std::vector<ClueEntry> RunsOf(const std::vector<int32_t>& line) {
    std::vector<ClueEntry> clues;
    int run = 0;
    // The index goes one past the end so that a run touching the far edge is closed as well: 1, 1,
    // 0, 1 gives the clues 2 and 1.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != 0) {
            ++run;
        } else if (run > 0) {
            clues.push_back({run, false});
            run = 0;
        }
    }
    return clues;
}

} // namespace

ClueCell ComputeClueCell(int size, int tileSize, int maxNumberCount, int offsetX, int offsetY) {
    // At least one clue cell, so that missing constants or rules cannot divide by zero.
    int k = std::max(1, std::min(maxNumberCount, (size + 1) / 2));
    // A line of `size` tiles holds at most (size + 1) / 2 runs. For size 10, at most 4 numbers and
    // an offset of 100, k is min(4, 5) = 4 and a cell gets 100 / 4 = 25, or the tile size if that
    // is smaller.
    return {std::min(tileSize, offsetX / k), std::min(tileSize, offsetY / k)};
}

// size_ is taken from the solution before the solution is moved away. Members are initialised in
// declaration order, so size_ has to stay declared ahead of solution_.
TileRules::TileRules(SolutionGrid solution, int maxMistakes, int maxTrails)
    : size_(static_cast<int>(solution.size())), solution_(std::move(solution)), maxMistakes_(maxMistakes),
      maxTrails_(maxTrails) {
    // Data that is not square must not lead the rules outside the grid: short columns read as
    // empty tiles and longer ones are cut to the size.
    for (std::vector<int32_t>& column : solution_) {
        column.resize(size_, 0);
    }
    states_.assign(size_, std::vector<TileState>(size_, TileState::Untouched));
    columnClues_.resize(size_);
    rowClues_.resize(size_);
    for (int i = 0; i < size_; ++i) {
        columnClues_[i] = RunsOf(solution_[i]);
        // The grid is stored by column, as [x][y], so a row has to be gathered first. The same
        // pass visits each tile once, which makes it the place to count the filled ones.
        std::vector<int32_t> row(size_);
        for (int x = 0; x < size_; ++x) {
            row[x] = solution_[x][i];
            if (solution_[x][i] != 0) {
                ++remaining_;
            }
        }
        rowClues_[i] = RunsOf(row);
    }
}

// A line without clues has no filled tile, so all its tiles can be settled before play. A tile in
// both an empty column and an empty row is resolved by the first pass and skipped by the second,
// so it animates once.
void TileRules::InitHoles() {
    for (int i = 0; i < size_; ++i) {
        if (columnClues_[i].empty()) {
            for (int y = 0; y < size_; ++y) {
                if (states_[i][y] == TileState::Untouched) {
                    states_[i][y] = TileState::Resolved;
                    // The id goes into no pending set, so OnAnimationFinished does nothing when
                    // this animation ends.
                    View().StartTileAnimation(NewId(), {i, y}, "init_hole", 0);
                }
            }
        }
    }
    for (int i = 0; i < size_; ++i) {
        if (rowClues_[i].empty()) {
            for (int x = 0; x < size_; ++x) {
                if (states_[x][i] == TileState::Untouched) {
                    states_[x][i] = TileState::Resolved;
                    View().StartTileAnimation(NewId(), {x, i}, "init_hole", 0);
                }
            }
        }
    }
}

void TileRules::StartClueIntros() {
    // Line by line, the column's clues before the row's, so the intros' random delays are drawn in
    // that order.
    for (int line = 0; line < size_; ++line) {
        for (int kind = 0; kind < 2; ++kind) {
            const std::vector<ClueEntry>& clues = kind == 0 ? columnClues_[line] : rowClues_[line];
            for (int clue = 0; clue < static_cast<int>(clues.size()); ++clue) {
                int id = NewId();
                // The id is registered before the view starts the intro, so that the report of its
                // end finds it.
                pendingClueIntros_.insert(id);
                View().StartClueIntro(id, kind, line, clue);
            }
        }
    }
    // Play waits for the intros, even when the screen enabled the grid before.
    enabled_ = false;
    // A grid without filled tiles has no clues and so no intro whose end could enable play; that
    // has to happen here.
    if (pendingClueIntros_.empty()) {
        enabled_ = true;
        View().OnClueIntrosEnded();
    }
}

// A positive code uses the selected tool and 0 marks whatever the tool. A negative code asks for
// the next tool in toggle mode, and otherwise marks unless the right button is disabled.
void TileRules::OnPress(int x, int y, int code) {
    // Only presses on the tile area count; the far edge belongs to no tile.
    if (x < 0 || y < 0 || x >= size_ * tileSize_ || y >= size_ * tileSize_) {
        return;
    }
    // A size without rules has a limit of 0; its first mistake ends the puzzle, so a limit of 0
    // must not stop the first press.
    if (mode_ != ActionMode::None || !enabled_ || mistakes_ >= std::max(maxMistakes_, 1)) {
        mode_ = ActionMode::None; // a second button during a drag cancels it
    } else if (code > 0) {
        mode_ = toolIsMark_ ? ActionMode::Mark : ActionMode::Reveal;
    } else if (code == 0) {
        mode_ = ActionMode::Mark;
    } else if (toggleMode_ != nullptr && *toggleMode_) {
        View().RequestNextTool();
        mode_ = ActionMode::None;
    } else if (rightButtonDisabled_) {
        mode_ = ActionMode::None;
    } else {
        mode_ = ActionMode::Mark;
    }
    View().UpdateCursor();
    pressTile_ = currentTile_ = {x / tileSize_, y / tileSize_};
}

void TileRules::OnPointerMoved(int x, int y) {
    if (mode_ != ActionMode::None) {
        return; // a held press follows drags only
    }
    TilePos tile{x / tileSize_, y / tileSize_};
    // Without a held press both tiles follow the pointer together, and a repaint is asked for only
    // when the tile changes.
    if (!(tile == currentTile_) || !(tile == pressTile_)) {
        pressTile_ = currentTile_ = tile;
        View().Repaint();
    }
}

void TileRules::OnPointerDragged(int x, int y) {
    // A pointer outside the grid counts as the nearest edge tile. The inner max keeps the upper
    // bound from falling below 0 on an empty grid, as clamp needs ordered bounds.
    int tx = std::clamp(x / tileSize_, 0, std::max(size_ - 1, 0));
    int ty = std::clamp(y / tileSize_, 0, std::max(size_ - 1, 0));
    // Lines are straight: the longer leg wins and ties go to vertical.
    TilePos tile = std::abs(ty - pressTile_.y) >= std::abs(tx - pressTile_.x) ? TilePos{pressTile_.x, ty}
                                                                              : TilePos{tx, pressTile_.y};
    if (!(tile == currentTile_)) {
        currentTile_ = tile;
        View().Repaint();
    }
}

void TileRules::OnRelease(int x, int y) {
    // The release position counts as a last drag, so the line ends there even if no drag event
    // reported it.
    OnPointerDragged(x, y);
    if (mode_ == ActionMode::None) {
        return;
    }
    int dx = 0;
    int dy = 0;
    // The line is straight, so at most one of dx and dy is non-zero. From (2, 5) to (2, 3) dy is
    // -1 and count is 3, which covers y 5, 4 and 3; a click without a drag has both at 0 and a
    // count of 1.
    if (pressTile_.x == currentTile_.x) {
        dy = Sign(currentTile_.y - pressTile_.y);
    } else {
        dx = Sign(currentTile_.x - pressTile_.x);
    }
    OnLineApplied(pressTile_.x, pressTile_.y, currentTile_.x, currentTile_.y, dx, dy);
    int count =
        std::max(std::abs(currentTile_.x - pressTile_.x), std::abs(currentTile_.y - pressTile_.y)) + 1;
    int delay = 0;
    // The shared delay makes the tiles animate one after another. If a tile ends the grid, EndGrid
    // clears mode_ and the check in CanAct then refuses the rest of the line.
    for (int k = 0; k < count; ++k) {
        ApplyTool(pressTile_.x + k * dx, pressTile_.y + k * dy, delay);
    }
    mode_ = ActionMode::None;
    View().UpdateCursor();
    View().Repaint();
    AfterRelease();
}

void TileRules::OnPointerEntered() {
    hovering_ = true;
    View().UpdateCursor();
}

void TileRules::OnPointerLeft() {
    hovering_ = false;
    View().UpdateCursor();
    View().Repaint();
}

bool TileRules::CanAct(int x, int y, int tool) {
    // The mode is tested as a bit mask, so the values of ActionMode have to agree with kRevealTool
    // and kMarkTool.
    return (static_cast<int>(mode_) & tool) != 0;
}

void TileRules::SetToolIsMark(bool mark) {
    toolIsMark_ = mark;
    View().UpdateCursor();
}

int TileRules::CursorImage() const {
    if (!hovering_) {
        return -1;
    }
    // A held press decides the image; the selected tool counts only while no action is under way.
    bool reveal = mode_ == ActionMode::Reveal || (mode_ == ActionMode::None && !toolIsMark_);
    return reveal ? 0 : 1;
}

// Takes one of the maxTrails_ places for sparkling trails. After a true the caller must put the
// trail's id into sparkling_, because OnAnimationFinished gives the place back only for ids found
// there.
bool TileRules::TakeSparkle() {
    if (sparklingTrails_ < maxTrails_) {
        ++sparklingTrails_;
        return true;
    }
    return false;
}

// Settles one tile for good; a resolved tile is never acted on again. Revealing a filled tile and
// marking an empty one are right, the other two pairings are mistakes. `delay` is the start time
// of this tile's animations and is moved on only when the tile was acted on.
void TileRules::ApplyTool(int x, int y, int& delay) {
    if (!Inside(x, y) || states_[x][y] == TileState::Resolved) {
        return;
    }
    // Each tool is asked once: the tutorial grid takes a tile's request when it agrees.
    bool reveal = CanAct(x, y, kRevealTool);
    if (!reveal && !CanAct(x, y, kMarkTool)) {
        return;
    }
    bool filled = solution_[x][y] != 0;
    std::string kind;
    states_[x][y] = TileState::Resolved;
    if (reveal) {
        if (filled) {
            kind = "solid";
            // The meter is null while a hinted tile is applied, which keeps hints from earning
            // fill toward further hints.
            if (hintMeter_ != nullptr) {
                int id = NewId();
                bool sparkling = TakeSparkle();
                revealTrails_.insert(id);
                if (sparkling) {
                    sparkling_.insert(id);
                }
                View().StartRevealTrail(id, {x, y}, delay, sparkling);
            }
            FilledTileResolved();
        } else {
            kind = "invalid_hole";
            if (mistakeMeter_ != nullptr) {
                int id = NewId();
                mistakeTrails_.insert(id);
                // mistakes_ is passed before CountMistake raises it, so the first mistake's trail
                // gets 0, the second 1.
                View().StartMistakeTrail(id, {x, y}, "incorrectly_revealed_hole", delay, mistakes_);
            }
            CountMistake();
        }
    } else if (filled) {
        kind = "invalid_solid";
        if (mistakeMeter_ != nullptr) {
            int id = NewId();
            mistakeTrails_.insert(id);
            View().StartMistakeTrail(id, {x, y}, "incorrectly_revealed_tile", delay, mistakes_);
        }
        CountMistake();
        // A filled tile marked by mistake is settled too and can't be revealed later, so it has to
        // leave the remaining count or the grid could never be finished.
        FilledTileResolved();
    } else {
        kind = "hole";
    }
    int id = NewId();
    pendingTiles_.insert(id);
    View().StartTileAnimation(id, {x, y}, "tile_" + kind, delay);
    delay += 11;
    // The clues are worked out from states_, so this has to follow the change to Resolved above.
    UpdateClues(x, y);
}

void TileRules::FilledTileResolved() {
    --remaining_;
    if (remaining_ == 0) {
        EndGrid();
    }
}

void TileRules::CountMistake() {
    ++mistakes_;
    // The introduction to mistakes is shown once, for as long as the flag behind madeMistake_
    // stays set, and not for a mistake that ends the grid.
    if (mistakes_ >= maxMistakes_) {
        EndGrid();
    } else if (madeMistake_ != nullptr && !*madeMistake_) {
        *madeMistake_ = true;
        View().ShowMistakeIntro();
    }
}

// Serves both endings, the last filled tile and the last allowed mistake. Trails may still be in
// flight at this point.
void TileRules::EndGrid() {
    mode_ = ActionMode::None;
    enabled_ = false;
    View().OnGridEnded();
}

void TileRules::UpdateClues(int x, int y) {
    UpdateLineClues(columnClues_[x], true, x);
    UpdateLineClues(rowClues_[y], false, y);
}

bool TileRules::IsResolvedFilled(bool column, int line, int i) const {
    int x = column ? line : i;
    int y = column ? i : line;
    return states_[x][y] == TileState::Resolved && solution_[x][y] != 0;
}

// Works out the done flags of one line afresh after each change. A clue is done when its run can
// be told from the resolved tiles, counted from either end of the line, or when all filled tiles
// of the line are resolved.
void TileRules::UpdateLineClues(std::vector<ClueEntry>& clues, bool column, int line) {
    auto state = [&](int i) { return column ? states_[line][i] : states_[i][line]; };
    auto filled = [&](int i) { return (column ? solution_[line][i] : solution_[i][line]) != 0; };
    auto resolvedFilled = [&](int i) { return IsResolvedFilled(column, line, i); };
    int count = static_cast<int>(clues.size());
    // An index outside the clues gives -1, which no run length equals.
    auto lengthOf = [&](int r) { return r >= 0 && r < count ? clues[r].length : -1; };
    auto markDone = [&](int r) {
        if (r >= 0 && r < count) {
            clues[r].done = true;
        }
    };

    bool complete = true;
    for (int i = 0; i < size_; ++i) {
        // Untouched empty tiles don't matter here: once every filled tile is resolved, all the
        // clues are done.
        if (filled(i) && state(i) != TileState::Resolved) {
            complete = false;
        }
    }
    for (ClueEntry& clue : clues) {
        clue.done = complete;
    }
    if (complete) {
        return;
    }

    // From the front: runs closed by a resolved empty tile, up to the first untouched tile.
    int r = -1;
    int run = 0;
    int stop = size_;
    bool ended = false;
    // With tiles 1, 1, 0, 1, 0 and the first three resolved, the run of 2 is closed at index 2 and
    // marks clue 0, and the scan stops at index 3. A run that meets an untouched tile stays open,
    // since it might go on.
    for (int i = 0; i < size_ && !ended; ++i) {
        if (state(i) == TileState::Untouched) {
            stop = i;
            ended = true;
        } else if (filled(i)) {
            if (i == 0 || !resolvedFilled(i - 1)) {
                ++r;
            }
            ++run;
        } else if (run > 0) {
            if (run != lengthOf(r)) {
                stop = i - run;
                ended = true;
            } else {
                markDone(r);
            }
            run = 0;
        }
    }
    if (!ended && run > 0 && run == lengthOf(r)) {
        markDone(r);
    }

    // From the back, as far as the line is resolved without a gap.
    if (stop > size_ - 1) {
        return;
    }
    // j starts past the last clue and goes down by one at each new run. With tiles 1, 1, 0, 1, 0
    // and only the first untouched, the run at index 3 is closed at index 2 and marks clue 1; the
    // tile at index 1 borders the untouched one, so clue 0 stays open.
    int j = count;
    run = 0;
    int i = size_ - 1;
    for (; i >= stop && state(i) != TileState::Untouched; --i) {
        if (filled(i)) {
            ++run;
            if (i == size_ - 1 || !resolvedFilled(i + 1)) {
                --j;
            }
        } else if (run > 0) {
            if (run != lengthOf(j)) {
                return;
            }
            markDone(j);
            run = 0;
        }
    }
    // A run still open after the loop counts only if the scan got past `stop`, not if an untouched
    // tile ended it.
    if (i < stop && run > 0 && run == lengthOf(j)) {
        markDone(j);
    }
}

// Sends trails from (px, py) to as many as n random filled tiles that are still untouched. The
// tiles are not resolved here but when their trails end, in OnAnimationFinished.
void TileRules::RevealHint(float px, float py, int n) {
    std::vector<TilePos> candidates;
    for (int x = 0; x < size_; ++x) {
        for (int y = 0; y < size_; ++y) {
            // A tile already picked by a hint reads 3 and is left out.
            if (solution_[x][y] == 1 && states_[x][y] == TileState::Untouched) {
                candidates.push_back({x, y});
            }
        }
    }
    // A shuffle in which each entry swaps with a random one at or before its place, so the first
    // `take` entries are a random choice without repeats.
    for (size_t k = 1; k < candidates.size(); ++k) {
        std::uniform_int_distribution<size_t> pick(0, k);
        std::swap(candidates[k], candidates[pick(random_)]);
    }
    // A negative n counts as 0, and 3 candidates with n = 5 give 3.
    size_t take = std::min(candidates.size(), static_cast<size_t>(std::max(n, 0)));
    int delay = 0;
    for (size_t k = 0; k < take; ++k) {
        TilePos tile = candidates[k];
        int id = NewId();
        bool sparkling = TakeSparkle();
        if (sparkling) {
            sparkling_.insert(id);
        }
        hintTrails_[id] = tile;
        // 1 becomes 3: still non-zero and so filled for every other rule, but no longer equal to
        // 1, so a second hint can't pick the tile while the trail is on its way.
        solution_[tile.x][tile.y] |= 2;
        View().StartHintTrail(id, px, py, tile, delay, sparkling);
        delay += 11;
    }
}

void TileRules::OnAnimationFinished(int id) {
    // Checked first and without returning, because a sparkling trail's id is also in revealTrails_
    // or hintTrails_.
    bool wasSparkling = sparkling_.erase(id) != 0;
    if (wasSparkling) {
        --sparklingTrails_;
    }
    if (pendingTiles_.erase(id) != 0) {
        return;
    }
    if (pendingClueIntros_.erase(id) != 0) {
        if (pendingClueIntros_.empty()) {
            enabled_ = true;
            View().OnClueIntrosEnded();
        }
        return;
    }
    if (revealTrails_.erase(id) != 0) {
        // The meter fills when the trail arrives, not when the tile is revealed.
        if (hintMeter_ != nullptr) {
            hintMeter_->AddFill(1);
        }
        return;
    }
    if (mistakeTrails_.erase(id) != 0) {
        if (mistakeMeter_ != nullptr) {
            mistakeMeter_->AddMark();
        }
        return;
    }
    auto hint = hintTrails_.find(id);
    if (hint != hintTrails_.end()) {
        // The tile is copied because erasing the entry ends the life of what `hint` refers to.
        TilePos tile = hint->second;
        hintTrails_.erase(hint);
        // A hinted tile shows as revealed and counts toward completion but feeds no bulb.
        ActionMode savedMode = mode_;
        HintFillTarget* savedMeter = hintMeter_;
        // Reveal is forced so that the hint works with any tool and with no press held, and the
        // player's own mode is put back afterwards. If the player resolved the tile while the
        // trail was under way, ApplyTool returns without effect.
        mode_ = ActionMode::Reveal;
        hintMeter_ = nullptr;
        int delay = 0;
        ApplyTool(tile.x, tile.y, delay);
        // The last hinted tile may have ended the grid; the end stands.
        mode_ = remaining_ == 0 ? ActionMode::None : savedMode;
        hintMeter_ = savedMeter;
    }
}

bool TileRules::HasTrailsInFlight() const {
    // Tile animations and clue intros are not trails and don't count here.
    return !revealTrails_.empty() || !mistakeTrails_.empty() || !hintTrails_.empty();
}

bool TileRules::IsFailed() {
    // Failure is reported only after the last mistake trail has ended and the meter shows all its
    // marks, and it then stays true. Without a mistake meter this never turns true.
    if (!failed_ && mistakes_ >= maxMistakes_ && mistakeTrails_.empty() && mistakeMeter_ != nullptr &&
        mistakeMeter_->ShownMarks() >= mistakeMeter_->Capacity()) {
        failed_ = true;
    }
    return failed_;
}

} // namespace glimmora
