#pragma once

#include "widgets/WidgetContainer.h"

#include <array>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

namespace zintra {

class ClickListener;
class Graphics;
class Image;
class WidgetHost;

// The root of the widget tree. Owns the top-level widgets, routes mouse and keyboard input from
// the application to the right widget, keeps the keyboard focus and the stack of modal widgets,
// drives the updates and draws the tree when anything changed. One per application.
//
// Mouse positions on the entry points are game coordinates (see WindowToGame).
class WidgetManager : public WidgetContainer {
public:
    // A rectangle of the window or game area.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Prepares the screen image for a frame and returns the drawing context on it.
    using FrameBegin = std::function<Graphics(Image* screen)>;

    explicit WidgetManager(WidgetHost& host);
    ~WidgetManager() override;

    WidgetHost& Host() const { return host_; }

    // Drawing and updates. Both ticks return whether the tree is dirty afterwards.
    bool PaintScreen();
    bool TickFrame();
    bool TickFractionFrame(float amount);
    void InvalidateAll() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }
    void Invalidate() override { dirty_ = true; }
    void SetFrameBegin(FrameBegin frameBegin) { frameBegin_ = std::move(frameBegin); }
    Image* ScreenImage() const { return screenImage_; }
    void SetScreenImage(Image* image) { screenImage_ = image; }
    // The context PaintScreen is drawing with, or null outside of it.
    Graphics* CurrentGraphics() const { return currentGraphics_; }

    // Mouse positions come in window coordinates and are mapped to the game area; the manager
    // spans the game area with equal margins on both sides.
    void SetArea(const Area& window, const Area& game);
    const Area& WindowArea() const { return windowArea_; }
    const Area& GameArea() const { return gameArea_; }
    std::pair<int, int> WindowToGame(int x, int y) const;

    // Mouse entry points, game coordinates.
    void PointerMoved(int x, int y);
    void ButtonPressed(int code, int x, int y);
    void ButtonReleased(int code, int x, int y);
    void WheelTurned(int delta);
    // Keyboard entry points; key codes are virtual-key codes.
    void KeyPressed(int key);
    void KeyReleased(int key);
    // Only the low 8 bits of the character are passed on.
    void CharTyped(int character);
    void ApplicationFocusGained();
    void ApplicationFocusLost();
    bool ApplicationHasFocus() const { return appHasFocus_; }
    void ReleaseAllButtons();
    // (0, 0) before the mouse was seen.
    std::pair<int, int> LastMousePosition() const { return {mouseX_, mouseY_}; }
    bool HasMousePosition() const { return hasPosition_; }
    // The pointer left the window: the position is kept but no longer counts.
    void ForgetMousePosition() { hasPosition_ = false; }
    bool IsKeyDown(int key) const;
    // Forgets every held key (after a key chord the window layer takes for itself).
    void ClearKeyStates() { keyState_.fill(false); }
    // Held buttons as bits (left 1, right 2, middle 4): those a widget holds, and all pressed.
    int HeldButtons() const { return heldButtons_; }
    int RawHeldButtons() const { return rawHeldButtons_; }
    int LastButtonCode() const { return lastButtonCode_; }
    void SetRightAndMiddleIgnored(bool on) { rightAndMiddleIgnored_ = on; }

    Widget* HoveredWidget() const { return hovered_; }
    Widget* PressedWidget() const { return pressed_; }
    Widget* FocusWidget() const { return focus_; }
    // The widget the mouse would reach at (x, y), game coordinates; a disabled widget found
    // there yields none but still hides what lies below it.
    WidgetHit WidgetAt(int x, int y);

    void SetKeyboardFocus(Widget* widget) override;
    // Pushes a modal widget (attached to this manager) with the default below-modal modifiers.
    void PushModal(Widget* widget);
    // add, remove: flag modifiers for every widget below the modal one.
    void PushModal(Widget* widget, int add, int remove);
    void PopModal(Widget* widget);
    Widget* BaseModalWidget() const { return baseModal_; }
    int ModalDepth() const { return static_cast<int>(modalStack_.size()); }
    void RefreshHover();

    // Every press observer sees every button press, before and after it is delivered.
    void AddPressObserver(ClickListener* observer);
    void RemovePressObserver(ClickListener* observer);

    // While drawing: draw the widget again after everything below `priority` is drawn.
    void QueueOverlay(Widget* widget, int priority);
    int LowestPendingOverlay() const { return lowestOverlay_; }
    // Draws the pending overlays whose priority is below limit, lowest first.
    void DrawOverlaysBelow(long long limit);

    int DefaultFlags() const { return defaultFlags_; }
    void SetDefaultFlags(int flags) { defaultFlags_ = flags; }
    void SetFocusLostModifiers(int add, int remove);
    void SetDefaultBelowModalModifiers(int add, int remove);

    // Maps a point between game coordinates and a widget's own coordinates.
    void GameToLocal(const WidgetContainer* widget, float& x, float& y) const;
    void LocalToGame(const WidgetContainer* widget, float& x, float& y) const;
    // Walks the tree depth first in drawing order; level 0 for the top-level widgets.
    void VisitTree(const std::function<void(const Widget& widget, int level)>& visit) const;
    // True when a lies below b in tree order: earlier in a depth-first walk, and not one of
    // b's ancestors.
    bool IsBelowInTreeOrder(const Widget* a, const Widget* b) const;

private:
    struct ModalEntry {
        Widget* widget;
        Widget* savedFocus;
        int add;
        int remove;
    };
    struct OverlayEntry {
        Widget* widget;
        int priority;
        bool done;
    };

    FlagPair BuildFlagPair() const;
    int HitFlags() const;
    void HoverUpdate(int x, int y);
    // Hover while buttons are held: only the pressed widget may be hovered.
    void CapturedHoverUpdate(int x, int y);
    void Drag(int x, int y);
    void Enter(Widget* widget);
    void Leave(Widget* widget);
    void LoseHover();
    void GiveFocus(Widget* widget);
    void TakeFocus();
    void MakeModalCurrent(const ModalEntry& entry);
    void RestoreFocus(Widget* saved);
    void RecomputeLowestOverlay();

    // Called by the containers.
    void AttachToManager(Widget* widget);
    void DetachFromManager(Widget* widget);
    // The mouse state and the focus forget the widget (detach, disable).
    void ForgetWidget(Widget* widget);
    void RemoveModalEntries(Widget* widget);

    WidgetHost& host_;
    FrameBegin frameBegin_;
    Image* screenImage_ = nullptr;
    Graphics* currentGraphics_ = nullptr;
    bool dirty_ = true;
    bool appHasFocus_ = true;
    bool attachInProgress_ = false;
    bool hoverRefreshWanted_ = false;

    Widget* focus_ = nullptr;
    Widget* baseModal_ = nullptr;
    // The focus when the first modal widget was pushed, restored when the last one goes.
    Widget* focusBelowModals_ = nullptr;
    int defaultFlags_ = kDefaultWidgetFlags;
    int focusLostAdd_ = 0;
    int focusLostRemove_ = 0;
    int belowModalAdd_ = 0;
    int belowModalRemove_ = 0;
    int defaultBelowModalAdd_ = 0;
    int defaultBelowModalRemove_ = kWidgetFlagMouse | kWidgetFlagKeyboard;
    std::vector<ModalEntry> modalStack_;

    std::array<bool, 255> keyState_{};
    int mouseX_ = 0;
    int mouseY_ = 0;
    bool hasPosition_ = false;
    Widget* hovered_ = nullptr;
    Widget* pressed_ = nullptr;
    int heldButtons_ = 0;
    int rawHeldButtons_ = 0;
    int lastButtonCode_ = 0;
    bool rightAndMiddleIgnored_ = false;

    std::vector<ClickListener*> pressObservers_;
    std::vector<OverlayEntry> overlays_;
    int lowestOverlay_ = INT_MAX;

    Area windowArea_;
    Area gameArea_;

    friend class WidgetContainer;
    friend class Widget;
};

} // namespace zintra
