#pragma once

#include "core/Color.h"
#include "game/play/GridLayout.h"
#include "game/rules/PuzzleRef.h"
#include "game/rules/TileRules.h"
#include "script/AnimationWidget.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zintra {
class Font;
class Graphics;
class ImageSurface;
} // namespace zintra

namespace glimmora {

class Catalogue;
class HintMeter;
class MistakeMeter;
class PlayerState;

// What the grid tells the play screen. Every operation does nothing by default.
class GridScreen {
public:
    virtual ~GridScreen() = default;
    // The puzzle is complete or the mistake limit is reached; may come twice from one tile.
    virtual void OnGridEnded() {}
    // Toggle mode: a right press on the grid switches to the next tool.
    virtual void NextTool() {}
    // The player's first mistake ever: the "mistake_intro" notice.
    virtual void ShowMistakeIntro() {}
    // The cursor over the grid: 0 the reveal tool's, 1 the mark tool's, -1 the default cursor (the
    // pointer left the grid). The screen shows its tool cursors when the custom cursors are on.
    virtual void ShowGridCursor(int cursor) {}
    // A tile the failure explosion threw off the board. It is already a child of the grid's parent
    // and removes itself (and is deleted) once it has left the screen; the screen may watch its
    // removal to know when the last one has gone.
    virtual void AdoptFlyingTile(zintra::DynamicWidget* tile) {}
};

// The playable puzzle grid as a scripted widget: it feeds the mouse, in its own pixels, to the tile
// rules and shows what they decide. Each resolved tile gets the tile animation "tile_" + kind (a
// child playing that script, centred on the tile), correct reveals and mistakes send trails to the
// meters, clue numbers come in with "intro_number" animations, the tiles play "fade_tile" under the
// revealed picture, and a lost puzzle shakes the board and throws its tiles off the screen. The
// grid draws the board, the clue numbers and the hover and drag highlights itself. The tutorial
// grid derives from it and narrows play through the hooks.
//
// Images and scripts come from the data; a missing image is replaced by plain rectangles (and the
// fallback font for numbers) and a tile whose script does not exist is drawn as a plain look, so
// the game stays playable without the art.
class PlayTileGrid : public zintra::AnimationWidget {
public:
    // Copies the puzzle's solution, takes the mistake limit and clue margins for its size from the
    // catalogue and the constants ("max_trails_count", "max_number_count", "highlight_color_*"),
    // and looks its images up for the current player's platform tag. The grid starts disabled and
    // placed on the screen (Grid placement).
    PlayTileGrid(zintra::AnimationEnvironment& environment, Catalogue& catalogue, const PuzzleRef& ref);
    ~PlayTileGrid() override;

    const char* ClassName() const override { return "PlayTileGrid"; }

    TileRules& Rules();
    const TileRules& Rules() const;
    // Borrowed; may be null.
    void SetScreen(GridScreen* screen) { screen_ = screen; }
    // The profile whose "toggle-mode" and "show-numbers" options and "made-mistake" flag play reads;
    // the current player's at construction. Borrowed; may be null.
    void SetPlayer(PlayerState* player);
    // The meters the trails fly to and the rules count with; borrowed, null detaches.
    void SetHintMeter(HintMeter* meter);
    void SetMistakeMeter(MistakeMeter* meter);
    HintMeter* GetHintMeter() const { return hintMeter_; }
    MistakeMeter* GetMistakeMeter() const { return mistakeMeter_; }
    // Sizes the widget to the tile area.
    void SetTileSize(int pixels);

    // Finds an image by name; null when it is not loaded.
    using ImageLookup = std::function<zintra::ImageSurface*(const std::string&)>;
    // Looks up the board, highlight and digit images for this grid size and `deviceName`, and takes
    // the tile size from the tile highlight image when there is one.
    void LoadImages(const ImageLookup& lookup, const std::string& deviceName);
    const std::string& DeviceName() const { return deviceName_; }
    // The clue margins of the grid rules and the constant "max_number_count".
    void SetClueMargins(int offsetX, int offsetY, int maxNumberCount);
    void SetHighlightColor(const zintra::Color& color) { highlightColor_ = color; }
    // Draws clue numbers when "GridNumbers" is missing; borrowed, may be null.
    void SetFallbackFont(zintra::Font* font) { fallbackFont_ = font; }
    GridLayout Layout() const;
    // Centres the board vertically on a screen `screenHeight` high, the same margin left of the
    // clue margin; the play screen then sets its own x.
    void PlaceOnScreen(int screenHeight);
    ClueCell ClueCellSize() const { return clueCell_; }
    // 0 until the clue intros have ended, then 1; the end sequence fades it.
    float NumbersOpacity() const { return numbersOpacity_; }
    void SetNumbersOpacity(float opacity) { numbersOpacity_ = opacity; }
    // The solved puzzle's end sequence: the numbers fade out by 0.01 per update.
    void FadeOutNumbers() { numbersFading_ = true; }
    // The look of tile (x, y) after the last tile animation it got.
    TileLook TileLookAt(int x, int y) const;
    // The tile animation last started on (x, y); null for an untouched tile.
    zintra::AnimationWidget* TileEffect(int x, int y) const;
    // Whether the row and column highlights and the drag line show now.
    bool ShowsHighlights() const;

    // Script command of the play screen: every line without clues is resolved as empty.
    void InitHoles();
    // Shows the clue numbers with their intros; the grid enables itself when the last has ended.
    void ShowClueNumbers();
    void RevealHint(float px, float py, int n);
    bool IsFailed();

    // The picture has been revealed: every tile animation plays "fade_tile" with the name of the
    // image it shows. Runs once.
    void FadeTiles();
    // FadeTiles has run and some tile is still fading.
    bool TilesFading() const;
    // The lost puzzle's effect: the mistake meter plays "explosion" over itself and reports to the
    // grid, whose board explodes on the script's "explode" signal (or when the script ends without
    // it). Without a mistake meter the board explodes at once.
    void StartFailureEffect();
    // The board jolts on a damped spring and every shown tile flies off the screen. Runs once.
    void Explode();
    bool IsExploding() const { return exploding_; }
    // Where the board rests while it shakes.
    float RestX() const { return restX_; }
    float RestY() const { return restY_; }

    // Tutorial hooks.
    virtual void OnPlayStarted() {}
    // True when `tool` (kRevealTool, kMarkTool) shares a bit with the current mode.
    virtual bool CanAct(int x, int y, int tool);
    virtual void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) {}
    virtual void AfterRelease() {}
    // Whether clue `clue` of column (kind 0) or row (kind 1) `line` is drawn highlighted: by default
    // the clues of the hovered tile's row and column while the highlights show.
    virtual bool ClueHighlighted(int kind, int line, int clue) const;

    void Tick() override;
    void Update(float dt) override;
    void OnPress(int x, int y, int code) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerMoved(int x, int y) override;
    void OnPointerDragged(int x, int y) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;

    // The children report the end of their scripts and the explosion its signal.
    void AnimationDone(int id) override;
    void AnimationSignal(int id, const std::string& message) override;

    void Paint(zintra::Graphics& g) override;
    void PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) override;

protected:
    // The drag highlights of the tile and mark tools; null when not loaded.
    zintra::ImageSurface* TileHighlightImage() const { return tileHighlight_; }
    zintra::ImageSurface* MarkHighlightImage() const { return markHighlight_; }
    // Frames a tile in the tool's colour where its highlight image is missing.
    void PaintTileFrame(zintra::Graphics& g, float px, float py, bool mark) const;

private:
    class HookedRules;
    class EffectsView;

    // Tile animations and clue intros stay on the grid when their script ends; trails go.
    enum class EffectKind { Tile, ClueIntro, Trail };
    // One animation the rules started and wait for, under the rules' id.
    struct Effect {
        zintra::AnimationWidget* widget = nullptr;
        int rulesId = 0;
        EffectKind kind = EffectKind::Tile;
    };

    // Adds an animation as a child that reports to the grid, remembered under the rules' id until
    // its script has ended (or it has left the tree).
    void StartEffect(zintra::AnimationWidget* widget, int rulesId, EffectKind kind);
    // `removed`: the widget is leaving the tree already.
    void FinishEffect(int widgetId, bool removed);
    void EndClueIntros();
    void ReportCursor();
    // A point of the grid, of a meter's parent, or of the screen, in screen pixels.
    zintra::FPoint GridToScreen(float x, float y) const;
    void StepSpring(float dt);
    void ThrowOffTile(zintra::AnimationWidget& effect);

    void PaintBoard(zintra::Graphics& g);
    void PaintFallbackTiles(zintra::Graphics& g);
    void PaintClues(zintra::Graphics& g);
    void PaintClue(zintra::Graphics& g, int x, int y, int number, int row);
    void PaintHighlights(zintra::Graphics& g);
    void PaintDigit(zintra::Graphics& g, int x, int y, int number, int row, int alpha);

    std::unique_ptr<HookedRules> rules_;
    std::unique_ptr<EffectsView> view_;
    GridScreen* screen_ = nullptr;
    PlayerState* player_ = nullptr;
    HintMeter* hintMeter_ = nullptr;
    MistakeMeter* mistakeMeter_ = nullptr;
    std::string deviceName_;

    std::map<int, Effect> effects_; // by widget id
    std::vector<int> finishing_;    // rules ids whose end is handed to the rules next tick
    std::vector<zintra::AnimationWidget*> tileEffects_; // [x * size + y]; children of the grid
    std::vector<zintra::AnimationWidget*> clueIntros_;  // children until the intros end
    std::vector<TileLook> looks_;                       // [x * size + y]
    std::vector<bool> plainLooks_;                      // tiles whose animation has no script: drawn plain
    int lastCursor_ = -2;

    zintra::ImageSurface* board_ = nullptr;
    zintra::ImageSurface* tileHighlight_ = nullptr;
    zintra::ImageSurface* markHighlight_ = nullptr;
    zintra::ImageSurface* cursorHighlight_ = nullptr;
    zintra::ImageSurface* numbers_ = nullptr;
    zintra::Font* fallbackFont_ = nullptr;
    zintra::Color highlightColor_{255, 255, 160, 96};
    int offsetX_ = 0;
    int offsetY_ = 0;
    int maxNumberCount_ = 1;
    ClueCell clueCell_{1, 1};
    float numbersOpacity_ = 0;
    bool numbersFading_ = false;
    bool tilesFaded_ = false;

    // The failure explosion's spring, in pixels and ticks.
    bool exploding_ = false;
    bool exploded_ = false;
    int explosionId_ = -1; // the mistake meter's explosion animation
    float restX_ = 0;
    float restY_ = 0;
    float velocityX_ = 0;
    float velocityY_ = 0;
    float springX_ = 0;
    float springY_ = 0;
    float damping_ = 1;
};

} // namespace glimmora
