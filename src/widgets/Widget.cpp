/*
 * Turns changes to one widget into effects on the tree around it and gives the default responses
 * to its events. Setters store the new state first, then mark the tree dirty and in some cases
 * have the manager work out the hover again; without a manager the state is just stored. Removal
 * runs through the parent's DetachChild, which ends in the DetachedFromParent hook, where the
 * widget is queued for deletion, deleted or left to its caller.
 */
#include "widgets/Widget.h"

#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <cmath>
#include <utility>

namespace zintra {

namespace {

// Process-wide, so that every widget gets a new number; the first widget gets 1.
int nextWidgetId = 1;

} // namespace

Widget::Widget() : id_(nextWidgetId++) {}

Widget::~Widget() {
    if (parent_) {
        // DetachChild ends in DetachedFromParent, which would otherwise queue or delete a widget
        // that is already being destroyed.
        deleteWhenRemoved_ = false;
        parent_->DetachChild(this);
    }
}

void Widget::SetRect(float x, float y, int width, int height) {
    if (x == x_ && y == y_ && width == width_ && height == height_) {
        return;
    }
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    Invalidate();
    if (mouseVisible_ && manager_) {
        manager_->RefreshHover();
    }
}

void Widget::SetDepth(int depth) {
    depth_ = depth;
    if (parent_) {
        // Among siblings of depths 0, 5, 5 and 9, a widget given depth 5 lands after the other
        // fives and before the 9.
        parent_->PutInFront(this);
    }
}

void Widget::SetVisible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    Invalidate();
    if (manager_) {
        manager_->RefreshHover();
    }
}

void Widget::SetDisabled(bool disabled) {
    if (disabled_ == disabled) {
        return;
    }
    disabled_ = disabled;
    if (disabled && manager_) {
        // disabled_ is already set here, so a handler run by ForgetWidget cannot give this widget
        // the focus back.
        manager_->ForgetWidget(this);
    }
    Invalidate();
    if (!disabled && manager_ && manager_->hasPosition_) {
        auto [mouseX, mouseY] = manager_->LastMousePosition();
        float x = static_cast<float>(mouseX);
        float y = static_cast<float>(mouseY);
        manager_->GameToLocal(this, x, y);
        // Rounding down keeps -0.5 outside as -1; a plain cast would turn it into 0, which is
        // inside.
        if (ContainsPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) {
            if (manager_->heldButtons_) {
                // With a button held, this update enters the widget only if it is the pressed one.
                manager_->CapturedHoverUpdate(mouseX, mouseY);
            } else {
                manager_->HoverUpdate(mouseX, mouseY);
            }
        }
    }
}

void Widget::ShowHandCursor(bool on) {
    if (manager_) {
        manager_->Host().RequestCursor(on ? CursorRequest::Hand : CursorRequest::Pointer);
    }
}

void Widget::OnKeyPressed(int key) {
    if (key != kKeyTab || !manager_) {
        return;
    }
    Widget* target = manager_->IsKeyDown(kKeyShift) ? previousTab_ : nextTab_;
    if (target) {
        manager_->SetKeyboardFocus(target);
    }
}

namespace {

// Mouse code -> (button, clicks).
std::pair<int, int> ButtonAndClicks(int code) {
    // The middle code is 0, so it is tested first; otherwise it would come out as a left button
    // with 0 clicks. A code of -2 gives the right button with 2 clicks.
    if (code == kMouseMiddle) {
        return {kButtonMiddle, 1};
    }
    if (code < 0) {
        return {kButtonRight, -code};
    }
    return {kButtonLeft, code};
}

} // namespace

void Widget::OnPress(int x, int y, int code) {
    auto [button, clicks] = ButtonAndClicks(code);
    OnButtonPressed(x, y, button, clicks);
}

void Widget::OnRelease(int x, int y, int code) {
    ReleaseNotice(x, y);
    auto [button, clicks] = ButtonAndClicks(code);
    OnButtonReleased(x, y, button, clicks);
}

bool Widget::HitsPoint(float x, float y) const {
    // The far edges are outside: a width of 100 accepts x from 0 up to but not including 100, and
    // an empty widget is not hit at all.
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

void Widget::DetachedFromParent(WidgetContainer* parent) {
    if (!deleteWhenRemoved_) {
        return;
    }
    // The host is reached through the former parent, because DetachChild has already cleared this
    // widget's own parent and manager.
    if (parent && parent->manager_) {
        WidgetHost& host = parent->manager_->Host();
        host.QueuePendingDelete(this, host.NestingDepth());
    } else {
        // Outside a managed tree there is no pending-delete list: nothing can be walking this
        // widget now, so it goes at once.
        delete this;
    }
}

void Widget::RemoveFromParent() {
    removing_ = true;
    if (attaching_) {
        return; // the attach in progress detaches it when its hooks are done
    }
    if (parent_) {
        parent_->DetachChild(this);
    } else {
        removing_ = false;
    }
}

void Widget::RemoveFromParentKeeping() {
    bool deleteWhenRemoved = deleteWhenRemoved_;
    // DetachedFromParent returns early while this is false, so the detach below leaves the widget
    // alive.
    deleteWhenRemoved_ = false;
    RemoveFromParent();
    // A detach deferred to the end of an attach must not delete the widget either.
    if (!attaching_) {
        deleteWhenRemoved_ = deleteWhenRemoved;
    }
}

} // namespace zintra
