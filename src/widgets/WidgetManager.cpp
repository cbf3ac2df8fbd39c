/*
 * Heads the widget tree: takes mouse and keyboard input in game coordinates, passes it to the
 * right widget, runs updates, and paints when something was marked dirty. The hovered, pressed and
 * focused widgets and the modal stack are borrowed pointers shared by these paths, and
 * DetachFromManager clears them before a widget leaves. Nearly every hook may change the tree or
 * call back in, so state is updated before a hook runs and checked again after it. Modal entries
 * alter the flags used for ticking, painting and hit testing of what lies below them.
 */
#include "widgets/WidgetManager.h"

#include "gfx/Graphics.h"
#include "widgets/ClickListener.h"
#include "widgets/Widget.h"
#include "widgets/WidgetHost.h"

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {

// A widget that queues overlays from its own overlay drawing could otherwise keep a frame going.
constexpr size_t kMaxOverlaysPerFrame = 4096;

// Double clicks share the bit of their button: 1 and 2 give 1, -1 and -2 give 2, and the middle
// code 0 gives 4.
int ButtonBit(int code) {
    if (code > 0) {
        return 1;
    }
    return code < 0 ? 2 : 4;
}

// Rounds towards negative infinity, so a point at -0.25 becomes -1 and stays outside a widget
// instead of landing on 0.
int Floor(float value) {
    return static_cast<int>(std::floor(value));
}

} // namespace

WidgetManager::WidgetManager(WidgetHost& host) : host_(host), frameBegin_([](Image*) { return Graphics(); }) {
    // As its own manager, the root passes the same manager_ checks as its widgets, and Invalidate
    // ends here in dirty_.
    manager_ = this;
}

// The host must still be alive at this point, as detached children are handed to it.
WidgetManager::~WidgetManager() {
    // Detach here, while the manager's own state is still alive: the children are queued on the
    // host's pending-delete list.
    VisitChildren([this](Widget* child) { DetachChild(child); });
    pressObservers_.clear();
}

// ---- Updates and drawing ----

FlagPair WidgetManager::BuildFlagPair() const {
    FlagPair flags;
    flags.normal = HitFlags();
    // With normal flags of 47 and a modal that removes mouse and keyboard (12), the set for
    // widgets below it is 35: they still tick and draw.
    flags.belowModal = (flags.normal | belowModalAdd_) & ~belowModalRemove_;
    // A walk starts at the bottom of the tree, so it starts below the modal, if there is one.
    flags.useBelowModal = baseModal_ != nullptr;
    return flags;
}

int WidgetManager::HitFlags() const {
    // The same flags serve ticking, painting and hit tests, so losing the application focus can
    // affect all three.
    if (appHasFocus_) {
        return defaultFlags_;
    }
    return (defaultFlags_ | focusLostAdd_) & ~focusLostRemove_;
}

bool WidgetManager::TickFrame() {
    FlagPair flags = BuildFlagPair();
    TickTree(flags);
    // Tells the caller whether PaintScreen has something to draw.
    return dirty_;
}

bool WidgetManager::TickFractionFrame(float amount) {
    FlagPair flags = BuildFlagPair();
    TickFractionTree(flags, amount);
    return dirty_;
}

bool WidgetManager::PaintScreen() {
    if (!dirty_) {
        return false;
    }
    FlagPair flags = BuildFlagPair();
    // PaintChildren is called directly, past PaintTree, so the manager's own modifiers have to be
    // applied here.
    flags.Apply(flagsToAdd_, flagsToRemove_);
    overlays_.clear();
    lowestOverlay_ = INT_MAX;
    Graphics g = frameBegin_(screenImage_);
    // Set just for the length of the painting; QueueOverlay and DrawOverlaysBelow do nothing
    // outside it.
    currentGraphics_ = &g;
    PaintChildren(flags, g);
    // The limit is wider than int, so even an overlay of priority INT_MAX lies below it and is
    // drawn.
    DrawOverlaysBelow(LLONG_MAX);
    currentGraphics_ = nullptr;
    overlays_.clear();
    lowestOverlay_ = INT_MAX;
    dirty_ = false;
    return true;
}

void WidgetManager::QueueOverlay(Widget* widget, int priority) {
    if (!currentGraphics_ || !widget || widget->manager_ != this ||
        overlays_.size() >= kMaxOverlaysPerFrame) {
        return;
    }
    for (const OverlayEntry& entry : overlays_) {
        // Entries already drawn count too, so a widget cannot queue the same priority again later
        // in the frame.
        if (entry.widget == widget && entry.priority == priority) {
            return; // once per widget and priority in a frame
        }
    }
    overlays_.push_back({widget, priority, false});
    lowestOverlay_ = std::min(lowestOverlay_, priority);
}

void WidgetManager::DrawOverlaysBelow(long long limit) {
    if (!currentGraphics_) {
        return;
    }
    // Each round looks for the lowest waiting priority again, because an overlay just drawn may
    // have queued a lower one. With priorities 5, 1 and 5 and a limit of 5, the 1 is drawn and the
    // loop stops.
    for (;;) {
        bool pending = false;
        int lowest = INT_MAX;
        for (const OverlayEntry& entry : overlays_) {
            if (!entry.done) {
                pending = true;
                lowest = std::min(lowest, entry.priority);
            }
        }
        if (!pending || lowest >= limit) {
            break;
        }
        // By index: drawing may queue more overlays.
        for (size_t i = 0; i < overlays_.size(); ++i) {
            if (overlays_[i].done || overlays_[i].priority != lowest) {
                continue;
            }
            // Marked before drawing, so that a nested call does not draw the same entry twice.
            overlays_[i].done = true;
            // The pointer is copied out, since queueing during the draw can reallocate the list.
            Widget* widget = overlays_[i].widget;
            if (widget->manager_ != this) {
                continue;
            }
            // The overlay lands where the widget itself was drawn.
            Graphics g = *currentGraphics_;
            float originX = 0;
            float originY = 0;
            LocalToGame(widget, originX, originY);
            g.Translate(originX, originY);
            widget->DrawOverlay(g, lowest);
        }
    }
    // PaintTree compares this value with each widget's threshold, so it must again name the lowest
    // overlay still waiting.
    RecomputeLowestOverlay();
}

void WidgetManager::RecomputeLowestOverlay() {
    lowestOverlay_ = INT_MAX;
    for (const OverlayEntry& entry : overlays_) {
        if (!entry.done) {
            lowestOverlay_ = std::min(lowestOverlay_, entry.priority);
        }
    }
}

// ---- Areas and coordinates ----

void WidgetManager::SetArea(const Area& window, const Area& game) {
    windowArea_ = window;
    gameArea_ = game;
    // The game area's offset is counted as a margin on both sides: an offset of 80 and a width of
    // 640 make 800.
    width_ = game.width + 2 * game.x;
    height_ = game.height + 2 * game.y;
    dirty_ = true;
}

std::pair<int, int> WidgetManager::WindowToGame(int x, int y) const {
    long long gameX = x - windowArea_.x;
    long long gameY = y - windowArea_.y;
    // An empty window area (minimized) maps without scaling rather than dividing by zero.
    if (windowArea_.width > 0) {
        // Multiplying first keeps the precision that dividing first would lose. In a window area
        // 1600 wide at offset 0, x 400 maps to 200 in a game area 800 wide, plus that area's own
        // offset.
        gameX = gameX * gameArea_.width / windowArea_.width;
    }
    if (windowArea_.height > 0) {
        gameY = gameY * gameArea_.height / windowArea_.height;
    }
    return {static_cast<int>(gameX + gameArea_.x), static_cast<int>(gameY + gameArea_.y)};
}

void WidgetManager::GameToLocal(const WidgetContainer* widget, float& x, float& y) const {
    std::vector<const WidgetContainer*> chain;
    for (const WidgetContainer* at = widget; at && at != this; at = at->parent_) {
        chain.push_back(at);
    }
    // Each mapping expects coordinates of its own parent, so the chain, collected from the widget
    // upwards, is applied from the top down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->FromParentCoordinates(x, y);
    }
}

void WidgetManager::LocalToGame(const WidgetContainer* widget, float& x, float& y) const {
    for (const WidgetContainer* at = widget; at && at != this; at = at->parent_) {
        at->ToParentCoordinates(x, y);
    }
}

void WidgetManager::VisitTree(const std::function<void(const Widget& widget, int level)>& visit) const {
    // Parents come before their children, siblings in list order, and the manager's own children
    // have level 0. The lists are walked without cursors, so visit must not change the tree.
    std::function<void(const WidgetContainer&, int)> walk = [&](const WidgetContainer& container, int level) {
        for (const Widget* child : container.children_) {
            visit(*child, level);
            walk(*child, level + 1);
        }
    };
    walk(*this, 0);
}

bool WidgetManager::IsBelowInTreeOrder(const Widget* a, const Widget* b) const {
    // A widget and its own ancestor are neither above nor below each other here.
    if (!a || !b || a->manager_ != this || b->manager_ != this || a->Contains(b) || b->Contains(a)) {
        return false;
    }
    auto pathOf = [this](const Widget* widget) {
        std::vector<const WidgetContainer*> path;
        for (const WidgetContainer* at = widget; at && at != this; at = at->parent_) {
            path.push_back(at);
        }
        std::reverse(path.begin(), path.end());
        return path;
    };
    std::vector<const WidgetContainer*> pathA = pathOf(a);
    std::vector<const WidgetContainer*> pathB = pathOf(b);
    size_t i = 0;
    // Skips the shared ancestors. For the paths P, Q, X and P, R it stops at index 1, and the
    // order of Q and R in P's list decides.
    while (i < pathA.size() && i < pathB.size() && pathA[i] == pathB[i]) {
        ++i;
    }
    if (i >= pathA.size() || i >= pathB.size()) {
        return false;
    }
    const WidgetContainer* parent = i == 0 ? this : pathA[i - 1];
    for (const Widget* child : parent->children_) {
        if (child == pathA[i]) {
            return true;
        }
        if (child == pathB[i]) {
            return false;
        }
    }
    return false;
}

// ---- Mouse ----

WidgetHit WidgetManager::WidgetAt(int x, int y) {
    WidgetHit hit = FindWidgetAt(static_cast<float>(x), static_cast<float>(y), HitFlags());
    // A disabled widget gets no mouse input, yet it still covers what lies under it: the search is
    // not continued below.
    if (hit.widget && hit.widget->disabled_) {
        return {};
    }
    return hit;
}

void WidgetManager::Enter(Widget* widget) {
    widget->hovered_ = true;
    if (widget->handCursor_) {
        widget->ShowHandCursor(true);
    }
    widget->OnPointerEntered();
}

void WidgetManager::Leave(Widget* widget) {
    widget->hovered_ = false;
    // A hidden cursor is left alone; asking for the pointer is skipped.
    if (widget->handCursor_ && !host_.IsCursorHidden()) {
        widget->ShowHandCursor(false);
    }
    widget->OnPointerLeft();
}

void WidgetManager::LoseHover() {
    if (Widget* old = hovered_) {
        // Cleared before the leave hook, so that a hover change made inside it does not send a
        // second leave.
        hovered_ = nullptr;
        Leave(old);
    }
}

void WidgetManager::HoverUpdate(int x, int y) {
    // Compared before the new position is stored. The first position ever seen counts as a move.
    bool moved = !hasPosition_ || x != mouseX_ || y != mouseY_;
    mouseX_ = x;
    mouseY_ = y;
    hasPosition_ = true;
    WidgetHit hit = WidgetAt(x, y);
    if (hit.widget != hovered_) {
        LoseHover();
        // The leave hooks may have changed the tree.
        if (hit.widget && hit.widget->manager_ == this && !hovered_) {
            hovered_ = hit.widget;
            Enter(hit.widget);
            if (hovered_ == hit.widget) {
                hit.widget->OnPointerMoved(Floor(hit.x), Floor(hit.y));
            }
        }
    } else if (hovered_ && moved) {
        // Sent just for a real change of position, so RefreshHover on a resting pointer causes no
        // move events.
        hovered_->OnPointerMoved(Floor(hit.x), Floor(hit.y));
    }
}

void WidgetManager::CapturedHoverUpdate(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    hasPosition_ = true;
    // During a capture the pressed widget is the one that may be hovered. Dragging off it sends a
    // leave, dragging back sends an enter, and other widgets see nothing.
    if (hovered_ && hovered_ != pressed_) {
        LoseHover();
    }
    if (pressed_ && WidgetAt(x, y).widget == pressed_) {
        if (hovered_ != pressed_) {
            hovered_ = pressed_;
            Enter(pressed_);
        }
    } else {
        LoseHover();
    }
}

void WidgetManager::Drag(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    hasPosition_ = true;
    if (hovered_ && hovered_ != pressed_) {
        LoseHover();
    }
    if (pressed_) {
        float localX = static_cast<float>(x);
        float localY = static_cast<float>(y);
        GameToLocal(pressed_, localX, localY);
        // The point can lie outside the widget, with negative coordinates or ones past its size.
        pressed_->OnPointerDragged(Floor(localX), Floor(localY));
    }
    // Runs after the drag hook and reads pressed_ afresh, because the hook may have ended the
    // capture.
    CapturedHoverUpdate(x, y);
}

void WidgetManager::PointerMoved(int x, int y) {
    if (heldButtons_) {
        Drag(x, y);
    } else {
        HoverUpdate(x, y);
    }
}

void WidgetManager::ButtonPressed(int code, int x, int y) {
    // Codes of 0 and below are the middle and right buttons.
    if (rightAndMiddleIgnored_ && code <= 0) {
        return;
    }
    // Observers may remove themselves (or others) while being told.
    std::vector<ClickListener*> observers = pressObservers_;
    auto stillObserving = [this](ClickListener* observer) {
        return std::find(pressObservers_.begin(), pressObservers_.end(), observer) != pressObservers_.end();
    };
    for (ClickListener* observer : observers) {
        if (stillObserving(observer)) {
            observer->BeforePress(code, x, y);
        }
    }

    int bit = ButtonBit(code);
    rawHeldButtons_ |= bit;
    // The first press captures the mouse: while buttons are held nothing else is entered.
    if (heldButtons_) {
        CapturedHoverUpdate(x, y);
    } else {
        HoverUpdate(x, y);
    }
    // A further button goes to the widget that took the first one, wherever the pointer is.
    // Otherwise the hit test is repeated, because hover hooks may have changed the tree.
    Widget* target = pressed_ ? pressed_ : WidgetAt(x, y).widget;
    // Set before the focus change below: if a focus hook detaches the target, ReleaseAllButtons
    // needs a held bit to clear pressed_.
    heldButtons_ |= bit;
    // Double clicks are stored as their plain button: -2 becomes -1 and 2 becomes 1.
    lastButtonCode_ = code < 0 ? -1 : (code > 0 ? 1 : 0);
    if (target) {
        pressed_ = target;
        if (target->TakesFocusOnPress()) {
            SetKeyboardFocus(target);
        }
        // Fails when the focus change took the target out of the tree or disabled it; it then gets
        // no press.
        if (pressed_ == target) {
            target->pressed_ = true;
            float localX = static_cast<float>(x);
            float localY = static_cast<float>(y);
            GameToLocal(target, localX, localY);
            target->OnPress(Floor(localX), Floor(localY), code);
        }
    }

    // Copied anew, so observers added during the press hear its end and removed ones do not.
    observers = pressObservers_;
    for (ClickListener* observer : observers) {
        if (stillObserving(observer)) {
            observer->AfterPress(code, x, y);
        }
    }
}

void WidgetManager::ButtonReleased(int code, int x, int y) {
    if (rightAndMiddleIgnored_ && code <= 0) {
        return;
    }
    int bit = ButtonBit(code);
    rawHeldButtons_ &= ~bit;
    // The release goes to the widget that was pressed, even if the pointer has left it.
    if (pressed_ && (heldButtons_ & bit)) {
        heldButtons_ &= ~bit;
        Widget* widget = pressed_;
        if (!heldButtons_) {
            // The capture lasts until the last held button is up. It is cleared before OnRelease,
            // so a handler that removes the widget does not cause a second release.
            pressed_ = nullptr;
        }
        widget->pressed_ = false;
        float localX = static_cast<float>(x);
        float localY = static_cast<float>(y);
        GameToLocal(widget, localX, localY);
        widget->OnRelease(Floor(localX), Floor(localY), code);
    } else {
        heldButtons_ &= ~bit;
    }
    if (heldButtons_) {
        CapturedHoverUpdate(x, y);
    } else {
        // With the capture over, the widget now under the pointer can be entered.
        HoverUpdate(x, y);
    }
}

void WidgetManager::WheelTurned(int delta) {
    if (hovered_) {
        hovered_->OnWheel(delta);
    }
}

void WidgetManager::ReleaseAllButtons() {
    if (!pressed_ || !heldButtons_) {
        return;
    }
    Widget* widget = pressed_;
    int held = heldButtons_;
    // Both are cleared before the handlers run, so a handler that leads back here returns at the
    // check above.
    pressed_ = nullptr;
    heldButtons_ = 0;
    static constexpr std::pair<int, int> kButtons[] = {{1, kMouseLeft}, {2, kMouseRight}, {4, kMouseMiddle}};
    for (auto [bit, code] : kButtons) {
        // One release is sent for each held button at the last known position: held bits of 5 give
        // a left and then a middle release.
        if (held & bit) {
            widget->pressed_ = false;
            float localX = static_cast<float>(mouseX_);
            float localY = static_cast<float>(mouseY_);
            GameToLocal(widget, localX, localY);
            widget->OnRelease(Floor(localX), Floor(localY), code);
        }
    }
}

void WidgetManager::RefreshHover() {
    if (heldButtons_) {
        // Only a stale hover is dropped while the mouse is captured.
        if (hovered_ && hasPosition_ && WidgetAt(mouseX_, mouseY_).widget != hovered_) {
            LoseHover();
        }
        return;
    }
    if (hasPosition_) {
        // Runs the hover test again where the pointer rests, for use after the tree has changed.
        // Before the first mouse event there is no position and nothing happens.
        HoverUpdate(mouseX_, mouseY_);
    }
}

void WidgetManager::AddPressObserver(ClickListener* observer) {
    if (observer &&
        std::find(pressObservers_.begin(), pressObservers_.end(), observer) == pressObservers_.end()) {
        pressObservers_.push_back(observer);
    }
}

void WidgetManager::RemovePressObserver(ClickListener* observer) {
    // Takes effect at once, even during a press: ButtonPressed looks each observer up in this list
    // before calling it.
    std::erase(pressObservers_, observer);
}

// ---- Keyboard and focus ----

bool WidgetManager::IsKeyDown(int key) const {
    // Codes outside the table count as not held, though KeyPressed and KeyReleased still pass them
    // to the focused widget.
    return key >= 0 && key < static_cast<int>(keyState_.size()) && keyState_[key];
}

void WidgetManager::KeyPressed(int key) {
    if (key >= 0 && key < static_cast<int>(keyState_.size())) {
        // Stored before the handler runs, so the handler already sees this key as down.
        keyState_[key] = true;
    }
    if (focus_) {
        focus_->OnKeyPressed(key);
    }
}

void WidgetManager::KeyReleased(int key) {
    if (key >= 0 && key < static_cast<int>(keyState_.size())) {
        keyState_[key] = false;
    }
    if (focus_) {
        focus_->OnKeyReleased(key);
    }
}

void WidgetManager::CharTyped(int character) {
    if (focus_) {
        // The low eight bits are kept: 0x141 arrives as 0x41.
        focus_->OnCharTyped(static_cast<unsigned char>(character & 0xFF));
    }
}

void WidgetManager::ApplicationFocusGained() {
    appHasFocus_ = true;
    if (focus_) {
        // focus_ was kept while the application was in the background, so the same widget hears
        // that it has the focus again.
        GiveFocus(focus_);
    }
}

void WidgetManager::ApplicationFocusLost() {
    if (!appHasFocus_) {
        return;
    }
    rawHeldButtons_ = 0;
    for (int key = 0; key < static_cast<int>(keyState_.size()); ++key) {
        if (keyState_[key]) {
            // Held keys are released first, while the focused widget still has the focus, so it
            // sees an end for each of them.
            KeyReleased(key);
        }
    }
    appHasFocus_ = false;
    if (focus_) {
        // focus_ itself stays set, which lets ApplicationFocusGained give the focus back.
        focus_->hasFocus_ = false;
        focus_->OnFocusLost();
    }
}

void WidgetManager::GiveFocus(Widget* widget) {
    widget->hasFocus_ = true;
    widget->OnFocusGained();
}

void WidgetManager::TakeFocus() {
    if (Widget* old = focus_) {
        // Cleared before the hook, so a handler that asks for the focus to be taken again finds
        // none.
        focus_ = nullptr;
        old->hasFocus_ = false;
        old->OnFocusLost();
    }
}

void WidgetManager::SetKeyboardFocus(Widget* widget) {
    if (widget == focus_) {
        return;
    }
    TakeFocus();
    // A disabled widget is refused, as disabling takes the focus away.
    if (widget && widget->manager_ == this && !widget->disabled_) {
        focus_ = widget;
        // In the background the choice is just remembered; the widget hears of it when the
        // application gets the focus.
        if (appHasFocus_) {
            GiveFocus(widget);
        }
    }
}

void WidgetManager::SetFocusLostModifiers(int add, int remove) {
    focusLostAdd_ = add;
    focusLostRemove_ = remove;
}

void WidgetManager::SetDefaultBelowModalModifiers(int add, int remove) {
    defaultBelowModalAdd_ = add;
    defaultBelowModalRemove_ = remove;
}

// ---- Modal stack ----

void WidgetManager::PushModal(Widget* widget) {
    PushModal(widget, defaultBelowModalAdd_, defaultBelowModalRemove_);
}

void WidgetManager::PushModal(Widget* widget, int add, int remove) {
    if (!widget || widget->manager_ != this) {
        return;
    }
    // Pushed again: it moves to the top.
    std::erase_if(modalStack_, [widget](const ModalEntry& entry) { return entry.widget == widget; });
    if (modalStack_.empty()) {
        // The focus from before the first modal is kept outside the stack. For later ones it is
        // stored in the entry being covered, so each level gets its own focus back.
        focusBelowModals_ = focus_;
    } else {
        modalStack_.back().savedFocus = focus_;
    }
    modalStack_.push_back({widget, nullptr, add, remove});
    MakeModalCurrent(modalStack_.back());
    // Widgets inside the modal or above it in tree order keep their hover, and likewise their
    // focus below.
    if ((remove & kWidgetFlagMouse) && hovered_ && IsBelowInTreeOrder(hovered_, widget)) {
        LoseHover();
    }
    if ((remove & kWidgetFlagKeyboard) && focus_ && IsBelowInTreeOrder(focus_, widget)) {
        TakeFocus();
    }
    if (remove & kWidgetFlagMouse) {
        // A drag begun before the modal opened ends here, and its widget still gets its release.
        ReleaseAllButtons();
    }
    RefreshHover();
    dirty_ = true;
}

void WidgetManager::PopModal(Widget* widget) {
    auto entry = std::find_if(modalStack_.rbegin(), modalStack_.rend(),
                              [widget](const ModalEntry& e) { return e.widget == widget; });
    // DetachFromManager calls this for each leaving widget, so one that is not on the stack is a
    // normal case.
    if (entry == modalStack_.rend()) {
        return;
    }
    if (entry != modalStack_.rbegin()) {
        // Leaving from under the top changes neither the current modal nor its modifiers. The step
        // by next is needed because base() of a reverse iterator points one element further on.
        modalStack_.erase(std::next(entry).base());
        return;
    }
    modalStack_.pop_back();
    // A focus inside the leaving modal widget goes with it, so that the saved one comes back.
    if (focus_ && widget->Contains(focus_)) {
        TakeFocus();
    }
    Widget* saved = nullptr;
    if (modalStack_.empty()) {
        baseModal_ = nullptr;
        belowModalAdd_ = 0;
        belowModalRemove_ = 0;
        saved = focusBelowModals_;
        focusBelowModals_ = nullptr;
    } else {
        MakeModalCurrent(modalStack_.back());
        saved = modalStack_.back().savedFocus;
        modalStack_.back().savedFocus = nullptr;
    }
    // A focus that lies outside the leaving modal is respected. SetKeyboardFocus refuses a saved
    // widget that has been disabled in the meantime.
    if (!focus_ && saved) {
        SetKeyboardFocus(saved);
    }
    RefreshHover();
    dirty_ = true;
}

void WidgetManager::MakeModalCurrent(const ModalEntry& entry) {
    // Hit tests and BuildFlagPair read these three fields and not the stack, so they must follow
    // each change of its top entry.
    baseModal_ = entry.widget;
    belowModalAdd_ = entry.add;
    belowModalRemove_ = entry.remove;
}

// ---- Attach and detach ----

void WidgetManager::AttachToManager(Widget* widget) {
    widget->manager_ = this;
    // Works on a copy, as hooks may add or remove children; the parent check skips those that have
    // left.
    std::vector<Widget*> children(widget->children_.begin(), widget->children_.end());
    for (Widget* child : children) {
        if (child->parent_ == widget) {
            AttachToManager(child);
        }
    }
    // Runs after the children are attached, so the hook finds its whole subtree in the manager.
    widget->AttachedToManager(this);
    widget->Invalidate();
    if (widget->mouseVisible_) {
        // Just a request: AttachChild carries it out once the outermost attach is done.
        hoverRefreshWanted_ = true;
    }
}

void WidgetManager::DetachFromManager(Widget* widget) {
    std::vector<Widget*> children(widget->children_.begin(), widget->children_.end());
    for (Widget* child : children) {
        if (child->parent_ == widget && child->manager_ == this) {
            DetachFromManager(child);
        }
    }
    // manager_ is still set during this cleanup, so the leave, release and focus hooks can reach
    // the manager.
    ForgetWidget(widget);
    PopModal(widget);
    for (ModalEntry& entry : modalStack_) {
        // A saved focus must not outlive the widget, or a later PopModal would use a dangling
        // pointer.
        if (entry.savedFocus == widget) {
            entry.savedFocus = nullptr;
        }
    }
    if (focusBelowModals_ == widget) {
        focusBelowModals_ = nullptr;
    }
    for (OverlayEntry& entry : overlays_) {
        if (entry.widget == widget) {
            // Marked as drawn and not erased, because DrawOverlaysBelow may be stepping through
            // the list by index.
            entry.done = true;
        }
    }
    widget->DetachedFromManager(this);
    // Must come before manager_ is cleared: the subtree's top has no parent any more, so its own
    // manager_ is what carries the call to dirty_.
    widget->Invalidate();
    widget->manager_ = nullptr;
}

// Used for both disabling and detaching. The widget gets its closing events, a leave, a release
// for each held button and a focus loss, as far as each applies.
void WidgetManager::ForgetWidget(Widget* widget) {
    if (hovered_ == widget) {
        hovered_ = nullptr;
        Leave(widget);
    }
    if (pressed_ == widget) {
        ReleaseAllButtons();
    }
    if (focus_ == widget) {
        TakeFocus();
    }
}

} // namespace zintra
