/*
 * Connects the puzzle rules to the screen: pointer events go straight to rules_, and painting
 * reads tiles, clues and the hovered or dragged tiles back from it. Running animations are kept in
 * effects_; Tick notices the finished ones and passes the ids queued in finishing_ to the rules,
 * which may start further animations in reply. Paint draws the board, plain tiles and clue
 * numbers, and PaintTree lays the highlights over the children afterwards. Tile size, clue margins
 * and clue cell depend on each other, so they are changed through SetTileSize and SetClueMargins,
 * which recompute the cell.
 */
#include "game/play/PlayTileGrid.h"

#include "data/Constants.h"
#include "game/play/HintMeter.h"
#include "game/play/MistakeMeter.h"
#include "game/play/PlayTileGridEffects.h"
#include "game/rules/Catalogue.h"
#include "game/rules/PlayerState.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "widgets/WidgetFlags.h"

#include <algorithm>
#include <cstdio>

namespace glimmora {

namespace {

// A frame inside one tile of `size` pixels at (px, py), in the current colour.
void PaintFrame(zintra::Graphics& g, float px, float py, int size) {
    // The bars are a tenth of the tile but at least 2 pixels thick: 4 for a 48 pixel tile. The
    // side bars fit between the top and bottom ones, so no corner is painted twice, which would
    // show as a darker spot in a translucent colour.
    float b = static_cast<float>(std::max(2, size / 10));
    float full = static_cast<float>(size);
    g.FillRect(px, py, full, b);
    g.FillRect(px, py + full - b, full, b);
    g.FillRect(px, py + b, b, full - 2 * b);
    g.FillRect(px + full - b, py + b, b, full - 2 * b);
}

} // namespace

PlayTileGrid::PlayTileGrid(zintra::AnimationEnvironment& environment, Catalogue& catalogue,
                           const PuzzleRef& ref)
    : zintra::AnimationWidget(environment, 0, 0, nullptr, 1.0f) {
    const PuzzleEntry& puzzle = catalogue.Puzzle(ref);
    const GridSizeEntry& sizeRules = catalogue.GridRules(puzzle.Size());
    int maxTrails = zintra::Constants::LookupInt("max_trails_count", 10);
    rules_ = std::make_unique<HookedRules>(*this, puzzle.solution, sizeRules.mistakes, maxTrails);
    int cells = rules_->Size() * rules_->Size();
    // The per-tile lists are flat, column after column: on a grid of size 10, tile (3, 4) is entry
    // 34.
    looks_.assign(static_cast<size_t>(cells), TileLook::Untouched);
    plainLooks_.assign(static_cast<size_t>(cells), false);
    tileEffects_.assign(static_cast<size_t>(cells), nullptr);
    view_ = std::make_unique<EffectsView>(*this);
    rules_->SetView(view_.get());
    // Needs rules_ to exist, and sets player_, which the device name below is taken from.
    SetPlayer(PlayerState::Current());
    SetMouseVisible(true);
    // A provisional size that gives the widget and the clue cell valid values; LoadImages replaces
    // it when the tile highlight image is found, otherwise it holds until SetTileSize is called
    // again.
    SetTileSize(1);
    highlightColor_ = zintra::Color(zintra::Constants::LookupInt("highlight_color_red", 255),
                                    zintra::Constants::LookupInt("highlight_color_green", 255),
                                    zintra::Constants::LookupInt("highlight_color_blue", 160),
                                    zintra::Constants::LookupInt("highlight_color_alpha", 96));
    SetClueMargins(sizeRules.offsetX, sizeRules.offsetY, zintra::Constants::LookupInt("max_number_count", 8));
    std::string device = player_ != nullptr && !player_->platformTag.empty() ? player_->platformTag : "ipad";
    LoadImages(
        [&environment](const std::string& name) {
            // An image of another type becomes null here and is treated like a missing one.
            return dynamic_cast<zintra::ImageSurface*>(environment.Host().FindImage(name));
        },
        device);
    // Comes last because the placement uses the tile size and the margins set above.
    PlaceOnScreen(environment.Host().ScreenHeight());
}

PlayTileGrid::~PlayTileGrid() {
    // The children report their removal while the grid goes; nothing is left to hear it.
    effects_.clear();
    // view_ is declared after rules_ and so is destroyed before it; without this the rules would
    // be left pointing at a deleted view.
    rules_->SetView(nullptr);
}

TileRules& PlayTileGrid::Rules() {
    return *rules_;
}

const TileRules& PlayTileGrid::Rules() const {
    return *rules_;
}

void PlayTileGrid::SetHintMeter(HintMeter* meter) {
    // The grid keeps its own pointer beside the one handed to the rules, so a meter must be
    // attached and detached through this method for both to agree.
    hintMeter_ = meter;
    rules_->SetHintMeter(meter);
}

void PlayTileGrid::SetMistakeMeter(MistakeMeter* meter) {
    mistakeMeter_ = meter;
    rules_->SetMistakeMeter(meter);
}

void PlayTileGrid::InitHoles() {
    rules_->InitHoles();
}

void PlayTileGrid::ShowClueNumbers() {
    rules_->StartClueIntros();
}

void PlayTileGrid::RevealHint(float px, float py, int n) {
    rules_->RevealHint(px, py, n);
}

bool PlayTileGrid::IsFailed() {
    return rules_->IsFailed();
}

void PlayTileGrid::SetTileSize(int pixels) {
    rules_->SetTileSize(pixels);
    // The size is read back from the rules instead of using `pixels`, so the widget matches what
    // they hold. Only the tiles count: 10 tiles of 48 pixels make 480, and the clue margins lie
    // outside at negative coordinates.
    int side = rules_->TileSize() * rules_->Size();
    Resize(side, side);
    clueCell_ = ComputeClueCell(rules_->Size(), rules_->TileSize(), maxNumberCount_, offsetX_, offsetY_);
}

void PlayTileGrid::SetClueMargins(int offsetX, int offsetY, int maxNumberCount) {
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    maxNumberCount_ = maxNumberCount;
    clueCell_ = ComputeClueCell(rules_->Size(), rules_->TileSize(), maxNumberCount_, offsetX_, offsetY_);
}

void PlayTileGrid::LoadImages(const ImageLookup& lookup, const std::string& deviceName) {
    deviceName_ = deviceName;
    int size = rules_->Size();
    // Fills in the grid size and the device, so "Grid%d_%s" becomes "Grid10_ipad". A name longer
    // than 127 characters would be cut off.
    auto named = [&](const char* pattern) {
        char name[128];
        std::snprintf(name, sizeof name, pattern, size, deviceName.c_str());
        return lookup(name);
    };
    board_ = named("Grid%d_%s");
    tileHighlight_ = named("G%dTileHighlight_%s");
    markHighlight_ = named("G%dMarkHighlight_%s");
    cursorHighlight_ = named("G%dCursorHighlight_%s");
    numbers_ = lookup("GridNumbers");
    // The highlight is as wide as one tile, so its width sets the tile size; a missing or empty
    // image leaves the size alone.
    if (tileHighlight_ != nullptr && tileHighlight_->Width() > 0) {
        SetTileSize(tileHighlight_->Width());
    }
}

GridLayout PlayTileGrid::Layout() const {
    // Built afresh on each call, so it cannot go stale when the tile size or margins change.
    return GridLayout(rules_->Size(), rules_->TileSize(), offsetX_, offsetY_);
}

void PlayTileGrid::PlaceOnScreen(int screenHeight) {
    GridPoint at = Layout().Placement(screenHeight);
    Move(static_cast<float>(at.x), static_cast<float>(at.y));
}

TileLook PlayTileGrid::TileLookAt(int x, int y) const {
    int size = rules_->Size();
    // Positions off the grid are answered here, before the flat index could land on another
    // column's tile.
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return TileLook::Untouched;
    }
    return looks_[x * size + y];
}

zintra::AnimationWidget* PlayTileGrid::TileEffect(int x, int y) const {
    int size = rules_->Size();
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return nullptr;
    }
    return tileEffects_[x * size + y];
}

bool PlayTileGrid::ShowsHighlights() const {
    // PaintTree and ClueHighlighted both ask this, so the bars and the highlighted digits appear
    // and vanish together.
    return ShowsOverlay(rules_->IsHovering(), rules_->IsEnabled(), IsPressed(), rules_->Mode());
}

void PlayTileGrid::SetPlayer(PlayerState* player) {
    // The player is borrowed and the rules are given the addresses of its fields, so one that is
    // about to go must first be detached with SetPlayer(nullptr).
    player_ = player;
    rules_->SetToggleModeOption(player != nullptr ? &player->toggleMode : nullptr);
    rules_->SetMadeMistakeFlag(player != nullptr ? &player->madeMistake : nullptr);
}

bool PlayTileGrid::CanAct(int x, int y, int tool) {
    return rules_->BaseCanAct(x, y, tool);
}

void PlayTileGrid::Tick() {
    zintra::AnimationWidget::Tick();
    if (numbersFading_ && numbersOpacity_ > 0) {
        // From full opacity the fade takes about 100 ticks; at 0 it stops, and Paint then skips
        // the numbers.
        numbersOpacity_ = std::max(0.0f, numbersOpacity_ - 0.01f);
        Invalidate();
    }
    // Tile animations and clue intros stay on the board when their script ends, and a trail whose
    // script is missing never removes itself: their ends are seen here.
    std::vector<int> ended;
    // Ids are collected first because finishing an effect may change effects_, which must not
    // happen while it is being walked.
    for (const auto& [widgetId, effect] : effects_) {
        if (effect.widget->IsFinished()) {
            ended.push_back(widgetId);
        }
    }
    for (int widgetId : ended) {
        FinishEffect(widgetId, false);
    }
    // Landing effects may start new ones (a hint trail starts its tile); those end later.
    std::vector<int> now;
    // The swap empties finishing_ before the rules are called: an id queued during the loop waits
    // for the next tick and cannot disturb the list being walked.
    now.swap(finishing_);
    for (int id : now) {
        rules_->OnAnimationFinished(id);
    }
}

void PlayTileGrid::Update(float dt) {
    zintra::AnimationWidget::Update(dt);
    // The spring moves only while the board is exploding.
    if (exploding_) {
        StepSpring(dt);
    }
}

void PlayTileGrid::OnPress(int x, int y, int code) {
    rules_->OnPress(x, y, code);
}

void PlayTileGrid::ReleaseNotice(int x, int y) {
    rules_->OnRelease(x, y);
}

void PlayTileGrid::OnPointerMoved(int x, int y) {
    rules_->OnPointerMoved(x, y);
}

void PlayTileGrid::OnPointerDragged(int x, int y) {
    rules_->OnPointerDragged(x, y);
}

void PlayTileGrid::OnPointerEntered() {
    rules_->OnPointerEntered();
}

void PlayTileGrid::OnPointerLeft() {
    rules_->OnPointerLeft();
}

// ---- Drawing ----

void PlayTileGrid::Paint(zintra::Graphics& g) {
    PaintBoard(g);
    PaintFallbackTiles(g);
    if (numbersOpacity_ > 0) {
        // A copy, so that the shift does not reach g. It cancels the shake: resting at x 100 and
        // now at 106, the numbers move by -6. Outside the explosion g itself is used and the rest
        // position does not matter.
        zintra::Graphics numbers = g;
        // While the board shakes the numbers stay where it rests.
        numbers.Translate(restX_ - X(), restY_ - Y());
        PaintClues(exploding_ ? numbers : g);
    }
}

void PlayTileGrid::PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) {
    // The draw flag and the graphics state are saved before the base call, which takes both by
    // reference and may change them.
    bool draws = (flags.Selected() & zintra::kWidgetFlagDraw) != 0;
    zintra::Graphics kept = g;
    zintra::AnimationWidget::PaintTree(flags, g);
    // Over the tile animations and trails.
    if (draws && ShowsHighlights()) {
        PaintHighlights(kept);
    }
}

void PlayTileGrid::PaintBoard(zintra::Graphics& g) {
    if (board_ != nullptr) {
        // The board's top-left corner is the top-left of the clue margins.
        g.DrawImage(board_, static_cast<float>(-offsetX_), static_cast<float>(-offsetY_));
        return;
    }
    int s = rules_->TileSize();
    int side = s * rules_->Size();
    g.SetColor(zintra::Color(214, 200, 168, 255));
    // The darker ground covers the margins as well: with a margin of 100 and a side of 480 it runs
    // from -100 to 480. The lighter tile area is then painted over it.
    g.FillRect(static_cast<float>(-offsetX_), static_cast<float>(-offsetY_),
               static_cast<float>(offsetX_ + side), static_cast<float>(offsetY_ + side));
    g.SetColor(zintra::Color(246, 240, 222, 255));
    g.FillRect(0, 0, static_cast<float>(side), static_cast<float>(side));
    g.SetColor(zintra::Color(120, 104, 80, 255));
    // One line more than there are tiles, to close the last edge; each line starts in the margin
    // and so also separates the clues.
    for (int i = 0; i <= rules_->Size(); ++i) {
        // Heavier lines every five tiles help counting.
        float w = i % 5 == 0 ? 2.0f : 1.0f;
        g.FillRect(static_cast<float>(i * s), static_cast<float>(-offsetY_), w,
                   static_cast<float>(offsetY_ + side));
        g.FillRect(static_cast<float>(-offsetX_), static_cast<float>(i * s),
                   static_cast<float>(offsetX_ + side), w);
    }
}

void PlayTileGrid::PaintFallbackTiles(zintra::Graphics& g) {
    int s = rules_->TileSize();
    int size = rules_->Size();
    // A 48 pixel tile gets a ring of 6 pixels and a hole margin of 18, which leaves a 12 pixel
    // dot. The minimum of 1 keeps the ring visible on tiles under 8 pixels.
    int inset = std::max(1, s / 8);
    float full = static_cast<float>(s);
    float ring = static_cast<float>(inset);
    float hole = static_cast<float>(s * 3 / 8);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            // Other tiles are either untouched or drawn by their own animation.
            if (!plainLooks_[x * size + y]) {
                continue;
            }
            float px = static_cast<float>(x * s);
            float py = static_cast<float>(y * s);
            switch (looks_[x * size + y]) {
                case TileLook::Untouched:
                    break;
                case TileLook::Solid:
                    g.SetColor(zintra::Color(52, 60, 92, 255));
                    // One pixel is left free on each side, so neighbouring filled tiles stay
                    // apart.
                    g.FillRect(px + 1, py + 1, full - 2, full - 2);
                    break;
                case TileLook::Hole:
                    g.SetColor(zintra::Color(160, 150, 130, 255));
                    g.FillRect(px + hole, py + hole, full - 2 * hole, full - 2 * hole);
                    break;
                case TileLook::InvalidSolid:
                    // The filled tile the player marked: shown filled, framed in red.
                    g.SetColor(zintra::Color(200, 40, 40, 255));
                    // Red goes down first and the tile colour over its middle, so only the ring
                    // stays red.
                    g.FillRect(px + 1, py + 1, full - 2, full - 2);
                    g.SetColor(zintra::Color(52, 60, 92, 255));
                    g.FillRect(px + ring, py + ring, full - 2 * ring, full - 2 * ring);
                    break;
                case TileLook::InvalidHole:
                    g.SetColor(zintra::Color(200, 40, 40, 255));
                    g.FillRect(px + ring, py + ring, full - 2 * ring, full - 2 * ring);
                    break;
            }
        }
    }
}

void PlayTileGrid::PaintClues(zintra::Graphics& g) {
    GridLayout layout = Layout();
    int size = rules_->Size();
    // Without the digit sheet a number takes up the whole clue cell, where PaintDigit centres its
    // text.
    int digitWidth = numbers_ != nullptr ? numbers_->CellWidth() : clueCell_.width;
    int digitHeight = numbers_ != nullptr ? numbers_->CellHeight() : clueCell_.height;
    for (int i = 0; i < size; ++i) {
        const auto& column = rules_->ColumnClues(i);
        int k = static_cast<int>(column.size());
        for (int j = 0; j < k; ++j) {
            GridPoint p = layout.ColumnClueDigit(i, j, k, clueCell_.height, digitWidth, digitHeight);
            // The highlight and the clue's done state together choose the row of the digit sheet;
            // the same row picks the text colour when there is no sheet.
            PaintClue(g, p.x, p.y, column[j].length, ClueDigitRow(ClueHighlighted(0, i, j), column[j].done));
        }
        const auto& row = rules_->RowClues(i);
        k = static_cast<int>(row.size());
        for (int j = 0; j < k; ++j) {
            GridPoint p = layout.RowClueDigit(i, j, k, clueCell_.width, digitWidth, digitHeight);
            PaintClue(g, p.x, p.y, row[j].length, ClueDigitRow(ClueHighlighted(1, i, j), row[j].done));
        }
    }
}

bool PlayTileGrid::ClueHighlighted(int kind, int line, int clue) const {
    TilePos current = rules_->CurrentTile();
    // Hovering tile (3, 5) highlights all clues of column 3 and of row 5. `clue` is not used here,
    // but an override can single out one clue with it.
    return ShowsHighlights() && (kind == 0 ? current.x : current.y) == line;
}

void PlayTileGrid::PaintClue(zintra::Graphics& g, int x, int y, int number, int row) {
    // An opacity of 0.5 gives alpha 127; values of 1 or more are held at 255.
    int alpha = numbersOpacity_ >= 1 ? 255 : static_cast<int>(numbersOpacity_ * 255);
    PaintDigit(g, x, y, number, row, alpha);
}

void PlayTileGrid::PaintDigit(zintra::Graphics& g, int x, int y, int number, int row, int alpha) {
    if (numbers_ != nullptr) {
        int cell = DigitCell(number, row, rules_->Size(), numbers_->Cols());
        // Keeps the divisions below valid if the sheet reports no columns.
        int cols = std::max(1, numbers_->Cols());
        float cw = static_cast<float>(numbers_->CellWidth());
        float ch = static_cast<float>(numbers_->CellHeight());
        // A number without a cell on the sheet is not drawn at all; the font does not step in for
        // it.
        if (cell < 0 || cell >= numbers_->FrameCount()) {
            return;
        }
        // Cells are counted along the rows: on a sheet 10 columns wide, cell 13 is column 3 of row
        // 1.
        zintra::FRect source{static_cast<float>(cell % cols) * cw, static_cast<float>(cell / cols) * ch, cw,
                             ch};
        // Tinting is needed only for fading digits, and is switched off after the draw so that
        // later images keep their own colours.
        if (alpha < 255) {
            g.SetColorizeImages(true);
            g.SetColor(zintra::Color(255, 255, 255, alpha));
        }
        g.DrawImage(numbers_, static_cast<float>(x), static_cast<float>(y), source);
        g.SetColorizeImages(false);
        return;
    }
    if (fallbackFont_ == nullptr) {
        return;
    }
    // Row 0 hovered, 2 done, 3 the drag count (and the same four again on large grids).
    static const zintra::Color kRowColors[] = {{180, 60, 20}, {40, 36, 32}, {170, 160, 150}, {255, 255, 255}};
    // The remainder folds the second set of four onto the first: row 6 takes the colour of row 2.
    zintra::Color color = kRowColors[row % 4];
    color.alpha = alpha;
    std::string text = std::to_string(number);
    float w = fallbackFont_->StringWidth(text);
    float h = fallbackFont_->Height();
    zintra::FRect clip{-100000, -100000, 200000, 200000};
    // Centred in the digit cell whose top-left is (x, y).
    float cx = static_cast<float>(x) + (static_cast<float>(clueCell_.width) - w) / 2;
    // Half the text height is added, not subtracted, because the text is placed by its lower edge:
    // a cell 30 high and text 20 high give y + 25.
    float cy = static_cast<float>(y) + (static_cast<float>(clueCell_.height) + h) / 2;
    fallbackFont_->DrawString(g, cx, cy, text, color, clip);
}

void PlayTileGrid::PaintHighlights(zintra::Graphics& g) {
    GridLayout layout = Layout();
    int s = rules_->TileSize();
    g.SetColor(highlightColor_);
    // The bars go first so that the drag line and its counts lie on top of them.
    for (const GridRect& r : layout.HoverRects(rules_->CurrentTile())) {
        g.FillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                   static_cast<float>(r.height));
    }
    // Without a player the drag counts stay off.
    bool showNumbers = player_ != nullptr && player_->showNumbers;
    auto line = GridLayout::DragLine(rules_->PressTile(), rules_->CurrentTile(), IsPressed(), rules_->Mode(),
                                     showNumbers);
    g.SetBatched(true);
    for (const LineTile& t : line) {
        // Anything that is neither a tile nor a mark highlight uses the cursor image; each look
        // has its own frame below if its image is missing.
        zintra::ImageSurface* image = t.look == LineHighlight::Tile   ? tileHighlight_
                                      : t.look == LineHighlight::Mark ? markHighlight_
                                                                      : cursorHighlight_;
        float px = static_cast<float>(s * t.tile.x);
        float py = static_cast<float>(s * t.tile.y);
        if (image != nullptr) {
            g.DrawImage(image, px, py);
        } else if (t.look == LineHighlight::Cursor) {
            g.SetColor(zintra::Color(30, 30, 30, 200));
            PaintFrame(g, px, py, s);
        } else {
            PaintTileFrame(g, px, py, t.look == LineHighlight::Mark);
        }
    }
    g.SetBatched(false);
    // The counts get a pass of their own after the whole line, so no neighbouring highlight can
    // cover them.
    for (const LineTile& t : line) {
        if (t.number > 0) {
            int dw = numbers_ != nullptr ? numbers_->CellWidth() : clueCell_.width;
            int dh = numbers_ != nullptr ? numbers_->CellHeight() : clueCell_.height;
            GridPoint p = layout.CentredOnTile(t.tile, dw, dh);
            // Row 3 is the drag count's, and the fixed alpha keeps it opaque whatever the clue
            // numbers' opacity is.
            PaintDigit(g, p.x, p.y, t.number, 3, 255);
        }
    }
}

void PlayTileGrid::PaintTileFrame(zintra::Graphics& g, float px, float py, bool mark) const {
    g.SetColor(mark ? zintra::Color(220, 140, 30, 200) : zintra::Color(40, 90, 220, 200));
    PaintFrame(g, px, py, rules_->TileSize());
}

} // namespace glimmora
