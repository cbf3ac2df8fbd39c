/*
 * Runs a puzzle grid that a script leads step by step. CommandHook turns script commands into tile
 * requests, text boxes, links and clue highlights, and a blocking command leaves the script in
 * kWaitPlayer with its reason in waiting_. Moves are checked against the requests in CanAct and
 * OnLineApplied; once the awaited click or tiles are done, ResumeAfter starts the script again.
 * The count requestsLeft_ must equal the number of tiles in requests_ that hold a request, because
 * waiting, flashing and painting depend on it. Widgets are held by plain pointers, which
 * WidgetRemoved clears when they go away.
 */
#include "game/play/TutorialGrid.h"

#include "controls/ControlCommands.h"
#include "controls/HyperlinkWidget.h"
#include "controls/TextImage.h"
#include "expr/ExpressionHost.h"
#include "game/play/TextboxPopup.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "menus/ConfirmMenu.h"
#include "menus/MenuEnvironment.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetFlags.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace glimmora {

namespace {

// Subtracts two comparisons to get -1, 0 or 1: for -4 it is 0 - 1 = -1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The script name of the puzzle with index `puzzle` (from 0).
std::string ScriptName(int puzzle) {
    char name[32];
    std::snprintf(name, sizeof name, "tutorial_%d", puzzle + 1);
    return name;
}

// Flash groups are bits of a mask.
constexpr int kMaxFlashGroups = 31;

} // namespace

TutorialGrid::TutorialGrid(zintra::MenuEnvironment& menus, Catalogue& catalogue, const PuzzleRef& ref)
    : PlayTileGrid(menus, catalogue, ref), menus_(menus) {
    scriptName_ = ScriptName(ref.puzzle);
    // RequestOf computes its index from the current grid size, so the size must not change after
    // this.
    requests_.assign(static_cast<size_t>(Rules().Size() * Rules().Size()), TileRequest{});
    // The grid takes no moves until OnPlayStarted enables it again.
    Rules().SetEnabled(false);
}

TutorialGrid::~TutorialGrid() {
    // The text box is a menu of its own and must not outlive its listener.
    if (popup_ != nullptr) {
        popup_->Close();
    }
}

// Accepts positions outside the grid, unlike RequestOf, which indexes without a check.
int TutorialGrid::RequestAt(int x, int y) const {
    int size = Rules().Size();
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return kNoRequest;
    }
    return RequestOf(x, y).request;
}

// ---- Play hooks ----

void TutorialGrid::OnPlayStarted() {
    Rules().SetEnabled(true);
    scriptFinished_ = false;
    // The text boxes are menus of their own; the puzzle under them must go on running.
    if (zintra::Menu* screen = zintra::MenuEnvironment::OwningMenu(this)) {
        screen->SetPauseWhenInactive(false);
    }
    // Started last, so that an end reported through EmptyScriptHook or FinishedHook is not undone
    // by the reset of scriptFinished_ above.
    Play(scriptName_);
}

// Not a pure query: a true result also uses up the tile's request, so asking twice for the same
// tile gives a different answer while the script runs. The base class is asked first, so a move it
// refuses leaves the request in place.
bool TutorialGrid::CanAct(int x, int y, int tool) {
    if (!PlayTileGrid::CanAct(x, y, tool)) {
        return false;
    }
    TileRequest& request = RequestOf(x, y);
    // Request values are bits shared with the tool: a tile asked to be marked (2) refuses the
    // reveal tool (1), since 2 & 1 is 0. A tile without a request refuses both.
    if (!scriptFinished_ && (request.request & tool) == 0) {
        return false;
    }
    if (request.request != kNoRequest) {
        request = TileRequest{};
        --requestsLeft_;
    }
    return true;
}

// Checks the whole line from start to end before accepting it. The first tile that is neither
// resolved nor requested for the current mode cancels the line and brings up a notice; after the
// script has ended every tile passes.
void TutorialGrid::OnLineApplied(int x0, int y0, int x1, int y1, int dx, int dy) {
    // The mode's number is tested as a bit against the Request values, so the two enums must keep
    // agreeing.
    int mode = static_cast<int>(Rules().Mode());
    int size = Rules().Size();
    int count = 0;
    for (int x = x0, y = y0; x >= 0 && y >= 0 && x < size && y < size; x += dx, y += dy) {
        ++count;
        const TileRequest& request = RequestOf(x, y);
        bool passes = Rules().StateAt(x, y) == TileState::Resolved || scriptFinished_ || (request.request & mode) != 0;
        if (!passes) {
            ShowNotice(request.request != kNoRequest ? "incorrect_tile" : "blank_tile");
            Rules().CancelLine();
            return;
        }
        // Without the test for a zero step, a line with no direction whose end differs from its
        // start would loop forever.
        if ((x == x1 && y == y1) || (dx == 0 && dy == 0)) {
            break;
        }
    }
    // With three requests open, a line of two tiles gives 2 < 3 and is cancelled. The count
    // includes tiles that are already resolved.
    if (allAtOnce_ && count < requestsLeft_) {
        Rules().CancelLine(); // the whole request must be done in one line
        return;
    }
    // Notes that requests were open when the line was accepted; AfterRelease resumes the script
    // only if they have all been used up by then.
    waitingForTiles_ = requestsLeft_ > 0;
}

void TutorialGrid::AfterRelease() {
    if (waitingForTiles_ && requestsLeft_ == 0) {
        waitingForTiles_ = false;
        ResumeAfter(Waiting::Tiles);
    }
}

// Script highlights are added to those of the base class and cannot switch one of those off.
bool TutorialGrid::ClueHighlighted(int kind, int line, int clue) const {
    return PlayTileGrid::ClueHighlighted(kind, line, clue) || clueHighlights_.count({kind, line, clue}) != 0;
}

// ---- The script ----

int TutorialGrid::CommandHook(const zintra::AnimationCommand& command) {
    // Returns 1 after a command that makes the script wait for the player, 2 after one that is
    // dealt with and does not wait, and 0 for a command this class leaves alone.
    zintra::CommandArguments args(*this, command);
    const std::string& name = command.name;
    if (name == "popup") {
        OpenPopup(command);
    } else if (name == "ok") {
        // With no box or no button the command falls through to 2, as a click that cannot come
        // would leave the script waiting for good.
        if (popup_ != nullptr && popup_->OkButton() != nullptr) {
            popup_->OkButton()->SetDisabled(false);
            waiting_ = Waiting::Ok;
            SetWaitState(kWaitPlayer);
            return 1;
        }
    } else if (name == "reveal" || name == "mark") {
        AddRequests(command, name == "reveal" ? kRevealRequest : kMarkRequest);
    } else if (name == "do-tiles") {
        // Nothing left to do (every requested tile is done already) does not wait.
        if (requestsLeft_ > 0) {
            waiting_ = Waiting::Tiles;
            SetWaitState(kWaitPlayer);
            return 1;
        }
    } else if (name == "clear-tiles") {
        ClearRequests();
    } else if (name == "set-flash-groups") {
        // At least one group is needed because Tick divides by the group count; the upper limit
        // keeps each group's bit inside the mask.
        flashGroups_ = std::clamp(args.Int("count", 2), 1, kMaxFlashGroups);
        // Folds the counter into the new cycle, so that VisibleFlashGroup stays below the group
        // count: 250 with two groups becomes 250 % 200 = 50, which is group 0.
        flashCounter_ %= flashGroups_ * kFlashTicks;
    } else if (name == "reset-timer") {
        flashCounter_ = 0;
        Invalidate();
    } else if (name == "highlight" || name == "unhighlight") {
        SetClueHighlight(command, name == "highlight");
    } else if (name == "set") {
        if (!command.Has("reveal-mode")) {
            return 0;
        }
        // Any value other than "all" goes back to allowing the request in several lines.
        allAtOnce_ = args.Text("reveal-mode") == "all";
    } else if (name == "add-link") {
        AddLink(command);
    } else if (name == "remove-link") {
        RemoveLink(args.Text("id"));
    } else if (name != "flash") {
        return 0;
    }
    return 2;
}

void TutorialGrid::FinishedHook() {
    PlayTileGrid::FinishedHook();
    ScriptEnded();
}

void TutorialGrid::EmptyScriptHook() {
    ScriptEnded();
}

// Lifts the request checks for the rest of the puzzle and gives the screen back its pausing, which
// OnPlayStarted switched off. Outside the widget tree only the flag is set.
void TutorialGrid::ScriptEnded() {
    scriptFinished_ = true;
    if (!InTree()) {
        return;
    }
    if (zintra::Menu* screen = zintra::MenuEnvironment::OwningMenu(this)) {
        screen->SetPauseWhenInactive(true);
    }
}

// Acts only if the script is waiting for exactly this event, so a click on OK does nothing while
// it waits for tiles.
void TutorialGrid::ResumeAfter(Waiting what) {
    if (waiting_ != what || WaitState() != kWaitPlayer) {
        return;
    }
    // Both marks are cleared before Run, because a blocking command reached inside it sets them
    // again for the next wait.
    waiting_ = Waiting::Nothing;
    SetWaitState(zintra::kWaitNone);
    Run(true);
}

// ---- Requests ----

void TutorialGrid::AddRequests(const zintra::AnimationCommand& command, int request) {
    // Asks for a line of tiles given in positions from 1, where a missing or zero end takes the
    // start's value. For x1 = 2, y1 = 3, x2 = 4, the end is (4, 3) and the grid tiles are (1, 2),
    // (2, 2) and (3, 2).
    zintra::CommandArguments args(*this, command);
    int group = std::clamp(args.Int("group", 0), 0, kMaxFlashGroups - 1);
    int x1 = args.Int("x1", 0);
    int y1 = args.Int("y1", 0);
    int x2 = args.Int("x2", 0);
    int y2 = args.Int("y2", 0);
    x2 = x2 == 0 ? x1 : x2;
    y2 = y2 == 0 ? y1 : y2;
    // The cycle must be long enough for this group to get a turn: group 2 needs three groups.
    flashGroups_ = std::max(flashGroups_, group + 1);
    int size = Rules().Size();
    int dx = Sign(x2 - x1);
    int dy = Sign(y2 - y1);
    // Both coordinates move for the full number of steps, so a slanted line ends at (x2, y2) only
    // when it is an exact diagonal.
    int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int k = 0; k <= steps; ++k) {
        int x = x1 - 1 + k * dx;
        int y = y1 - 1 + k * dy;
        // A tile outside the grid, or one already resolved, can never be done: it is not asked for.
        if (x < 0 || y < 0 || x >= size || y >= size || Rules().StateAt(x, y) != TileState::Untouched) {
            continue;
        }
        TileRequest& tile = RequestOf(x, y);
        // A tile asked for twice is counted once: the later kind of request replaces the earlier,
        // while the groups add up, so groups 0 and 2 give the mask 1 | 4 = 5.
        if (tile.request == kNoRequest) {
            ++requestsLeft_;
        }
        tile.request = request;
        tile.groups |= 1u << group;
    }
    Invalidate();
}

void TutorialGrid::ClearRequests() {
    std::fill(requests_.begin(), requests_.end(), TileRequest{});
    requestsLeft_ = 0;
    // Back to the starting value, since AddRequests only ever raises the count.
    flashGroups_ = 2;
    Invalidate();
}

// Requests met through CanAct are gone already; this finds tiles that became resolved without it
// and keeps the count in step.
void TutorialGrid::DropResolvedRequests() {
    int size = Rules().Size();
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            TileRequest& request = RequestOf(x, y);
            if (request.request != kNoRequest && Rules().StateAt(x, y) == TileState::Resolved) {
                request = TileRequest{};
                --requestsLeft_;
                Invalidate();
            }
        }
    }
    // While the button is held, resuming is left to AfterRelease. Otherwise waitingForTiles_ is
    // cleared here, so that a later release does not try to resume again.
    if (requestsLeft_ == 0 && waiting_ == Waiting::Tiles && !IsPressed()) {
        waitingForTiles_ = false;
        ResumeAfter(Waiting::Tiles);
    }
}

// A "col" attribute takes precedence over "row". If neither is given, the line becomes -1 and
// nothing changes.
void TutorialGrid::SetClueHighlight(const zintra::AnimationCommand& command, bool on) {
    zintra::CommandArguments args(*this, command);
    bool column = !args.Text("col").empty();
    int kind = column ? 0 : 1;
    int line = (column ? args.Int("col", 0) : args.Int("row", 0)) - 1;
    int size = Rules().Size();
    if (line < 0 || line >= size) {
        return;
    }
    int count = static_cast<int>(column ? Rules().ColumnClues(line).size() : Rules().RowClues(line).size());
    std::string position = args.Text("position");
    int first = 0;
    int last = count - 1;
    if (!position.empty()) {
        // Position 2 gives first = last = 1, one clue; without a position the range covers the
        // whole line of clues. The loop's bounds drop positions that do not exist.
        first = last = args.Int("position", 0) - 1;
    }
    for (int clue = std::max(first, 0); clue <= last && clue < count; ++clue) {
        if (on) {
            clueHighlights_.insert({kind, line, clue});
        } else {
            clueHighlights_.erase({kind, line, clue});
        }
    }
    Invalidate();
}

// ---- Text boxes, links and notices ----

void TutorialGrid::OpenPopup(const zintra::AnimationCommand& command) {
    // A new text box replaces one still open.
    ClosePopup();
    if (linkLayer_ == nullptr) {
        return;
    }
    zintra::TextImageRequest request = zintra::ReadTextImageRequest(*this, command);
    // Set after the attributes are read, so these two values override the command's.
    request.paddingBottom = 20;
    request.textDy = 0;
    std::unique_ptr<zintra::TextImageWidget> text = zintra::MakeTextImage(*this, command, request);
    if (!text) {
        return;
    }
    // The box shows this widget's image at this widget's place, so the hidden widget stays on the
    // layer while the box is open.
    popupText_ = text.release();
    popupText_->SetVisible(false);
    linkLayer_->AttachChild(popupText_);
    WatchRemoval(popupText_);
    zintra::FPoint at = popupText_->ScreenOrigin();
    popup_ = new TextboxPopup(menus_, popupText_->GetImage(), at.x, at.y, this);
    WatchRemoval(popup_);
    zintra::Menu::Show(popup_);
}

// Each member is cleared before the call that removes its widget, so a removal reported during
// that call finds nothing left to handle. The box goes before the text widget whose image it was
// given.
void TutorialGrid::ClosePopup() {
    if (popup_ != nullptr) {
        TextboxPopup* popup = popup_;
        popup_ = nullptr;
        popup->Close();
    }
    if (popupText_ != nullptr) {
        zintra::TextImageWidget* text = popupText_;
        popupText_ = nullptr;
        text->RemoveFromParent();
    }
}

void TutorialGrid::AddLink(const zintra::AnimationCommand& command) {
    if (linkLayer_ == nullptr) {
        return;
    }
    zintra::CommandArguments args(*this, command);
    std::string id = args.Text("id");
    // An old link with the same id must go first; overwriting its entry would leave its widget on
    // the layer with nothing to remove it by.
    RemoveLink(id);
    auto* link = new zintra::HyperlinkWidget(Environment(), this);
    link->SetLabel(Environment().Host().Localize(args.Text("text")));
    zintra::FontRegistry& fonts = zintra::FontRegistry::Global();
    link->SetFont(fonts.Find(args.Text("font")), zintra::ButtonWidget::kNormal);
    link->SetFont(fonts.Find(args.Text("font-over")), zintra::ButtonWidget::kHovered);
    link->UpdateVisualState();
    link->FitToText(args.Real("x", 0.0f), args.Real("y", 0.0f), args.Int("width", 10000));
    linkLayer_->AttachChild(link);
    WatchRemoval(link);
    links_[id] = Link{link, args.Text("popup-text")};
}

void TutorialGrid::RemoveLink(const std::string& id) {
    auto found = links_.find(id);
    if (found == links_.end()) {
        return;
    }
    zintra::HyperlinkWidget* link = found->second.widget;
    // The entry goes before the widget, because WidgetRemoved searches the same map; the pointer
    // is copied first, as erasing ends the iterator.
    links_.erase(found);
    link->RemoveFromParent();
}

void TutorialGrid::ShowNotice(const std::string& textKey) {
    zintra::Menu::Show(new zintra::NoticeMenu(menus_, textKey, nullptr, "menu", 2));
}

void TutorialGrid::ButtonReleased(int id) {
    PlayTileGrid::ButtonReleased(id);
    if (popup_ != nullptr && popup_->OkButton() != nullptr && id == popup_->OkButton()->Id()) {
        // Closed before the script resumes, so that a following "popup" command opens a box that
        // this click does not close.
        ClosePopup();
        ResumeAfter(Waiting::Ok);
        return;
    }
    for (const auto& [linkId, link] : links_) {
        if (link.widget->Id() == id) {
            ShowNotice(link.popupText);
            return;
        }
    }
}

void TutorialGrid::WidgetRemoved(zintra::Widget* widget) {
    PlayTileGrid::WidgetRemoved(widget);
    if (widget == popup_) {
        popup_ = nullptr;
    }
    if (widget == popupText_) {
        popupText_ = nullptr;
    }
    // The text widget and the links are children of the layer, so their pointers are dropped
    // together with it.
    if (widget == linkLayer_) {
        linkLayer_ = nullptr;
        popupText_ = nullptr;
        links_.clear();
    }
    for (auto link = links_.begin(); link != links_.end(); ++link) {
        if (link->second.widget == widget) {
            links_.erase(link);
            // The erased iterator cannot be advanced, so the loop has to stop here.
            break;
        }
    }
}

// ---- Tree and drawing ----

void TutorialGrid::Tick() {
    PlayTileGrid::Tick();
    if (requestsLeft_ > 0) {
        DropResolvedRequests();
    }
    // With two groups the counter runs from 0 to 199: group 0 shows up to 99, group 1 from 100. A
    // redraw is needed only at those changes.
    flashCounter_ = (flashCounter_ + 1) % (flashGroups_ * kFlashTicks);
    if (flashCounter_ % kFlashTicks == 0 && requestsLeft_ > 0) {
        Invalidate();
    }
}

void TutorialGrid::AttachedToManager(zintra::WidgetManager* manager) {
    PlayTileGrid::AttachedToManager(manager);
    // The layer becomes a sibling of the grid under the same parent, and one that still exists is
    // kept.
    zintra::WidgetContainer* screen = Parent();
    if (linkLayer_ != nullptr || screen == nullptr) {
        return;
    }
    // Links and text boxes are placed in screen pixels, above the grid.
    linkLayer_ = new zintra::DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    linkLayer_->SetName("tutorial_links");
    linkLayer_->Resize(Environment().Host().ScreenWidth(), Environment().Host().ScreenHeight());
    linkLayer_->SetDepth(1);
    linkLayer_->SetOverlayThreshold(1);
    screen->AttachChild(linkLayer_);
    WatchRemoval(linkLayer_);
}

void TutorialGrid::DetachedFromManager(zintra::WidgetManager* manager) {
    if (popup_ != nullptr) {
        TextboxPopup* popup = popup_;
        popup_ = nullptr;
        popup->Close();
    }
    // When the whole screen leaves, the layer goes with it; only a grid removed on its own takes
    // its layer away.
    bool screenLeaves = Parent() != nullptr;
    zintra::DynamicWidget* layer = linkLayer_;
    // The members are cleared before the layer is removed, so WidgetRemoved has nothing of it left
    // to match.
    linkLayer_ = nullptr;
    popupText_ = nullptr;
    links_.clear();
    if (layer != nullptr && !screenLeaves) {
        layer->RemoveFromParent();
    }
    PlayTileGrid::DetachedFromManager(manager);
}

void TutorialGrid::PaintTree(zintra::FlagPair& flags, zintra::Graphics& g) {
    bool draws = (flags.Selected() & zintra::kWidgetFlagDraw) != 0;
    // Copied before the base class paints, so that the flashing tiles start from the same graphics
    // state whatever the base painting does to g.
    zintra::Graphics kept = g;
    PlayTileGrid::PaintTree(flags, g);
    if (draws && requestsLeft_ > 0) {
        PaintFlashingTiles(kept);
    }
}

void TutorialGrid::PaintFlashingTiles(zintra::Graphics& g) {
    const TileRules& rules = Rules();
    int size = rules.Size();
    int s = rules.TileSize();
    // The tiles under the line being dragged show the drag highlight instead.
    bool dragging = (rules.IsHovering() || IsPressed()) && rules.Mode() != ActionMode::None;
    TilePos a = rules.PressTile();
    TilePos b = rules.CurrentTile();
    // The press may lie on either side of the current tile, hence the minimum and maximum on each
    // axis.
    auto inDrag = [&](int x, int y) {
        return dragging && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
               y <= std::max(a.y, b.y);
    };
    // At counter 150 group 1 is showing and the mask is 2, so a tile in groups 0 and 2 (mask 5) is
    // skipped.
    unsigned visible = 1u << VisibleFlashGroup();
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const TileRequest& request = RequestOf(x, y);
            if (request.request == kNoRequest || (request.groups & visible) == 0 || inDrag(x, y)) {
                continue;
            }
            bool mark = request.request == kMarkRequest;
            zintra::ImageSurface* image = mark ? MarkHighlightImage() : TileHighlightImage();
            float px = static_cast<float>(s * x);
            float py = static_cast<float>(s * y);
            // A missing highlight image falls back to a drawn frame, so the request still shows.
            if (image != nullptr) {
                g.DrawImage(image, px, py);
            } else {
                PaintTileFrame(g, px, py, mark);
            }
        }
    }
}

} // namespace glimmora
