#pragma once

#include "script/AnimationWidget.h"

namespace zintra {

// An animation the player drags with the left button. It can be held inside a boundary box
// ("inner": the box stays covered, as for a map larger than the view; "outer": the widget stays
// inside the box), slides on after a drag, tells a click from a drag by the distance travelled, and
// scrolls by itself while a dragged drag-through child nears its edge.
//
// Positions written here go straight into x and y, past the property bracket of dynamic widgets.
class DragWidget : public AnimationWidget {
public:
    enum class Boundary { None, Inner, Outer };

    // An inner boundary of -1, -1, -1, -1 is the whole screen.
    DragWidget(AnimationEnvironment& environment, float x, float y, Image* image, float opacity,
               Boundary boundaryMode, int boundaryX, int boundaryY, int boundaryWidth, int boundaryHeight);

    const char* ClassName() const override { return "DragWidget"; }

    // endDrag: turning dragging off in the middle of a drag ends it.
    virtual void SetDraggable(bool on, bool endDrag);
    // Turning it off stops a parent scrolling for this widget.
    virtual void SetDragThrough(bool on);
    // (x, y) widget-local.
    virtual void StartDrag(int x, int y);
    virtual void StopDrag();
    // A release that counts as a click.
    virtual void Clicked(int x, int y) {}
    // A dragged drag-through child's pointer at (x, y) in this widget's coordinates: scrolls toward
    // the side it nears.
    virtual void EdgePush(int x, int y);
    // Before painting: back inside the boundary, with the drawing moved along.
    virtual void KeepInBounds(Graphics& g);
    // value := v held to [low, high]; a grab offset shrinks by how far v was pushed back.
    static void Clamp(float& value, float v, float low, float high, int* grabOffset);

    bool IsDragPressed() const { return pressed_; }
    bool IsDragging() const { return dragging_; }
    bool IsDraggable() const { return draggable_; }
    bool IsDragThrough() const { return dragThrough_; }
    Boundary BoundaryMode() const { return boundaryMode_; }
    IRect BoundaryRect() const { return IRect{boundaryX_, boundaryY_, boundaryWidth_, boundaryHeight_}; }
    float PushVelocityX() const { return pushX_; }
    float PushVelocityY() const { return pushY_; }
    float TravelledDistance() const { return travelled_; }
    float ClickThreshold() const { return clickThreshold_; }

    void SetMomentum(bool on) { momentum_ = on; }
    void SetFlingable(bool on) { flingable_ = on; }
    void SetCanDragPast(bool x, bool y) {
        canDragPastX_ = x;
        canDragPastY_ = y;
    }
    // Mode and box; the full-screen flag and push bands stay as they were.
    void SetBoundary(Boundary mode, int x, int y, int width, int height);
    void SetPushVelocity(float x, float y) {
        pushX_ = x;
        pushY_ = y;
    }

    // The stored rectangle of the current trimmed frame, or the widget's box.
    FRect BoundingBox() const;

    Value GetProperty(const std::string& name) override;
    int CommandHook(const AnimationCommand& command) override;

    // A boundary that is not the screen keeps its push bands at a quarter of the widget's size.
    void SetRect(float x, float y, int width, int height) override;
    void Tick() override;
    void Paint(Graphics& g) override;
    void OnPress(int x, int y, int code) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerMoved(int x, int y) override;
    void OnPointerDragged(int x, int y) override;
    bool HitsPoint(float x, float y) const override;
    void DetachedFromParent(WidgetContainer* parent) override;

private:
    // The range a coordinate may take in the boundary box; false in mode 0.
    bool Range(int box, int boxSize, int size, float& low, float& high) const;
    bool RangeX(float& low, float& high) const;
    bool RangeY(float& low, float& high) const;
    void DragTo(int x, int y);
    void Slide(int x, int y, int lastStepX, int lastStepY);
    void StopParentPush();

    Boundary boundaryMode_;
    int boundaryX_;
    int boundaryY_;
    int boundaryWidth_;
    int boundaryHeight_;
    bool momentum_ = false;
    bool flingable_ = false;
    bool canDragPastX_ = false;
    bool canDragPastY_ = false;
    float pushSpeed_ = 5.0f;
    bool draggable_ = true;
    bool dragging_ = false;
    bool dragThrough_ = false;
    int grabX_ = 0;
    int grabY_ = 0;
    int dragTicks_ = 0;
    int lastStepX_ = 0;
    int lastStepY_ = 0;
    float pushBandX_ = 0.0f;
    float pushBandY_ = 0.0f;
    bool fullScreenBoundary_ = false;
    float pushX_ = 0.0f; // pixels per tick
    float pushY_ = 0.0f;
    bool pressed_ = false;
    int pressX_ = -1; // widget-local
    int pressY_ = -1;
    float travelled_ = 0.0f;
    bool paintedOnce_ = false;
    float clickThreshold_;
};

} // namespace zintra
