#pragma once

#include "widgets/WidgetContainer.h"

#include <string>

namespace zintra {

// A node of the widget tree with identity, visibility, mouse and keyboard state and the event
// operations that subclasses override. Positions and event coordinates are in the parent's
// (x, y) or the widget's own coordinates as each operation says; the manager maps game
// coordinates down the parent chain.
class Widget : public WidgetContainer {
public:
    struct Bounds {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
    };

    Widget();
    // A widget deleted while still in a tree unlinks itself first.
    ~Widget() override;

    int Id() const { return id_; }
    void SetId(int id) { id_ = id; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // For the tree dump of the driver mode and for diagnostics.
    virtual const char* ClassName() const { return "Widget"; }
    // The label or text the widget shows, if any.
    virtual std::string Text() const { return {}; }

    bool IsVisible() const { return visible_; }
    bool IsMouseVisible() const { return mouseVisible_; }
    void SetMouseVisible(bool on) { mouseVisible_ = on; }
    bool IsDisabled() const { return disabled_; }
    bool HasFocus() const { return hasFocus_; }
    bool IsPressed() const { return pressed_; }
    bool IsHovered() const { return hovered_; }
    bool HasHandCursor() const { return handCursor_; }
    void SetHandCursor(bool on) { handCursor_ = on; }
    bool DeletesWhenRemoved() const { return deleteWhenRemoved_; }
    void SetDeleteWhenRemoved(bool on) { deleteWhenRemoved_ = on; }
    bool IsRemoving() const { return removing_; }

    // Tab navigation links; borrowed, and must name widgets that outlive the links.
    Widget* PreviousTabWidget() const { return previousTab_; }
    Widget* NextTabWidget() const { return nextTab_; }
    void SetPreviousTabWidget(Widget* widget) { previousTab_ = widget; }
    void SetNextTabWidget(Widget* widget) { nextTab_ = widget; }

    // Position and size; nothing happens when all four values stay the same.
    virtual void SetRect(float x, float y, int width, int height);
    void Move(float x, float y) { SetRect(x, y, width_, height_); }
    void Resize(int width, int height) { SetRect(x_, y_, width, height); }
    // Stores the depth and re-sorts the widget to the top of its new band among its siblings.
    virtual void SetDepth(int depth);

    virtual void OrderChanged() {}
    virtual void SetVisible(bool visible);
    virtual void SetDisabled(bool disabled);
    // Asks the application for the hand cursor (on) or the pointer.
    virtual void ShowHandCursor(bool on);
    virtual bool TakesFocusOnPress() const { return false; }
    // A modal screen keeps the mouse and keyboard from what lies below it while it is open.
    virtual bool IsModal() const { return false; }
    // Called when the application's dialog registry has added the widget as a top-level screen.
    virtual void OnAddedAsDialog() {}
    // Called for each overlay this widget queued; the context is at the widget's origin.
    virtual void DrawOverlay(Graphics& g, int priority) { PaintOverlay(g); }
    virtual void PaintOverlay(Graphics& g) {}

    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    virtual void OnCharTyped(unsigned char character) {}
    // Handles Tab: focus moves to the next tab widget, or the previous one with Shift held.
    virtual void OnKeyPressed(int key);
    virtual void OnKeyReleased(int key) {}
    virtual void OnPointerEntered() {}
    virtual void OnPointerLeft() {}
    virtual void OnPointerMoved(int x, int y) {}
    // button: kButtonLeft, kButtonRight or kButtonMiddle; clicks 1, or 2 for a double click.
    virtual void OnButtonPressed(int x, int y, int button, int clicks) {}
    // Turns a mouse code into OnButtonPressed.
    virtual void OnPress(int x, int y, int code);
    virtual void OnButtonReleased(int x, int y, int button, int clicks) {}
    // Calls ReleaseNotice, then turns the code into OnButtonReleased.
    virtual void OnRelease(int x, int y, int code);
    virtual void ReleaseNotice(int x, int y) {}
    virtual void OnPointerDragged(int x, int y) {}
    virtual void OnWheel(int delta) {}
    // (x, y) in local coordinates.
    virtual bool HitsPoint(float x, float y) const;
    virtual Bounds LocalBounds() const {
        return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    }

    virtual void AttachedToManager(WidgetManager* manager) {}
    virtual void DetachedFromManager(WidgetManager* manager) {}
    virtual void AttachedToParent(WidgetContainer* parent) {}
    // By default queues the widget for deletion when it deletes when removed.
    virtual void DetachedFromParent(WidgetContainer* parent);

    // Detaches from the parent. During the widget's own attach hooks the detach waits until the
    // attach has finished.
    virtual void RemoveFromParent();
    // The same, without deleting the widget; the caller owns it afterwards.
    void RemoveFromParentKeeping();
    bool ContainsPoint(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

private:
    int id_;
    std::string name_;
    bool visible_ = true;
    bool mouseVisible_ = false;
    bool disabled_ = false;
    bool hasFocus_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
    bool handCursor_ = false;
    bool deleteWhenRemoved_ = true;
    bool removing_ = false;
    bool attaching_ = false;
    Widget* previousTab_ = nullptr;
    Widget* nextTab_ = nullptr;

    friend class WidgetContainer;
    friend class WidgetManager;
};

} // namespace zintra
