#include "game/play/PlayTileGrid.h"

#include "game/rules/Catalogue.h"
#include "game/rules/PlayerState.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "widgets/WidgetFlags.h"

#include <algorithm>
#include <cstdio>

namespace glimmora {

// The rules with their hooks handed to the widget, so that a tutorial grid overrides the widget.
class PlayTileGrid::HookedRules : public TileRules {
public:
    HookedRules(PlayTileGrid& grid, SolutionGrid solution, int maxMistakes, int maxTrails)
        : TileRules(std::move(solution), maxMistakes, maxTrails), grid_(grid) {}

    bool CanAct(int x, int y, int tool) override { return grid_.CanAct(x, y, tool); }
    bool BaseCanAct(int x, int y, int tool) { return TileRules::CanAct(x, y, tool); }
    void OnPlayStarted() override { grid_.OnPlayStarted(); }
    void OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) override {
        grid_.OnLineApplied(x0, y0, x1, y1, dx, dy);
    }
    void AfterRelease() override { grid_.AfterRelease(); }

private:
    PlayTileGrid& grid_;
};

// Until tiles and trails are drawn, every effect ends at the next update.
class PlayTileGrid::EffectsView : public TileRulesView {
public:
    explicit EffectsView(PlayTileGrid& grid) : grid_(grid) {}

    void StartTileAnimation(int id, TilePos tile, const std::string& name, int) override {
        int size = grid_.rules_->Size();
        if (tile.x >= 0 && tile.y >= 0 && tile.x < size && tile.y < size) {
            grid_.looks_[tile.x * size + tile.y] = TileLookOf(name);
        }
        Finish(id);
    }
    void StartRevealTrail(int id, TilePos, int, bool) override { Finish(id); }
    void StartMistakeTrail(int id, TilePos, const std::string&, int, int) override { Finish(id); }
    void StartHintTrail(int id, float, float, TilePos, int, bool) override { Finish(id); }
    void StartClueIntro(int id, int, int, int) override { Finish(id); }
    void OnClueIntrosEnded() override {
        grid_.numbersOpacity_ = 1;
        grid_.Invalidate();
    }
    void OnGridEnded() override {
        if (grid_.screen_ != nullptr) {
            grid_.screen_->OnGridEnded();
        }
    }
    void RequestNextTool() override {
        if (grid_.screen_ != nullptr) {
            grid_.screen_->NextTool();
        }
    }
    void ShowMistakeIntro() override {
        if (grid_.screen_ != nullptr) {
            grid_.screen_->ShowMistakeIntro();
        }
    }
    void Repaint() override { grid_.Invalidate(); }

private:
    void Finish(int id) { grid_.finishing_.push_back(id); }

    PlayTileGrid& grid_;
};

PlayTileGrid::PlayTileGrid(Catalogue& catalogue, const PuzzleRef& ref, int maxTrails) {
    const PuzzleEntry& puzzle = catalogue.Puzzle(ref);
    int maxMistakes = catalogue.GridRules(puzzle.Size()).mistakes;
    rules_ = std::make_unique<HookedRules>(*this, puzzle.solution, maxMistakes, maxTrails);
    looks_.assign(static_cast<size_t>(rules_->Size()) * rules_->Size(), TileLook::Untouched);
    view_ = std::make_unique<EffectsView>(*this);
    rules_->SetView(view_.get());
    SetPlayer(PlayerState::Current());
    SetMouseVisible(true);
    SetTileSize(1);
}

PlayTileGrid::~PlayTileGrid() = default;

TileRules& PlayTileGrid::Rules() {
    return *rules_;
}

const TileRules& PlayTileGrid::Rules() const {
    return *rules_;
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
    int size = rules_->Size();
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
    if (tileHighlight_ != nullptr && tileHighlight_->Width() > 0) {
        SetTileSize(tileHighlight_->Width());
    }
}

GridLayout PlayTileGrid::Layout() const {
    return GridLayout(rules_->Size(), rules_->TileSize(), offsetX_, offsetY_);
}

void PlayTileGrid::PlaceOnScreen(int screenHeight) {
    GridPoint at = Layout().Placement(screenHeight);
    Move(static_cast<float>(at.x), static_cast<float>(at.y));
}

TileLook PlayTileGrid::TileLookAt(int x, int y) const {
    int size = rules_->Size();
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return TileLook::Untouched;
    }
    return looks_[x * size + y];
}

bool PlayTileGrid::ShowsHighlights() const {
    return ShowsOverlay(rules_->IsHovering(), rules_->IsEnabled(), IsPressed(), rules_->Mode());
}

void PlayTileGrid::Paint(zintra::Graphics& g) {
    PaintBoard(g);
    PaintTiles(g);
    if (numbersOpacity_ > 0) {
        PaintClues(g);
    }
}

void PlayTileGrid::PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) {
    bool draws = (flags.Selected() & zintra::kWidgetFlagDraw) != 0;
    zintra::Graphics kept = g;
    Widget::PaintTree(flags, g);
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
    g.FillRect(static_cast<float>(-offsetX_), static_cast<float>(-offsetY_),
               static_cast<float>(offsetX_ + side), static_cast<float>(offsetY_ + side));
    g.SetColor(zintra::Color(246, 240, 222, 255));
    g.FillRect(0, 0, static_cast<float>(side), static_cast<float>(side));
    g.SetColor(zintra::Color(120, 104, 80, 255));
    for (int i = 0; i <= rules_->Size(); ++i) {
        // Heavier lines every five tiles help counting.
        float w = i % 5 == 0 ? 2.0f : 1.0f;
        g.FillRect(static_cast<float>(i * s), static_cast<float>(-offsetY_), w,
                   static_cast<float>(offsetY_ + side));
        g.FillRect(static_cast<float>(-offsetX_), static_cast<float>(i * s),
                   static_cast<float>(offsetX_ + side), w);
    }
}

void PlayTileGrid::PaintTiles(zintra::Graphics& g) {
    int s = rules_->TileSize();
    int size = rules_->Size();
    int inset = std::max(1, s / 8);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            float px = static_cast<float>(x * s);
            float py = static_cast<float>(y * s);
            float full = static_cast<float>(s);
            switch (looks_[x * size + y]) {
                case TileLook::Untouched:
                    break;
                case TileLook::Solid:
                    g.SetColor(zintra::Color(52, 60, 92, 255));
                    g.FillRect(px + 1, py + 1, full - 2, full - 2);
                    break;
                case TileLook::Hole:
                    g.SetColor(zintra::Color(160, 150, 130, 255));
                    g.FillRect(px + static_cast<float>(s * 3 / 8), py + static_cast<float>(s * 3 / 8),
                               static_cast<float>(s - 2 * (s * 3 / 8)),
                               static_cast<float>(s - 2 * (s * 3 / 8)));
                    break;
                case TileLook::InvalidSolid:
                    // The filled tile the player marked: shown filled, framed in red.
                    g.SetColor(zintra::Color(200, 40, 40, 255));
                    g.FillRect(px + 1, py + 1, full - 2, full - 2);
                    g.SetColor(zintra::Color(52, 60, 92, 255));
                    g.FillRect(px + static_cast<float>(inset), py + static_cast<float>(inset),
                               full - static_cast<float>(2 * inset), full - static_cast<float>(2 * inset));
                    break;
                case TileLook::InvalidHole:
                    g.SetColor(zintra::Color(200, 40, 40, 255));
                    g.FillRect(px + static_cast<float>(inset), py + static_cast<float>(inset),
                               full - static_cast<float>(2 * inset), full - static_cast<float>(2 * inset));
                    break;
            }
        }
    }
}

void PlayTileGrid::PaintClues(zintra::Graphics& g) {
    GridLayout layout = Layout();
    int size = rules_->Size();
    bool highlighted = ShowsHighlights();
    TilePos current = rules_->CurrentTile();
    int digitWidth = numbers_ != nullptr ? numbers_->CellWidth() : clueCell_.width;
    int digitHeight = numbers_ != nullptr ? numbers_->CellHeight() : clueCell_.height;
    for (int i = 0; i < size; ++i) {
        const auto& column = rules_->ColumnClues(i);
        int k = static_cast<int>(column.size());
        for (int j = 0; j < k; ++j) {
            GridPoint p = layout.ColumnClueDigit(i, j, k, clueCell_.height, digitWidth, digitHeight);
            PaintClue(g, p.x, p.y, column[j].length,
                      ClueDigitRow(highlighted && current.x == i, column[j].done));
        }
        const auto& row = rules_->RowClues(i);
        k = static_cast<int>(row.size());
        for (int j = 0; j < k; ++j) {
            GridPoint p = layout.RowClueDigit(i, j, k, clueCell_.width, digitWidth, digitHeight);
            PaintClue(g, p.x, p.y, row[j].length, ClueDigitRow(highlighted && current.y == i, row[j].done));
        }
    }
}

void PlayTileGrid::PaintClue(zintra::Graphics& g, int x, int y, int number, int row) {
    int alpha = numbersOpacity_ >= 1 ? 255 : static_cast<int>(numbersOpacity_ * 255);
    PaintDigit(g, x, y, number, row, alpha);
}

void PlayTileGrid::PaintDigit(zintra::Graphics& g, int x, int y, int number, int row, int alpha) {
    if (numbers_ != nullptr) {
        int cell = DigitCell(number, row, rules_->Size(), numbers_->Cols());
        int cols = std::max(1, numbers_->Cols());
        float cw = static_cast<float>(numbers_->CellWidth());
        float ch = static_cast<float>(numbers_->CellHeight());
        if (cell < 0 || cell >= numbers_->FrameCount()) {
            return;
        }
        zintra::FRect source{static_cast<float>(cell % cols) * cw, static_cast<float>(cell / cols) * ch, cw,
                             ch};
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
    zintra::Color color = kRowColors[row % 4];
    color.alpha = alpha;
    std::string text = std::to_string(number);
    float w = fallbackFont_->StringWidth(text);
    float h = fallbackFont_->Height();
    zintra::FRect clip{-100000, -100000, 200000, 200000};
    // Centred in the digit cell whose top-left is (x, y).
    float cx = static_cast<float>(x) + (static_cast<float>(clueCell_.width) - w) / 2;
    float cy = static_cast<float>(y) + (static_cast<float>(clueCell_.height) + h) / 2;
    fallbackFont_->DrawString(g, cx, cy, text, color, clip);
}

void PlayTileGrid::PaintHighlights(zintra::Graphics& g) {
    GridLayout layout = Layout();
    int s = rules_->TileSize();
    g.SetColor(highlightColor_);
    for (const GridRect& r : layout.HoverRects(rules_->CurrentTile())) {
        g.FillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                   static_cast<float>(r.height));
    }
    bool showNumbers = player_ != nullptr && player_->showNumbers;
    auto line = GridLayout::DragLine(rules_->PressTile(), rules_->CurrentTile(), IsPressed(), rules_->Mode(),
                                     showNumbers);
    g.SetBatched(true);
    for (const LineTile& t : line) {
        zintra::ImageSurface* image = t.look == LineHighlight::Tile   ? tileHighlight_
                                      : t.look == LineHighlight::Mark ? markHighlight_
                                                                      : cursorHighlight_;
        float px = static_cast<float>(s * t.tile.x);
        float py = static_cast<float>(s * t.tile.y);
        if (image != nullptr) {
            g.DrawImage(image, px, py);
        } else {
            // A frame in the tool's colour.
            zintra::Color frame = t.look == LineHighlight::Tile   ? zintra::Color(40, 90, 220, 200)
                                  : t.look == LineHighlight::Mark ? zintra::Color(220, 140, 30, 200)
                                                                  : zintra::Color(30, 30, 30, 200);
            float b = static_cast<float>(std::max(2, s / 10));
            float full = static_cast<float>(s);
            g.SetColor(frame);
            g.FillRect(px, py, full, b);
            g.FillRect(px, py + full - b, full, b);
            g.FillRect(px, py + b, b, full - 2 * b);
            g.FillRect(px + full - b, py + b, b, full - 2 * b);
        }
    }
    g.SetBatched(false);
    for (const LineTile& t : line) {
        if (t.number > 0) {
            int dw = numbers_ != nullptr ? numbers_->CellWidth() : clueCell_.width;
            int dh = numbers_ != nullptr ? numbers_->CellHeight() : clueCell_.height;
            GridPoint p = layout.CentredOnTile(t.tile, dw, dh);
            PaintDigit(g, p.x, p.y, t.number, 3, 255);
        }
    }
}

void PlayTileGrid::SetPlayer(PlayerState* player) {
    player_ = player;
    rules_->SetToggleModeOption(player != nullptr ? &player->toggleMode : nullptr);
    rules_->SetMadeMistakeFlag(player != nullptr ? &player->madeMistake : nullptr);
}

bool PlayTileGrid::CanAct(int x, int y, int tool) {
    return rules_->BaseCanAct(x, y, tool);
}

void PlayTileGrid::Tick() {
    if (numbersFading_ && numbersOpacity_ > 0) {
        numbersOpacity_ = std::max(0.0f, numbersOpacity_ - 0.01f);
        Invalidate();
    }
    // Landing effects may start new ones (a hint trail starts its tile); those end next time.
    std::vector<int> now;
    now.swap(finishing_);
    for (int id : now) {
        rules_->OnAnimationFinished(id);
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

} // namespace glimmora
