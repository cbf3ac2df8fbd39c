#pragma once

#include "game/rules/GridText.h"

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace glimmora {

enum class TileState : int32_t { Untouched = 0, Resolved = 1 };

// What the press being held will do to the tiles of its line.
enum class ActionMode : int32_t { None = 0, Reveal = 1, Mark = 2 };

// Tool bits asked of CanAct.
inline constexpr int kRevealTool = 1;
inline constexpr int kMarkTool = 2;

// One number of a clue line: the length of a run of filled tiles; done once the run is known
// to be fully resolved (its number is greyed).
struct ClueEntry {
    int32_t length = 0;
    bool done = false;

    bool operator==(const ClueEntry&) const = default;
};

// A tile position: x the column, y the row.
struct TilePos {
    int x = 0;
    int y = 0;

    bool operator==(const TilePos&) const = default;
};

// The cell of one clue number: a line of W tiles has at most ceil(W / 2) clues, and they must fit
// the room left of (rows) and above (columns) the tile area.
struct ClueCell {
    int width = 0;
    int height = 0;
};
// `maxNumberCount` is the constant "max_number_count"; the offsets are the grid rules' for W.
ClueCell ComputeClueCell(int size, int tileSize, int maxNumberCount, int offsetX, int offsetY);

// What the rules ask of the hint meter: the meter implements it.
class HintFillTarget {
public:
    virtual ~HintFillTarget() = default;
    virtual void AddFill(int n) = 0;
};

// What the rules ask of the mistake meter: marks land there and the loss waits for the last one.
class MistakeMarkTarget {
public:
    virtual ~MistakeMarkTarget() = default;
    virtual void AddMark() = 0;
    virtual int ShownMarks() const = 0;
    virtual int Capacity() const = 0;
};

// The effects the rules start and the calls they make on the play screen. The grid widget draws
// them; every operation does nothing by default, so the rules run without any of it. Each
// animation is started under an id that the rules chose; the owner reports its end through
// TileRules::OnAnimationFinished(id).
class TileRulesView {
public:
    virtual ~TileRulesView() = default;
    // The tile animation `name` ("tile_solid", "tile_hole", ...) on tile (x, y), after `delay` ticks.
    virtual void StartTileAnimation(int id, TilePos tile, const std::string& name, int delay) {}
    // A "revealed_tile" trail from the tile to the hint meter's fill point.
    virtual void StartRevealTrail(int id, TilePos tile, int delay, bool sparkling) {}
    // A mistake trail (`name`) from the tile to the mistake meter's mark `slot`.
    virtual void StartMistakeTrail(int id, TilePos tile, const std::string& name, int delay, int slot) {}
    // A "revealed_tile" trail from the hint bulb at (fromX, fromY) on the screen to the tile.
    virtual void StartHintTrail(int id, float fromX, float fromY, TilePos tile, int delay, bool sparkling) {}
    // The intro of clue `clue` of column (kind 0) or row (kind 1) `line`.
    virtual void StartClueIntro(int id, int kind, int line, int clue) {}
    // The clue intros are over: show the clue numbers at full opacity.
    virtual void OnClueIntrosEnded() {}
    // The puzzle is complete or the mistake limit is reached (may come twice from one tile).
    virtual void OnGridEnded() {}
    // Toggle mode: a right press asks the screen for the next tool.
    virtual void RequestNextTool() {}
    // The player's first mistake ever: the "mistake_intro" notice.
    virtual void ShowMistakeIntro() {}
    virtual void UpdateCursor() {}
    virtual void Repaint() {}
};

// The rules of the playable tile grid, without any drawing: the solution and the tile states,
// the clues and their greying, the press-drag-release line with the reveal and mark tools,
// remaining tiles and mistakes, hints, and the loss test. The play grid widget owns one and feeds
// it the mouse in grid pixels; the tutorial grid narrows what the player may do through the
// virtual hooks.
class TileRules {
public:
    // `solution` is column-major and square (its column count is the size; short columns read as
    // empty); `maxMistakes` comes from the grid rules of the size, `maxTrails` from the constant
    // "max_trails_count".
    TileRules(SolutionGrid solution, int maxMistakes, int maxTrails);
    virtual ~TileRules() = default;

    TileRules(const TileRules&) = delete;
    TileRules& operator=(const TileRules&) = delete;

    // Borrowed collaborators, each may be null. `toggleMode` and `madeMistake` are the profile's
    // "toggle-mode" option and "made-mistake" flag.
    void SetView(TileRulesView* view) { view_ = view; }
    void SetHintMeter(HintFillTarget* meter) { hintMeter_ = meter; }
    void SetMistakeMeter(MistakeMarkTarget* meter) { mistakeMeter_ = meter; }
    void SetToggleModeOption(const bool* toggleMode) { toggleMode_ = toggleMode; }
    void SetMadeMistakeFlag(bool* madeMistake) { madeMistake_ = madeMistake; }

    // Pixels per tile; the widget takes it from its tile highlight image.
    void SetTileSize(int pixels) { tileSize_ = pixels > 0 ? pixels : 1; }
    int TileSize() const { return tileSize_; }
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    // Every tile of a line without clues is an empty tile; resolve them all at once.
    void InitHoles();
    // Starts one intro per clue; the grid enables itself when the last one ends.
    void StartClueIntros();

    // Mouse, in grid pixels: code 1 left, -1 right, 0 middle.
    void OnPress(int x, int y, int code);
    void OnPointerMoved(int x, int y);
    void OnPointerDragged(int x, int y);
    void OnRelease(int x, int y);
    void OnPointerEntered();
    void OnPointerLeft();

    // A used hint: `n` random untouched filled tiles get a trail from (px, py) and are revealed
    // when it lands.
    void RevealHint(float px, float py, int n);
    // The end of an animation the rules started (tile, trail or clue intro).
    void OnAnimationFinished(int id);
    // True once the mistake limit is reached and the mistake meter shows the last mark; latched.
    bool IsFailed();

    // Tutorial hooks; the tutorial grid overrides them.
    virtual void OnPlayStarted() {}
    // True when `tool` (kRevealTool or kMarkTool) shares a bit with the current mode.
    virtual bool CanAct(int x, int y, int tool);
    virtual void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) {}
    virtual void AfterRelease() {}

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void SetToolIsMark(bool mark);
    bool ToolIsMark() const { return toolIsMark_; }
    void SetRightButtonDisabled(bool disabled) { rightButtonDisabled_ = disabled; }
    bool RightButtonDisabled() const { return rightButtonDisabled_; }

    int Size() const { return size_; }
    int32_t SolutionAt(int x, int y) const { return solution_[x][y]; }
    TileState StateAt(int x, int y) const { return states_[x][y]; }
    const std::vector<ClueEntry>& ColumnClues(int x) const { return columnClues_[x]; }
    const std::vector<ClueEntry>& RowClues(int y) const { return rowClues_[y]; }
    int Remaining() const { return remaining_; }
    int Mistakes() const { return mistakes_; }
    int MaxMistakes() const { return maxMistakes_; }
    void SetMaxMistakes(int limit) { maxMistakes_ = limit; }
    ActionMode Mode() const { return mode_; }
    // Ends the line being dragged without applying it (the tutorial refuses a move).
    void CancelLine() { mode_ = ActionMode::None; }
    TilePos PressTile() const { return pressTile_; }
    TilePos CurrentTile() const { return currentTile_; }
    bool IsHovering() const { return hovering_; }
    // The cursor image while hovering: 0 reveal, 1 mark; -1 for the default cursor.
    int CursorImage() const;
    bool HasPendingTileAnimations() const { return !pendingTiles_.empty(); }
    int SparklingTrails() const { return sparklingTrails_; }
    bool HasTrailsInFlight() const;

private:
    void ApplyTool(int x, int y, int& delay);
    void FilledTileResolved();
    void CountMistake();
    void EndGrid();
    void UpdateClues(int x, int y);
    void UpdateLineClues(std::vector<ClueEntry>& clues, bool column, int line);
    bool IsResolvedFilled(bool column, int line, int i) const;
    int NewId() { return nextId_++; }
    TileRulesView& View() { return view_ != nullptr ? *view_ : noView_; }
    bool TakeSparkle();
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }

    int size_ = 0;
    SolutionGrid solution_;
    std::vector<std::vector<TileState>> states_; // [x][y] like the solution
    std::vector<std::vector<ClueEntry>> columnClues_;
    std::vector<std::vector<ClueEntry>> rowClues_;
    int remaining_ = 0;
    int mistakes_ = 0;
    int maxMistakes_ = 0;
    int maxTrails_ = 0;
    int sparklingTrails_ = 0;
    bool failed_ = false;
    bool enabled_ = false;
    bool hovering_ = false;
    bool toolIsMark_ = false;
    bool rightButtonDisabled_ = false;
    ActionMode mode_ = ActionMode::None;
    TilePos pressTile_;
    TilePos currentTile_;
    int tileSize_ = 1;

    int nextId_ = 1;
    std::set<int> pendingTiles_;
    std::set<int> pendingClueIntros_;
    std::set<int> revealTrails_; // reveal trail ids; the sparkling ones are in sparkling_
    std::set<int> mistakeTrails_;
    std::map<int, TilePos> hintTrails_;
    std::set<int> sparkling_;

    TileRulesView noView_;
    TileRulesView* view_ = nullptr;
    HintFillTarget* hintMeter_ = nullptr;
    MistakeMarkTarget* mistakeMeter_ = nullptr;
    const bool* toggleMode_ = nullptr;
    bool* madeMistake_ = nullptr;
    std::mt19937 random_;
};

} // namespace glimmora
