#pragma once

#include "core/Color.h"
#include "game/play/GridLayout.h"
#include "game/rules/PuzzleRef.h"
#include "game/rules/TileRules.h"
#include "widgets/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zintra {
class Font;
class Graphics;
class ImageSurface;
} // namespace zintra

namespace glimmora {

class Catalogue;
class PlayerState;

// What the grid tells the play screen.
class GridScreen {
public:
    virtual ~GridScreen() = default;
    // The puzzle is complete or the mistake limit is reached; may come twice from one tile.
    virtual void OnGridEnded() {}
    // Toggle mode: a right press on the grid switches to the next tool.
    virtual void NextTool() {}
    // The player's first mistake ever: the "mistake_intro" notice.
    virtual void ShowMistakeIntro() {}
};

// The playable puzzle grid as a widget: it feeds the mouse, in its own pixels, to the tile rules
// and reports what they decide to the play screen. The tutorial grid derives from it and narrows
// play through the hooks.
//
// Tiles, trails and clue intros have no look of their own yet: each effect the rules start
// counts as finished at the grid's next update, so play, hints and completion run as they will
// once the animations exist. The grid draws the board, the clue numbers, each resolved tile's look
// and the hover and drag highlights itself; any image that is missing is replaced by plain
// rectangles (and the fallback font for numbers), so the game stays playable without the art.
class PlayTileGrid : public zintra::Widget {
public:
    // Copies the puzzle's solution and takes the mistake limit for its size from the catalogue.
    // `maxTrails` is the constant "max_trails_count". The grid starts disabled.
    PlayTileGrid(Catalogue& catalogue, const PuzzleRef& ref, int maxTrails);
    ~PlayTileGrid() override;

    const char* ClassName() const override { return "PlayTileGrid"; }

    TileRules& Rules();
    const TileRules& Rules() const;
    // Borrowed; may be null.
    void SetScreen(GridScreen* screen) { screen_ = screen; }
    // The profile whose "toggle-mode" option and "made-mistake" flag play reads; the current
    // player's at construction. Borrowed; may be null.
    void SetPlayer(PlayerState* player);
    // Sizes the widget to the tile area.
    void SetTileSize(int pixels);

    // Finds an image by name; null when it is not loaded.
    using ImageLookup = std::function<zintra::ImageSurface*(const std::string&)>;
    // Looks up the board, highlight and digit images for this grid size and `deviceName`, and takes
    // the tile size from the tile highlight image when there is one.
    void LoadImages(const ImageLookup& lookup, const std::string& deviceName);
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
    // Whether the row and column highlights and the drag line show now.
    bool ShowsHighlights() const;

    // Script command of the play screen: every line without clues is resolved as empty.
    void InitHoles();
    // Shows the clue numbers; the grid enables itself when their intros have ended.
    void ShowClueNumbers();
    void RevealHint(float px, float py, int n);
    bool IsFailed();

    // Tutorial hooks.
    virtual void OnPlayStarted() {}
    // True when `tool` (kRevealTool, kMarkTool) shares a bit with the current mode.
    virtual bool CanAct(int x, int y, int tool);
    virtual void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) {}
    virtual void AfterRelease() {}

    void Tick() override;
    void OnPress(int x, int y, int code) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerMoved(int x, int y) override;
    void OnPointerDragged(int x, int y) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;

    void Paint(zintra::Graphics& g) override;
    void PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) override;

private:
    void PaintBoard(zintra::Graphics& g);
    void PaintTiles(zintra::Graphics& g);
    void PaintClues(zintra::Graphics& g);
    void PaintClue(zintra::Graphics& g, int x, int y, int number, int row);
    void PaintHighlights(zintra::Graphics& g);
    void PaintDigit(zintra::Graphics& g, int x, int y, int number, int row, int alpha);

    class HookedRules;
    class EffectsView;

    std::unique_ptr<HookedRules> rules_;
    std::unique_ptr<EffectsView> view_;
    GridScreen* screen_ = nullptr;
    std::vector<int> finishing_; // effects that end at the next update
    PlayerState* player_ = nullptr;
    std::vector<TileLook> looks_; // [x * size + y]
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
};

} // namespace glimmora
