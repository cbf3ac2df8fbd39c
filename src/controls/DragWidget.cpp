/*
 * Moves an animation with the pointer, holds it to a boundary box and lets it glide on or scroll
 * by itself. A press records the grab offset, pointer events and later Tick feed positions to
 * DragTo, and the release decides between a click, a plain stop and a slide. A drag-through child
 * reports its pointer to its parent's EdgePush, which sets a velocity that the parent's own Tick
 * applies until it is zeroed. Range supplies the boundary limits and Clamp applies them while
 * dragging, sliding, scrolling and, from the second paint on, painting.
 */
#include "controls/DragWidget.h"

#include "data/Constants.h"
#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "motion/CurveParser.h"
#include "motion/Tweener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zintra {

namespace {

// Counted from StartDrag: the first 30 ticks leave the widget to pointer events, and from the 31st
// Tick moves it as well.
constexpr int kTicksBeforeFollowingThePointer = 30;

int Trunc(float value) {
    return TruncateToInt(value);
}

} // namespace

DragWidget::DragWidget(AnimationEnvironment& environment, float x, float y, Image* image, float opacity,
                       Boundary boundaryMode, int boundaryX, int boundaryY, int boundaryWidth,
                       int boundaryHeight)
    : AnimationWidget(environment, x, y, image, opacity), boundaryMode_(boundaryMode), boundaryX_(boundaryX),
      boundaryY_(boundaryY), boundaryWidth_(boundaryWidth), boundaryHeight_(boundaryHeight) {
    SetMouseVisible(true);
    SetHandCursor(true);
    ExpressionHost& host = environment.Host();
    // Only an inner boundary with all four values at -1 means the screen; otherwise a -1 is used
    // as an ordinary coordinate or size.
    if (boundaryMode_ == Boundary::Inner && boundaryX == -1 && boundaryY == -1 && boundaryWidth == -1 &&
        boundaryHeight == -1) {
        boundaryX_ = 0;
        boundaryY_ = 0;
        boundaryWidth_ = host.ScreenWidth();
        boundaryHeight_ = host.ScreenHeight();
        fullScreenBoundary_ = true;
    }
    // The band is the strip along each side where a child's pointer makes this widget scroll: 200
    // for a screen 800 wide, 100 for a widget 400 wide.
    pushBandX_ = 0.25f * static_cast<float>(fullScreenBoundary_ ? boundaryWidth_ : Width());
    pushBandY_ = 0.25f * static_cast<float>(fullScreenBoundary_ ? boundaryHeight_ : Height());
    // Read when each widget is made, so a table that arrives after the first one still counts.
    float threshold = Constants::LookupReal("sloppy_click_threshold");
    clickThreshold_ = threshold == 0.0f ? 10.0f : threshold;
}

void DragWidget::SetRect(float x, float y, int width, int height) {
    AnimationWidget::SetRect(x, y, width, height);
    if (!fullScreenBoundary_) {
        pushBandX_ = 0.25f * static_cast<float>(Width());
        pushBandY_ = 0.25f * static_cast<float>(Height());
    }
}

void DragWidget::SetBoundary(Boundary mode, int x, int y, int width, int height) {
    boundaryMode_ = mode;
    boundaryX_ = x;
    boundaryY_ = y;
    boundaryWidth_ = width;
    boundaryHeight_ = height;
}

// Gives the limits for the widget's left or top edge. Inner, box at 0 and 800 wide, widget 1200
// wide: spare is -400, so x may run from -400 to 0 and the box stays covered. Outer, same box,
// widget 100 wide: x runs from 0 to 700. Low is at most high only while an inner box is no larger
// than the widget and an outer box no smaller.
bool DragWidget::Range(int box, int boxSize, int size, float& low, float& high) const {
    float start = static_cast<float>(box);
    float spare = static_cast<float>(boxSize - size);
    if (boundaryMode_ == Boundary::Inner) {
        low = start + spare;
        high = start;
        return true;
    }
    if (boundaryMode_ == Boundary::Outer) {
        low = start;
        high = start + spare;
        return true;
    }
    return false;
}

bool DragWidget::RangeX(float& low, float& high) const {
    return Range(boundaryX_, boundaryWidth_, Width(), low, high);
}

bool DragWidget::RangeY(float& low, float& high) const {
    return Range(boundaryY_, boundaryHeight_, Height(), low, high);
}

// Because v is passed by value, callers may give the same variable for value and v.
void DragWidget::Clamp(float& value, float v, float low, float high, int* grabOffset) {
    float result = v;
    if (low > v) {
        result = low;
    } else if (high < v) {
        result = high;
    }
    value = result;
    // Moves the grab point to where the pointer now is, so the widget follows at once when the
    // pointer turns back. Pointer 50, grab 20, high 0: v is 30, the result 0, and the grab becomes
    // 20 + 30 = 50; a pointer at 45 then gives x = -5.
    if (grabOffset && result != v) {
        *grabOffset -= Trunc(result - v);
    }
}

// With endDrag false a running drag still follows pointer events, which check dragging_ alone, but
// Tick no longer moves the widget to the pointer.
void DragWidget::SetDraggable(bool on, bool endDrag) {
    if (on == draggable_) {
        return;
    }
    if (!on && dragging_ && endDrag) {
        StopDrag();
    }
    draggable_ = on;
}

// The parent's velocity stays in force from tick to tick, so it would scroll on if nobody zeroed
// it.
void DragWidget::StopParentPush() {
    if (auto* parent = dynamic_cast<DragWidget*>(Parent())) {
        parent->SetPushVelocity(0.0f, 0.0f);
    }
}

void DragWidget::SetDragThrough(bool on) {
    if (!on) {
        StopParentPush();
    }
    dragThrough_ = on;
}

// The grab offset is taken in parent coordinates, which do not shift as the widget itself moves.
// Pointer at 130 and widget at 100 give a grab of 30; a pointer at 150 later puts the widget at
// 120.
void DragWidget::StartDrag(int x, int y) {
    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    ToParentCoordinates(px, py);
    grabX_ = Trunc(static_cast<float>(Trunc(px)) - X());
    grabY_ = Trunc(static_cast<float>(Trunc(py)) - Y());
    dragTicks_ = 0;
    dragging_ = true;
    lastStepX_ = 0;
    lastStepY_ = 0;
}

// Also clears the last step, so a caller that needs it for a slide must copy it first.
void DragWidget::StopDrag() {
    if (dragThrough_) {
        StopParentPush();
    }
    dragTicks_ = 0;
    dragging_ = false;
    lastStepX_ = 0;
    lastStepY_ = 0;
}

void DragWidget::DragTo(int x, int y) {
    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    ToParentCoordinates(px, py);
    float oldX = x_;
    float oldY = y_;
    x_ = static_cast<float>(Trunc(px) - grabX_);
    y_ = static_cast<float>(Trunc(py) - grabY_);
    float requestedX = x_ - oldX;
    float requestedY = y_ - oldY;
    float low = 0.0f;
    float high = 0.0f;
    if (!canDragPastX_ && RangeX(low, high)) {
        Clamp(x_, x_, low, high, &grabX_);
    }
    if (!canDragPastY_ && RangeY(low, high)) {
        Clamp(y_, y_, low, high, &grabY_);
    }
    Invalidate();
    if (dragThrough_) {
        if (auto* parent = dynamic_cast<DragWidget*>(Parent())) {
            parent->EdgePush(Trunc(px), Trunc(py));
        }
    }
    // Steps are measured after clamping, so pushing against a boundary adds nothing to the travel
    // that separates a click from a drag.
    int stepX = Trunc(x_ - oldX);
    int stepY = Trunc(y_ - oldY);
    lastStepX_ = stepX;
    lastStepY_ = stepY;
    travelled_ += std::sqrt(static_cast<float>(stepX * stepX + stepY * stepY));
    // Where the boundary held the widget back, the press point moves with the pointer, so the
    // fling after the release measures only the motion the widget made.
    if (requestedX != static_cast<float>(stepX)) {
        // For example, 20 requested and 5 made moves the press point by 15, which cancels the 15
        // by which the pointer ran ahead of the widget.
        pressX_ += Trunc(requestedX) - stepX;
    }
    if (requestedY != static_cast<float>(stepY)) {
        pressY_ += Trunc(requestedY) - stepY;
    }
}

void DragWidget::EdgePush(int x, int y) {
    if (!draggable_) {
        return;
    }
    // Cleared first, so a pointer back in the free middle zone stops the scrolling.
    pushX_ = 0.0f;
    pushY_ = 0.0f;
    if (pushBandX_ <= 0.0f || pushBandY_ <= 0.0f) {
        return; // no band to push in
    }
    ExpressionHost& host = Environment().Host();
    float left = pushBandX_;
    float top = pushBandY_;
    float zoneWidth = static_cast<float>(Width()) - 2.0f * pushBandX_;
    float zoneHeight = static_cast<float>(Height()) - 2.0f * pushBandY_;
    if (fullScreenBoundary_) {
        // The free zone stays put on the screen while the widget moves under it.
        left = pushBandX_ - X();
        top = pushBandY_ - Y();
        zoneWidth = static_cast<float>(host.ScreenWidth()) - 2.0f * pushBandX_;
        zoneHeight = static_cast<float>(host.ScreenHeight()) - 2.0f * pushBandY_;
    }
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    float vx = 0.0f;
    float vy = 0.0f;
    // With a widget 400 wide and a band of 100, the free zone is 100 to 300. A pointer at 50 gives
    // (100 - 50) / 100 = 0.5, and at 350 it gives -0.5; at speed 5 that is 2.5 to the right or
    // left per tick.
    if (fx < left) {
        vx = (left - fx) / pushBandX_;
    } else if (fx > left + zoneWidth) {
        vx = -(fx - left - zoneWidth) / pushBandX_;
    }
    if (fy < top) {
        vy = (top - fy) / pushBandY_;
    } else if (fy > top + zoneHeight) {
        vy = -(fy - top - zoneHeight) / pushBandY_;
    }
    // A pointer beyond the widget's edge would give more than 1, so the speed is capped at
    // pushSpeed_.
    pushX_ = std::clamp(vx, -1.0f, 1.0f) * pushSpeed_;
    pushY_ = std::clamp(vy, -1.0f, 1.0f) * pushSpeed_;
}

void DragWidget::OnPress(int x, int y, int code) {
    pressed_ = true;
    AnimationWidget::OnPress(x, y, code);
    // A slide still running would go on writing x and y against the drag, so it ends before the
    // grab offset is taken.
    StopController("drag_slide_x");
    StopController("drag_slide_y");
    if (draggable_ && !dragging_ && code == kMouseLeft) {
        StartDrag(x, y);
    }
    travelled_ = 0.0f;
    pressX_ = x;
    pressY_ = y;
}

void DragWidget::ReleaseNotice(int x, int y) {
    bool wasPressed = pressed_;
    pressed_ = false;
    AnimationWidget::ReleaseNotice(x, y);
    if (wasPressed) {
        // The button code is not looked at: any press without enough travel ends as a click.
        // Clicked runs before StopDrag, so an override still sees a drag in progress.
        bool click = clickThreshold_ >= travelled_;
        if (click) {
            Clicked(x, y);
        }
        bool wasDragging = dragging_;
        int lastStepX = lastStepX_;
        int lastStepY = lastStepY_;
        if (dragging_) {
            StopDrag();
        }
        if (momentum_ && !click && wasDragging) {
            Slide(x, y, lastStepX, lastStepY);
        }
    }
    travelled_ = 0.0f;
    pressX_ = -1;
    pressY_ = -1;
}

void DragWidget::Slide(int x, int y, int lastStepX, int lastStepY) {
    int movedX = x - pressX_;
    int movedY = y - pressY_;
    float flingX = static_cast<float>(movedX + lastStepX) * 0.5f;
    float flingY = static_cast<float>(movedY + lastStepY) * 0.5f;
    // Weak motion is dropped: a last step of 5 and a move of 5 on one axis give 0.5 * (25 + 25) =
    // 25 and no fling, while 6 and 6 give 36 and a fling of 6.
    double energy =
        0.5 * (lastStepX * lastStepX + lastStepY * lastStepY +
               TruncateToInt(static_cast<double>(movedX) * movedX + static_cast<double>(movedY) * movedY));
    if (TruncateToInt(energy) <= 25) {
        flingX = 0.0f;
        flingY = 0.0f;
    }
    float kx = 1.0f;
    float ky = 1.0f;
    if (flingable_) {
        ExpressionHost& host = Environment().Host();
        float threshold = Constants::LookupReal("post_drag_fling_threshold", 0.05f);
        float multiplier = Constants::LookupReal("post_drag_fling_multiplier", 4.0f);
        // With the default values and a screen 800 wide, a fling of 80 gives 0.1 + 1 - 0.05 =
        // 1.05, then 4.2 after the multiplier; a fling of 20 gives 0.975, which is raised to 1.
        kx = std::max(1.0f, std::fabs(flingX) / static_cast<float>(host.ScreenWidth()) + 1.0f - threshold);
        ky = std::max(1.0f, std::fabs(flingY) / static_cast<float>(host.ScreenHeight()) + 1.0f - threshold);
        if (kx > 1.0f) {
            kx *= multiplier;
        }
        if (ky > 1.0f) {
            ky *= multiplier;
        }
    }
    float distance = Constants::LookupReal("post_drag_slide_distance", 15.0f);
    float time = Constants::LookupReal("post_drag_slide_time", 70.0f);
    float targetX = distance * flingX * kx + X();
    float targetY = distance * flingY * ky + Y();
    float low = 0.0f;
    float high = 0.0f;
    // The canDragPast flags are not consulted here, so a widget dragged past its boundary slides
    // back into range, even with a fling of 0.
    if (RangeX(low, high)) {
        Clamp(targetX, targetX, low, high, nullptr);
    }
    if (RangeY(low, high)) {
        Clamp(targetY, targetY, low, high, nullptr);
    }
    // Each axis has its own tween, so one can be stopped while the other runs. The names must
    // match those given to StopController in OnPress and KeepInBounds.
    auto slide = [&](const char* property, float target, const char* name) {
        int bits = 0;
        float* field = FindFloat(property, bits);
        auto curve = ParseCurve("out_quad", nullptr, Variables(), Environment().Host());
        AddController(std::make_unique<Tweener>(this, name, std::move(curve), bits,
                                                std::vector<Tweener::Target>{{field, target}}, time));
    };
    if (targetX != X()) {
        slide("x", targetX, "drag_slide_x");
    }
    if (targetY != Y()) {
        slide("y", targetY, "drag_slide_y");
    }
}

void DragWidget::OnPointerMoved(int x, int y) {
    AnimationWidget::OnPointerMoved(x, y);
    if (dragging_) {
        DragTo(x, y);
    }
}

void DragWidget::OnPointerDragged(int x, int y) {
    if (dragging_) {
        DragTo(x, y);
    }
}

void DragWidget::Tick() {
    AnimationWidget::Tick();
    if (draggable_ && dragging_) {
        // Following the last known pointer position keeps the widget under a resting pointer while
        // its parent scrolls, and renews the parent's push through DragTo.
        int before = dragTicks_++;
        WidgetManager* manager = Manager();
        if (before >= kTicksBeforeFollowingThePointer && manager) {
            // The pointer carried down the tree into this widget, as hit testing does.
            auto [mouseX, mouseY] = manager->LastMousePosition();
            float lx = static_cast<float>(mouseX);
            float ly = static_cast<float>(mouseY);
            std::vector<const WidgetContainer*> chain;
            for (const WidgetContainer* node = this; node && node->Parent(); node = node->Parent()) {
                chain.push_back(node);
            }
            // Outermost first, because each step expects coordinates of that node's parent; the
            // root has no parent and is not in the chain.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                (*it)->FromParentCoordinates(lx, ly);
            }
            DragTo(Trunc(lx), Trunc(ly));
        }
    }
    // A widget that is itself being dragged does not scroll; its position belongs to the pointer.
    if (dragging_ || (pushX_ == 0.0f && pushY_ == 0.0f)) {
        return;
    }
    float low = 0.0f;
    float high = 0.0f;
    float nextX = X() + pushX_;
    float nextY = Y() + pushY_;
    if (RangeX(low, high)) {
        Clamp(nextX, nextX, low, high, nullptr);
    }
    if (RangeY(low, high)) {
        Clamp(nextY, nextY, low, high, nullptr);
    }
    x_ = nextX;
    y_ = nextY;
    Invalidate();
}

void DragWidget::KeepInBounds(Graphics& g) {
    float low = 0.0f;
    float high = 0.0f;
    float oldX = X();
    float oldY = Y();
    if (!canDragPastX_ && RangeX(low, high)) {
        Clamp(x_, x_, low, high, nullptr);
    }
    if (!canDragPastY_ && RangeY(low, high)) {
        Clamp(y_, y_, low, high, nullptr);
    }
    if (x_ == oldX && y_ == oldY) {
        return;
    }
    Invalidate();
    // The drawing shifts by the same correction, so this paint already shows the new place: x
    // going from 20 to 0 translates by -20.
    g.Translate(x_ - oldX, y_ - oldY);
    // Only the corrected axis loses its slide, which would otherwise carry the widget out again.
    if (x_ != oldX) {
        StopController("drag_slide_x");
    }
    if (y_ != oldY) {
        StopController("drag_slide_y");
    }
}

void DragWidget::Paint(Graphics& g) {
    // The first paint shows the widget where it was placed, even outside its boundary.
    if (paintedOnce_) {
        KeepInBounds(g);
    }
    AnimationWidget::Paint(g);
    paintedOnce_ = true;
}

FRect DragWidget::BoundingBox() const {
    Image* image = GetImage();
    ImageSurface* surface = image ? image->GetSurface() : nullptr;
    if (surface && !surface->Frames().empty()) {
        int frame = Frame();
        const std::vector<ImageFrame>& frames = surface->Frames();
        // A frame number out of range falls through to the widget's box; the sign is tested before
        // the cast, which would turn a negative number into a huge index.
        if (frame >= 0 && static_cast<size_t>(frame) < frames.size()) {
            const ImageFrame& f = frames[static_cast<size_t>(frame)];
            return FRect{f.offsetX, f.offsetY, f.sourceWidth, f.sourceHeight};
        }
    }
    return FRect{0.0f, 0.0f, static_cast<float>(Width()), static_cast<float>(Height())};
}

bool DragWidget::HitsPoint(float x, float y) const {
    // While dragged, the widget claims every point, so a pointer that outruns it does not lose it.
    if (dragging_) {
        return true;
    }
    if (!AnimationWidget::HitsPoint(x, y)) {
        return false;
    }
    Image* image = GetImage();
    // With pixel checking on directly readable pixels, the base class's hit stands; otherwise the
    // point must also lie in the bounding box, edges included.
    if (ChecksPixels() && image && image->HasDirectPixels()) {
        return true;
    }
    FRect box = BoundingBox();
    return x >= box.x && y >= box.y && x <= box.x + box.width && y <= box.y + box.height;
}

// Uses the parent passed in, not Parent(), so it does not depend on that link still being set.
// Without this the parent would keep scrolling for a child that has left.
void DragWidget::DetachedFromParent(WidgetContainer* parent) {
    if (dragThrough_) {
        if (auto* dragParent = dynamic_cast<DragWidget*>(parent)) {
            dragParent->SetPushVelocity(0.0f, 0.0f);
        }
    }
    AnimationWidget::DetachedFromParent(parent);
}

Value DragWidget::GetProperty(const std::string& name) {
    if (name == "draggable") {
        return Value::Bool(draggable_);
    }
    if (name == "dragging") {
        return Value::Bool(dragging_);
    }
    if (name == "pushable") {
        return Value::Bool(dragThrough_);
    }
    if (name.starts_with("bounding_box_")) {
        FRect box = BoundingBox();
        // 13 is the length of "bounding_box_"; an unknown ending falls through to the base class.
        std::string_view part = std::string_view(name).substr(13);
        if (part == "offset_x") {
            return Value::Real(box.x);
        }
        if (part == "offset_y") {
            return Value::Real(box.y);
        }
        if (part == "width") {
            return Value::Real(box.width);
        }
        if (part == "height") {
            return Value::Real(box.height);
        }
        if (part == "center_x") {
            return Value::Real(box.x + box.width * 0.5f);
        }
        if (part == "center_y") {
            return Value::Real(box.y + box.height * 0.5f);
        }
    }
    return AnimationWidget::GetProperty(name);
}

// The boundary changed is that of the resolved target, which need not be this widget. The command
// returns 2 even when the target is not a DragWidget, and an unknown "bump" keeps the present
// mode.
int DragWidget::CommandHook(const AnimationCommand& command) {
    if (command.name != "set-bump") {
        return AnimationWidget::CommandHook(command);
    }
    auto* target = dynamic_cast<DragWidget*>(ResolveTarget(command));
    if (!target) {
        return 2;
    }
    std::string bump = Argument(command, "bump", Value::String("")).ToString();
    Boundary mode = target->boundaryMode_;
    if (bump == "none") {
        mode = Boundary::None;
    } else if (bump == "inner") {
        mode = Boundary::Inner;
    } else if (bump == "outer") {
        mode = Boundary::Outer;
    }
    // Attributes left out keep their present value, so a command with only "width" changes the
    // width alone.
    auto intOr = [&](const char* name, int current) {
        return command.Has(name) ? Argument(command, name, Value::Int(current)).ToInt() : current;
    };
    target->SetBoundary(mode, intOr("x", target->boundaryX_), intOr("y", target->boundaryY_),
                        intOr("width", target->boundaryWidth_), intOr("height", target->boundaryHeight_));
    return 2;
}

} // namespace zintra
