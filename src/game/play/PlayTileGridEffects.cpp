// The play grid's animations: tiles, trails, clue intros, the tile fade and the failure explosion.
#include "game/play/PlayTileGridEffects.h"

#include "data/Constants.h"
#include "game/play/FlyingTile.h"
#include "game/play/HintMeter.h"
#include "game/play/MistakeMeter.h"
#include "game/play/TrailWidget.h"
#include "gfx/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glimmora {

namespace {

// Children of the grid, bottom to top: tiles, the clue intros over the margins, trails over all.
constexpr int kClueIntroDepth = 5;
constexpr int kTrailDepth = 10;

// A value in [low, high) from the program's random generator.
float RandomIn(zintra::ExpressionHost& host, float low, float high) {
    // The remainder splits the range into 10000 even steps and keeps high itself out. With low 2
    // and high 8, a remainder of 5000 gives 5.
    return low + (high - low) * static_cast<float>(host.NextRandom() % 10000) / 10000.0f;
}

// Looks up a widget that a script has stored under a name. It uses find rather than indexing so
// that asking for a missing name adds no entry, and it gives null for a missing name, a value that
// is no widget, or a widget of another class.
zintra::DynamicWidget* ObjectNamed(zintra::AnimationWidget& animation, const char* name) {
    auto found = animation.Variables().find(name);
    if (found == animation.Variables().end() || found->second.Type() != zintra::ValueType::Widget) {
        return nullptr;
    }
    return dynamic_cast<zintra::DynamicWidget*>(found->second.Object());
}

} // namespace

// ---- The rules' effects ----

zintra::FPoint PlayTileGrid::EffectsView::TileCentre(TilePos tile) const {
    float s = static_cast<float>(grid_.rules_->TileSize());
    // Half a tile is added to reach the middle: with 20-pixel tiles, tile (2, 0) has its centre at
    // (50, 10) inside the grid, which is then shifted by the grid's screen origin.
    return grid_.GridToScreen(s * static_cast<float>(tile.x) + s / 2, s * static_cast<float>(tile.y) + s / 2);
}

void PlayTileGrid::EffectsView::StartTileAnimation(int id, TilePos tile, const std::string& name, int delay) {
    int size = grid_.rules_->Size();
    if (tile.x < 0 || tile.y < 0 || tile.x >= size || tile.y >= size) {
        return;
    }
    // Tiles are numbered column by column, so in a grid of 10 tile (3, 4) has index 34. FadeTiles
    // uses the same formula, and the two must stay alike.
    int index = tile.x * size + tile.y;
    grid_.looks_[index] = TileLookOf(name);
    // Starting an animation enters an empty definition for a missing name, so emptiness is what
    // tells a missing script.
    std::shared_ptr<zintra::AnimationDefinition> script = grid_.Environment().Table().Find(name);
    // Null covers a name the table does not hold, and an empty command list covers one that an
    // earlier start has entered.
    grid_.plainLooks_[index] = script == nullptr || script->commands.empty();
    if (zintra::AnimationWidget* old = grid_.tileEffects_[index]) {
        // The slot and the bookkeeping entry go before the widget does. Should the removal report
        // the old animation as done, FinishEffect then finds nothing and does not queue its rules
        // id.
        grid_.tileEffects_[index] = nullptr;
        grid_.effects_.erase(old->Id());
        old->RemoveFromParent();
    }
    int s = grid_.rules_->TileSize();
    auto* effect =
        new zintra::AnimationWidget(grid_.Environment(), name, static_cast<float>(s * tile.x + s / 2),
                                    static_cast<float>(s * tile.y + s / 2), false);
    effect->Variables()["delay"] = zintra::Value::Int(delay);
    effect->Variables()["dim"] = zintra::Value::Int(size);
    effect->Variables()["c_device"] = zintra::Value::String(grid_.deviceName_);
    // The slot is filled before StartEffect because a script may end while it is being attached.
    // AnimationDone then clears the slot; filling it afterwards would leave a pointer to a widget
    // that is already gone.
    grid_.tileEffects_[index] = effect;
    grid_.StartEffect(effect, id, EffectKind::Tile);
    grid_.Invalidate();
}

void PlayTileGrid::EffectsView::StartTrail(int id, const std::string& name, zintra::FPoint from,
                                           zintra::FPoint to, int delay, bool sparkling) {
    auto* trail = new TrailWidget(grid_.Environment(), name, from.x, from.y, to.x, to.y, delay, sparkling);
    // The trail's own coordinates are the screen's, wherever the grid lies.
    zintra::FPoint origin = grid_.ScreenOrigin();
    // Moving the child back by the grid's origin cancels that origin. For a grid at (100, 40) the
    // trail sits at (-100, -40), which puts its local (0, 0) on the screen's corner.
    trail->Move(-origin.x, -origin.y);
    trail->SetDepth(kTrailDepth);
    grid_.StartEffect(trail, id, EffectKind::Trail);
}

void PlayTileGrid::EffectsView::StartRevealTrail(int id, TilePos tile, int delay, bool sparkling) {
    zintra::FPoint from = TileCentre(tile);
    // Without a hint meter the trail ends where it starts, but it is still started under its id,
    // so its end is reported to the rules like that of any other trail.
    zintra::FPoint to = from;
    if (HintMeter* meter = grid_.hintMeter_) {
        to = {meter->FillPointX(), meter->FillPointY()};
        // The fill point is taken as relative to the meter's parent, so the parent's screen origin
        // is added to get the screen coordinates that StartTrail expects.
        if (meter->Parent() != nullptr) {
            zintra::FPoint base = meter->Parent()->ScreenOrigin();
            to = {to.x + base.x, to.y + base.y};
        }
    }
    StartTrail(id, "revealed_tile", from, to, delay, sparkling);
}

void PlayTileGrid::EffectsView::StartMistakeTrail(int id, TilePos tile, const std::string& name, int delay,
                                                  int slot) {
    zintra::FPoint from = TileCentre(tile);
    // As with the reveal trail, a missing meter leaves a trail of no length instead of dropping
    // the id.
    zintra::FPoint to = from;
    if (MistakeMeter* meter = grid_.mistakeMeter_) {
        MarkCentre point = meter->SlotPoint(slot);
        to = {point.x, point.y};
        if (meter->Parent() != nullptr) {
            zintra::FPoint base = meter->Parent()->ScreenOrigin();
            to = {to.x + base.x, to.y + base.y};
        }
    }
    StartTrail(id, name, from, to, delay, false);
}

void PlayTileGrid::EffectsView::StartHintTrail(int id, float fromX, float fromY, TilePos tile, int delay,
                                               bool sparkling) {
    StartTrail(id, "revealed_tile", {fromX, fromY}, TileCentre(tile), delay, sparkling);
}

void PlayTileGrid::EffectsView::StartClueIntro(int id, int kind, int line, int clue) {
    const TileRules& rules = *grid_.rules_;
    const std::vector<ClueEntry>& clues = kind == 0 ? rules.ColumnClues(line) : rules.RowClues(line);
    int count = static_cast<int>(clues.size());
    // A clue number outside the line's list starts nothing and registers no effect. The check must
    // stay ahead of the layout calls and of the clues[clue] access below.
    if (clue < 0 || clue >= count) {
        return;
    }
    GridLayout layout = grid_.Layout();
    zintra::ImageSurface* numbers = grid_.numbers_;
    // The digit's size comes from the number image when there is one, else from the clue cell, so
    // the layout can still place the intro without the image.
    int digitWidth = numbers != nullptr ? numbers->CellWidth() : grid_.clueCell_.width;
    int digitHeight = numbers != nullptr ? numbers->CellHeight() : grid_.clueCell_.height;
    GridPoint at =
        kind == 0 ? layout.ColumnClueDigit(line, clue, count, grid_.clueCell_.height, digitWidth, digitHeight)
                  : layout.RowClueDigit(line, clue, count, grid_.clueCell_.width, digitWidth, digitHeight);
    // A missing image or one without columns falls back to 25 cells in a row, so DigitCell is not
    // handed a zero.
    int cellsPerRow = numbers != nullptr && numbers->Cols() > 0 ? numbers->Cols() : 25;
    zintra::ExpressionHost& host = grid_.Environment().Host();
    auto* intro = new zintra::AnimationWidget(grid_.Environment(), "intro_number", 0, 0, false);
    intro->Variables()["x"] = zintra::Value::Int(at.x);
    intro->Variables()["y"] = zintra::Value::Int(at.y);
    intro->Variables()["frame"] =
        zintra::Value::Int(DigitCell(clues[clue].length, 1, rules.Size(), cellsPerRow));
    // Each intro draws its own delay from 10 to 159, so the numbers do not all appear together.
    intro->Variables()["delay"] = zintra::Value::Int(10 + static_cast<int>(host.NextRandom() % 150));
    intro->SetDepth(kClueIntroDepth);
    // Listed before it starts, for the same reason as the tile slots: an intro that ends at once
    // must already be here for AnimationDone to clear it.
    grid_.clueIntros_.push_back(intro);
    grid_.StartEffect(intro, id, EffectKind::ClueIntro);
}

void PlayTileGrid::EffectsView::OnGridEnded() {
    if (grid_.screen_ != nullptr) {
        grid_.screen_->OnGridEnded();
    }
}

void PlayTileGrid::EffectsView::RequestNextTool() {
    if (grid_.screen_ != nullptr) {
        grid_.screen_->NextTool();
    }
}

void PlayTileGrid::EffectsView::ShowMistakeIntro() {
    if (grid_.screen_ != nullptr) {
        grid_.screen_->ShowMistakeIntro();
    }
}

// ---- Bookkeeping ----

void PlayTileGrid::StartEffect(zintra::AnimationWidget* widget, int rulesId, EffectKind kind) {
    // Known before it is attached: a script that ends at once reports while it is being added.
    effects_[widget->Id()] = {widget, rulesId, kind};
    AdoptChild(widget);
    AttachChild(widget);
}

// Takes an ended effect out of the bookkeeping and queues its rules id in finishing_. An unknown
// widget id is ignored, so a second report for the same widget queues nothing.
void PlayTileGrid::FinishEffect(int widgetId, bool removed) {
    auto found = effects_.find(widgetId);
    if (found == effects_.end()) {
        return;
    }
    // Copied because the erase below invalidates the iterator, while the kind and the widget are
    // still needed. Erasing before RemoveFromParent also makes a report during the removal
    // harmless.
    Effect effect = found->second;
    effects_.erase(found);
    finishing_.push_back(effect.rulesId);
    // A trail whose script never removes it (a missing script) still lands.
    if (effect.kind == EffectKind::Trail && !removed) {
        effect.widget->RemoveFromParent();
    }
}

void PlayTileGrid::AnimationDone(int id) {
    zintra::AnimationWidget::AnimationDone(id);
    // The explosion widget comes from the mistake meter and has no entry in effects_, so it is
    // told apart by its id before the normal path.
    if (id == explosionId_) {
        // An explosion script that ended without its signal still explodes the board.
        explosionId_ = -1;
        Explode();
        return;
    }
    FinishEffect(id, true);
    // A child leaving the tree is gone for the grid.
    for (zintra::AnimationWidget*& effect : tileEffects_) {
        if (effect != nullptr && effect->Id() == id) {
            // The slot is set to null and not erased, because a tile's index in this vector is its
            // place in the grid.
            effect = nullptr;
        }
    }
    for (zintra::AnimationWidget*& intro : clueIntros_) {
        if (intro != nullptr && intro->Id() == id) {
            intro = nullptr;
        }
    }
}

void PlayTileGrid::AnimationSignal(int id, const std::string& message) {
    // The signal counts whichever child sends it. The explosion's later end calls Explode again,
    // which its guard ignores.
    if (message == "explode") {
        Explode();
    }
    zintra::AnimationWidget::AnimationSignal(id, message);
}

void PlayTileGrid::EndClueIntros() {
    std::vector<zintra::AnimationWidget*> intros;
    // The list is emptied first, so a report during a removal does not touch the vector being
    // walked. Intros that had already ended are null here and are skipped, and the ids of those
    // cut short are not queued in finishing_.
    intros.swap(clueIntros_);
    for (zintra::AnimationWidget* intro : intros) {
        if (intro != nullptr) {
            effects_.erase(intro->Id());
            intro->RemoveFromParent();
        }
    }
    numbersOpacity_ = 1;
    Invalidate();
}

void PlayTileGrid::ReportCursor() {
    int cursor = rules_->CursorImage();
    // The screen is told only when the cursor differs from the last one reported, so this can be
    // called as often as the rules like.
    if (cursor != lastCursor_) {
        lastCursor_ = cursor;
        if (screen_ != nullptr) {
            screen_->ShowGridCursor(cursor);
        }
    }
}

zintra::FPoint PlayTileGrid::GridToScreen(float x, float y) const {
    zintra::FPoint origin = ScreenOrigin();
    return {origin.x + x, origin.y + y};
}

// ---- The end of the puzzle ----

void PlayTileGrid::FadeTiles() {
    if (tilesFaded_) {
        return;
    }
    tilesFaded_ = true;
    int size = rules_->Size();
    char name[32];
    std::snprintf(name, sizeof name, "tileSize%d", size);
    // A constant named after the grid size, such as "tileSize10", takes precedence over the tile
    // size of the rules.
    float tileSize = zintra::Constants::LookupReal(name, static_cast<float>(rules_->TileSize()));
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            zintra::AnimationWidget* effect = tileEffects_[x * size + y];
            if (effect == nullptr) {
                continue;
            }
            for (const char* part : {"tile", "markmiss"}) {
                zintra::DynamicWidget* object = ObjectNamed(*effect, part);
                if (object == nullptr) {
                    continue;
                }
                // The values go into the effect's own variables before Play, so that the fade
                // script finds them when it starts.
                zintra::VariableMap& variables = effect->Variables();
                variables["fade-delay"] = zintra::Value::Int(0);
                variables["tile_image"] =
                    zintra::Value::String(object->GetImage() != nullptr ? object->GetImage()->Name() : "");
                variables["tile_size"] = zintra::Value::Real(tileSize);
                variables["Gdim"] = zintra::Value::Int(size);
                variables["tile_x"] = zintra::Value::Int(x);
                variables["tile_y"] = zintra::Value::Int(y);
                effect->Play("fade_tile");
            }
        }
    }
}

bool PlayTileGrid::TilesFading() const {
    // Ordinary tile animations live in the same slots, so a running one counts as fading only
    // after FadeTiles has been called. An empty slot counts as done.
    if (!tilesFaded_) {
        return false;
    }
    return std::any_of(tileEffects_.begin(), tileEffects_.end(), [](const zintra::AnimationWidget* effect) {
        return effect != nullptr && !effect->IsFinished();
    });
}

// With an explosion from the mistake meter the board waits for its "explode" signal or its end.
// With no meter, or none started, the board explodes at once.
void PlayTileGrid::StartFailureEffect() {
    if (mistakeMeter_ != nullptr) {
        if (zintra::Widget* explosion = mistakeMeter_->Explode(this)) {
            explosionId_ = explosion->Id();
            return;
        }
    }
    Explode();
}

void PlayTileGrid::Explode() {
    // exploded_ stays set for good, so the signal and the script's end together give one
    // explosion. exploding_ covers only the jolt and is cleared by StepSpring.
    if (exploded_) {
        return;
    }
    exploded_ = true;
    exploding_ = true;
    // The present position becomes the rest that the spring pulls towards and where StepSpring
    // finally puts the board.
    restX_ = X();
    restY_ = Y();
    // The constants are speeds without direction; the minus signs make the first kick go left and
    // up.
    velocityX_ = -zintra::Constants::LookupReal("explosion_grid_speed_horiz", 14);
    velocityY_ = -zintra::Constants::LookupReal("explosion_grid_speed_vert", 4);
    springX_ = zintra::Constants::LookupReal("explosion_grid_spring_horiz", 0.08f);
    springY_ = zintra::Constants::LookupReal("explosion_grid_spring_vert", 0.08f);
    damping_ = zintra::Constants::LookupReal("explosion_grid_dampening", 0.9f);
    for (zintra::AnimationWidget* effect : tileEffects_) {
        if (effect != nullptr) {
            ThrowOffTile(*effect);
        }
    }
    Invalidate();
}

// Moves the board by its old speed, then pulls the speed towards the rest and damps it. With the
// default constants, dt 1 and the rest at 0, the first step gives x -14 and a horizontal speed of
// (-14 + 1.12) * 0.9 = -11.592. Damping is applied once per call, whatever dt is.
void PlayTileGrid::StepSpring(float dt) {
    float previousX = X();
    float x = X() + velocityX_ * dt;
    float y = Y() + velocityY_ * dt;
    velocityX_ = (velocityX_ + dt * (restX_ - x) * springX_) * damping_;
    velocityY_ = (velocityY_ + dt * (restY_ - y) * springY_) * damping_;
    // The jolt ends when the board swings back through its rest from the right; a spring so damped
    // that it never swings through ends once it has come to rest.
    bool swungThrough = previousX > restX_ && x <= restX_ && velocityX_ < 0;
    // Distance and speed must both be small: at a turning point the board is slow but far out, and
    // near its rest it may still be fast.
    bool resting = std::fabs(x - restX_) < 0.5f && std::fabs(y - restY_) < 0.5f &&
                   std::fabs(velocityX_) < 0.05f && std::fabs(velocityY_) < 0.05f;
    if (swungThrough || resting) {
        exploding_ = false;
        // Uses the exact rest and not the computed point, so neither the overshoot nor a remaining
        // vertical offset is left behind.
        Move(restX_, restY_);
    } else {
        Move(x, y);
    }
    if (Parent() != nullptr) {
        // The parent is repainted because the moved board uncovers places outside its new bounds.
        Parent()->Invalidate();
    }
}

// Replaces a visible tile with a FlyingTile of the same look. That tile is attached to the grid's
// parent, so it does not follow the board's swinging.
void PlayTileGrid::ThrowOffTile(zintra::AnimationWidget& effect) {
    zintra::DynamicWidget* tile = ObjectNamed(effect, "tile");
    zintra::WidgetContainer* parent = Parent();
    if (tile == nullptr || tile->GetImage() == nullptr || !tile->IsVisible() || parent == nullptr) {
        return;
    }
    zintra::ExpressionHost& host = Environment().Host();
    zintra::FPoint at = tile->ScreenOrigin();
    zintra::FPoint base = parent->ScreenOrigin();
    // The screen's rectangle in the parent's coordinates: a parent at (50, 0) sees the left edge
    // at x -50.
    zintra::FRect screen{-base.x, -base.y, static_cast<float>(host.ScreenWidth()),
                         static_cast<float>(host.ScreenHeight())};
    // Sideways either way, never straight up; first up a little, then down with gravity.
    float sideways = RandomIn(host, 1.5f, 7.0f) * (host.NextRandom() % 2 == 0 ? -1.0f : 1.0f);
    float upward = -RandomIn(host, 2.0f, 8.0f);
    float spin = RandomIn(host, -0.12f, 0.12f);
    auto* flying =
        new FlyingTile(at.x - base.x, at.y - base.y, tile->GetImage(), sideways, upward, spin, screen);
    // Frame, scale and opacity are copied as they stand now, so the flying tile takes over without
    // a jump even in mid-animation.
    flying->SetFrame(tile->Frame());
    flying->SetProperty("scale_x", tile->ScaleX());
    flying->SetProperty("scale_y", tile->ScaleY());
    flying->SetProperty("opacity", tile->Opacity());
    // One above the grid, so the tiles fly over the board.
    flying->SetDepth(Depth() + 1);
    parent->AttachChild(flying);
    // Hidden, or the tile would show both on the board and in flight.
    effect.SetVisible(false);
    if (screen_ != nullptr) {
        screen_->AdoptFlyingTile(flying);
    }
}

} // namespace glimmora
