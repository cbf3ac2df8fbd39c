#pragma once

#include "core/Rect.h"
#include "widgets/WidgetFlags.h"

#include <list>
#include <vector>

namespace zintra {

class Graphics;
class Widget;
class WidgetManager;

// What a hit test found: the widget and the point in its own coordinates.
struct WidgetHit {
    Widget* widget = nullptr;
    float x = 0;
    float y = 0;
};

// The ordered child list shared by every widget and the widget manager, with the traversals that
// walk it: update, fractional update, drawing and hit testing. Children are kept sorted by depth,
// ascending; later in the list is drawn later, so on top.
//
// A container owns its children. A detached child that deletes when removed goes to the
// application's pending-delete list (through the manager's host); when the container is not in a
// managed tree there is no such list and the child is deleted at once. Destroying a container
// detaches all its children first.
//
// Traversals tolerate children being detached during their own visit: each running traversal
// keeps a cursor that a detach moves on to the next child.
class WidgetContainer {
public:
    WidgetContainer() = default;
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // The topmost widget under (x, y), given in this container's coordinates, among the
    // descendants; flags are the effective flags of this container's parent.
    virtual WidgetHit FindWidgetAt(float x, float y, int flags);
    virtual void AttachChild(Widget* widget);
    virtual void DetachChild(Widget* widget);
    // Only the manager keeps a focus; elsewhere this does nothing.
    virtual void SetKeyboardFocus(Widget* widget) {}
    virtual void ToParentCoordinates(float& x, float& y) const;
    // Where this container's local origin lies on the screen, through every ancestor's mapping
    // (the manager at the top is the screen itself).
    FPoint ScreenOrigin() const;
    virtual void FromParentCoordinates(float& x, float& y) const;
    virtual void Invalidate();
    virtual void TickIfRunning();
    virtual void Tick() {}
    virtual void TickTree(FlagPair& flags);
    virtual void TickFractionIfRunning(float amount);
    virtual void TickFraction(float amount) {}
    virtual void TickFractionTree(FlagPair& flags, float amount);
    virtual void Paint(Graphics& g) {}
    virtual void PaintTree(FlagPair& flags, Graphics& g);
    virtual bool IsSuspended() const;

    // Re-ordering among siblings; each keeps the depth order and does nothing for a widget that
    // is not a child.
    void PutInFront(Widget* widget); // top of its depth band
    void PutAtBack(Widget* widget);  // bottom of its depth band
    void PutBehind(Widget* widget, Widget* other);
    void PutInFrontOf(Widget* widget, Widget* other);

    const std::list<Widget*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    bool HasChild(const Widget* widget) const;
    // True when widget is this container or lies in its subtree.
    bool Contains(const WidgetContainer* widget) const;

    WidgetManager* Manager() const { return manager_; }
    WidgetContainer* Parent() const { return parent_; }
    Widget* SuspensionOwner() const { return suspensionOwner_; }
    // Makes owner answer IsSuspended for this container and its whole subtree.
    void SetSuspensionOwner(Widget* owner);

    float X() const { return x_; }
    float Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Depth() const { return depth_; }
    bool Clips() const { return clips_; }
    void SetClips(bool clips);
    int FlagsToAdd() const { return flagsToAdd_; }
    int FlagsToRemove() const { return flagsToRemove_; }
    void SetFlagModifiers(int add, int remove);
    int OverlayThreshold() const { return overlayThreshold_; }
    void SetOverlayThreshold(int threshold) { overlayThreshold_ = threshold; }

protected:
    // Runs visit on every child from first to last through a cursor that survives detaches.
    template <typename Visit> void VisitChildren(Visit&& visit);
    // Re-inserts the child at `position` (an iterator into the list), moved as little as needed
    // to keep the depth order, then calls its order-changed hook.
    void Reinsert(Widget* widget, std::list<Widget*>::iterator position);
    void PaintChildren(FlagPair& flags, Graphics& g);

    float x_ = 0;
    float y_ = 0;
    int width_ = 0;
    int height_ = 0;
    int depth_ = 0;
    bool clips_ = false;
    int flagsToAdd_ = 0;
    int flagsToRemove_ = 0;
    int overlayThreshold_ = 0;
    WidgetManager* manager_ = nullptr;
    WidgetContainer* parent_ = nullptr;
    Widget* suspensionOwner_ = nullptr;

private:
    struct Cursor {
        std::list<Widget*>::iterator at;
        bool moved = false;
    };
    void MoveCursorsOff(std::list<Widget*>::iterator node);
    void ClearSuspensionOwner();
    void InheritSuspensionOwner(Widget* owner);

    std::list<Widget*> children_;
    std::vector<Cursor*> cursors_;

    friend class Widget;
    friend class WidgetManager;
};

template <typename Visit> void WidgetContainer::VisitChildren(Visit&& visit) {
    Cursor cursor{children_.begin(), false};
    cursors_.push_back(&cursor);
    while (cursor.at != children_.end()) {
        cursor.moved = false;
        visit(*cursor.at);
        if (!cursor.moved) {
            ++cursor.at;
        }
    }
    for (auto it = cursors_.begin(); it != cursors_.end(); ++it) {
        if (*it == &cursor) {
            cursors_.erase(it);
            break;
        }
    }
}

} // namespace zintra
