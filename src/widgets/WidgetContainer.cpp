/*
 * Keeps a container's children in depth order, links and unlinks them, and walks them for updates,
 * drawing and hit tests. Updates and drawing go from the first child to the last and carry one
 * FlagPair down the tree; hit tests go backwards, so that what is drawn on top is found first.
 * Attaching links the widget before its hooks run, and detaching unlinks it before its hooks run,
 * so hooks see the new shape of the tree. Code that unlinks or moves a list node must first move
 * the running cursors off it.
 */
#include "widgets/WidgetContainer.h"

#include "gfx/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace zintra {

WidgetContainer::~WidgetContainer() {
    // A child may be deleted inside DetachChild; by then the cursor has moved on to the next one,
    // so the walk does not touch it again.
    VisitChildren([this](Widget* child) { DetachChild(child); });
}

WidgetHit WidgetContainer::FindWidgetAt(float x, float y, int flags) {
    Widget* modal = manager_ ? manager_->baseModal_ : nullptr;
    // Bits are added before others are removed, so a bit in both sets ends up removed.
    int inherited = (flags | flagsToAdd_) & ~flagsToRemove_;
    bool belowModal = false;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Widget* child = *it;
        // Until a child has a manager, neither it nor its subtree can be hit.
        if (child->manager_) {
            int childFlags = (inherited | child->flagsToAdd_) & ~child->flagsToRemove_;
            if (belowModal) {
                childFlags = (childFlags | manager_->belowModalAdd_) & ~manager_->belowModalRemove_;
            }
            if (child->visible_) {
                float localX = x;
                float localY = y;
                child->FromParentCoordinates(localX, localY);
                bool inside = localX >= 0 && localY >= 0 && localX < child->width_ && localY < child->height_;
                // Without clipping, descendants may be hit outside the child's own rectangle. They
                // are tried before the child itself because they are drawn over it.
                if (!child->clips_ || inside) {
                    WidgetHit hit = child->FindWidgetAt(localX, localY, childFlags);
                    if (hit.widget) {
                        return hit;
                    }
                    if ((childFlags & kWidgetFlagMouse) && child->mouseVisible_ &&
                        child->HitsPoint(localX, localY)) {
                        return {child, localX, localY};
                    }
                }
            }
        }
        // Everything under the modal widget, or under a container holding it, is below the modal.
        if (modal && child->Contains(modal)) {
            // Set after the child was tested, so the modal widget keeps its flags. With children
            // A, modal M and B, the order is B, M, A, and A alone gets the below-modal flags: if
            // those remove the mouse bit, 47 becomes 43 and A cannot be hit.
            belowModal = true;
        }
    }
    return {};
}

void WidgetContainer::AttachChild(Widget* widget) {
    // A widget still in another list must be detached first; attaching it twice would link it
    // into two lists.
    if (!widget || widget->parent_ || widget == this || widget->Contains(this)) {
        return;
    }
    WidgetManager* manager = manager_;
    bool outermost = false;
    // Hooks may attach more widgets while this runs. The outermost attach alone refreshes the
    // hover, once, when the whole subtree is in place.
    if (manager && !manager->attachInProgress_) {
        manager->attachInProgress_ = true;
        outermost = true;
    }

    // Equal depths: the newcomer goes on top.
    auto position = children_.end();
    while (position != children_.begin() && (*std::prev(position))->depth_ > widget->depth_) {
        --position;
    }
    children_.insert(position, widget);

    // While this is set, RemoveFromParent just notes the wish in removing_, which is carried out
    // at the end of this method.
    widget->attaching_ = true;
    widget->manager_ = manager;
    widget->parent_ = this;
    // An owner set on the widget beforehand wins over the one of the new parent.
    if (!widget->suspensionOwner_ && suspensionOwner_) {
        widget->InheritSuspensionOwner(suspensionOwner_);
    }
    widget->AttachedToParent(this);
    // The parent hook may already have detached the widget again.
    if (manager && widget->parent_ == this) {
        manager->AttachToManager(widget);
    }
    widget->attaching_ = false;

    if (outermost) {
        // Cleared before the hover refresh, so that an attach made by an enter or leave hook
        // counts as an outermost one itself.
        manager->attachInProgress_ = false;
        if (manager->hoverRefreshWanted_) {
            manager->hoverRefreshWanted_ = false;
            manager->RefreshHover();
        }
        manager->dirty_ = true;
    }
    if (widget->removing_ && widget->parent_ == this) {
        DetachChild(widget);
    }
}

void WidgetContainer::DetachChild(Widget* widget) {
    auto node = std::find(children_.begin(), children_.end(), widget);
    if (node == children_.end()) {
        return;
    }
    // Must come before the erase, or a running traversal would be left with an invalid iterator.
    MoveCursorsOff(node);
    children_.erase(node);
    widget->removing_ = false;
    // Cleared before any hook runs, so a hook that removes the widget again finds no parent and
    // changes nothing.
    widget->parent_ = nullptr;
    if (widget->manager_) {
        widget->manager_->DetachFromManager(widget);
    }
    widget->ClearSuspensionOwner();
    // Last: without a managed tree this deletes the widget.
    widget->DetachedFromParent(this);
}

FPoint WidgetContainer::ScreenOrigin() const {
    float x = 0.0f;
    float y = 0.0f;
    // Stops at the node without a parent, whose own mapping is not applied. With the default
    // mappings, a widget at (10, 5) in a panel at (100, 50) gives (110, 55).
    for (const WidgetContainer* node = this; node && node->Parent(); node = node->Parent()) {
        node->ToParentCoordinates(x, y);
    }
    return {x, y};
}

void WidgetContainer::ToParentCoordinates(float& x, float& y) const {
    x += x_;
    y += y_;
}

void WidgetContainer::FromParentCoordinates(float& x, float& y) const {
    x -= x_;
    y -= y_;
}

void WidgetContainer::Invalidate() {
    // The call climbs to the top of the tree, and that node's manager is the one marked dirty. A
    // tree without a manager ignores it.
    if (parent_) {
        parent_->Invalidate();
    } else if (manager_) {
        manager_->dirty_ = true;
    }
}

void WidgetContainer::TickIfRunning() {
    if (!IsSuspended()) {
        Tick();
    }
}

void WidgetContainer::TickFractionIfRunning(float amount) {
    if (!IsSuspended()) {
        TickFraction(amount);
    }
}

void WidgetContainer::TickTree(FlagPair& flags) {
    FlagPair saved = flags;
    flags.Apply(flagsToAdd_, flagsToRemove_);
    if (manager_) {
        // The manager is skipped here: it heads the walk but gets no Tick of its own.
        if ((flags.Selected() & kWidgetFlagUpdate) && this != manager_) {
            TickIfRunning();
        }
        VisitChildren([&](Widget* child) {
            // manager_ is read again for each child, because a Tick may have detached this
            // container and cleared it.
            if (manager_ && child == manager_->baseModal_) {
                flags.useBelowModal = false;
            }
            child->TickTree(flags);
        });
    }
    // The two sets go back to the caller's values, so siblings do not inherit this container's
    // modifiers. useBelowModal is left as it is: once the modal was met, the rest of the walk
    // counts as above it.
    flags.normal = saved.normal;
    flags.belowModal = saved.belowModal;
}

void WidgetContainer::TickFractionTree(FlagPair& flags, float amount) {
    // Same walk and same flag rules as TickTree, with the amount passed down unchanged.
    FlagPair saved = flags;
    flags.Apply(flagsToAdd_, flagsToRemove_);
    if (manager_) {
        if ((flags.Selected() & kWidgetFlagUpdate) && this != manager_) {
            TickFractionIfRunning(amount);
        }
        VisitChildren([&](Widget* child) {
            if (manager_ && child == manager_->baseModal_) {
                flags.useBelowModal = false;
            }
            child->TickFractionTree(flags, amount);
        });
    }
    flags.normal = saved.normal;
    flags.belowModal = saved.belowModal;
}

void WidgetContainer::PaintTree(FlagPair& flags, Graphics& g) {
    // Overlays of lower priority are drawn now, so that this widget covers them. With a threshold
    // of 5, a queued overlay of priority 3 is drawn first, while one of priority 5 keeps waiting.
    if (manager_ && manager_->lowestOverlay_ < overlayThreshold_) {
        manager_->DrawOverlaysBelow(overlayThreshold_);
    }
    FlagPair saved = flags;
    flags.Apply(flagsToAdd_, flagsToRemove_);
    if (clips_) {
        g.ClipRect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    }
    int effective = flags.Selected();
    // Without the draw bit the widget itself is not painted, but its children are still walked,
    // since any of them may add the bit back.
    if (effective & kWidgetFlagDraw) {
        g.SetBatched((effective & kWidgetFlagBatched) != 0);
        if (effective & kWidgetFlagDepthOffset) {
            g.AddDepthOffset(depth_);
        }
        g.SetLayered((effective & kWidgetFlagLayered) != 0);
    }
    if (children_.empty()) {
        if (effective & kWidgetFlagDraw) {
            Paint(g);
        }
    } else {
        // Copied after clipping and modes are set but before Paint, so children start from those
        // settings and not from what Paint does to g.
        Graphics kept = g;
        if (effective & kWidgetFlagDraw) {
            Paint(g);
        }
        PaintChildren(flags, kept);
    }
    flags.normal = saved.normal;
    flags.belowModal = saved.belowModal;
}

void WidgetContainer::PaintChildren(FlagPair& flags, Graphics& g) {
    VisitChildren([&](Widget* child) {
        // Checked before visibility, so a hidden modal widget still ends the below-modal part of
        // the walk.
        if (manager_ && child == manager_->baseModal_) {
            flags.useBelowModal = false;
        }
        if (child->visible_) {
            // Each child translates its own copy, so offsets do not add up from one sibling to the
            // next.
            Graphics childGraphics = g;
            childGraphics.Translate(child->x_, child->y_);
            child->PaintTree(flags, childGraphics);
        }
    });
}

bool WidgetContainer::IsSuspended() const {
    // An owner may name itself; asking it again would recurse without end, so it falls through to
    // the host's pause count.
    if (suspensionOwner_ && static_cast<const WidgetContainer*>(suspensionOwner_) != this) {
        return suspensionOwner_->IsSuspended();
    }
    return manager_ && manager_->host_.ScreenSaverPauseCount() > 0;
}

void WidgetContainer::PutInFront(Widget* widget) {
    if (HasChild(widget)) {
        Reinsert(widget, children_.end());
    }
}

void WidgetContainer::PutAtBack(Widget* widget) {
    if (HasChild(widget)) {
        Reinsert(widget, children_.begin());
    }
}

void WidgetContainer::PutBehind(Widget* widget, Widget* other) {
    // The search also proves that other is a child here and yields the place to insert before.
    // Depth still wins: Reinsert shifts the widget if that place is outside its band.
    auto at = std::find(children_.begin(), children_.end(), other);
    if (widget != other && at != children_.end() && HasChild(widget)) {
        Reinsert(widget, at);
    }
}

void WidgetContainer::PutInFrontOf(Widget* widget, Widget* other) {
    auto at = std::find(children_.begin(), children_.end(), other);
    if (widget != other && at != children_.end() && HasChild(widget)) {
        Reinsert(widget, std::next(at));
    }
}

// Expects a widget that is in the list. Among siblings of depths 0, 3, 3 and 7, a widget of depth
// 3 started at the end steps back over the 7, and one started at the beginning steps forward over
// the 0.
void WidgetContainer::Reinsert(Widget* widget, std::list<Widget*>::iterator position) {
    auto node = std::find(children_.begin(), children_.end(), widget);
    if (position == node) {
        // The widget's own node is about to leave the list, so it cannot serve as the place to
        // insert.
        ++position;
    }
    // A traversal visiting this widget goes on with its old neighbour. If A in A, B, C moves to
    // the front during its own visit, the walk continues with B and C and then visits A again.
    MoveCursorsOff(node);
    // Splicing keeps the node (and iterators to other nodes) valid.
    std::list<Widget*> moving;
    moving.splice(moving.begin(), children_, node);
    // Move as little as needed from the starting point to keep the depth order.
    while (position != children_.begin() && (*std::prev(position))->depth_ > widget->depth_) {
        --position;
    }
    while (position != children_.end() && (*position)->depth_ < widget->depth_) {
        ++position;
    }
    children_.splice(position, moving);
    widget->Invalidate();
    widget->OrderChanged();
}

bool WidgetContainer::HasChild(const Widget* widget) const {
    return widget && widget->parent_ == this;
}

bool WidgetContainer::Contains(const WidgetContainer* widget) const {
    // Climbs from the widget, so the cost depends on its depth in the tree and not on the size of
    // this subtree. Null gives false.
    for (const WidgetContainer* at = widget; at; at = at->parent_) {
        if (at == this) {
            return true;
        }
    }
    return false;
}

void WidgetContainer::SetSuspensionOwner(Widget* owner) {
    suspensionOwner_ = owner;
    for (Widget* child : children_) {
        child->SetSuspensionOwner(owner);
    }
}

void WidgetContainer::InheritSuspensionOwner(Widget* owner) {
    // Stops at a container that already has an owner and leaves everything below it alone.
    if (!suspensionOwner_) {
        suspensionOwner_ = owner;
        for (Widget* child : children_) {
            child->InheritSuspensionOwner(owner);
        }
    }
}

void WidgetContainer::ClearSuspensionOwner() {
    suspensionOwner_ = nullptr;
    for (Widget* child : children_) {
        child->ClearSuspensionOwner();
    }
}

void WidgetContainer::SetClips(bool clips) {
    if (clips_ != clips) {
        clips_ = clips;
        Invalidate();
    }
}

void WidgetContainer::SetFlagModifiers(int add, int remove) {
    if (flagsToAdd_ != add || flagsToRemove_ != remove) {
        flagsToAdd_ = add;
        flagsToRemove_ = remove;
        Invalidate();
    }
}

void WidgetContainer::MoveCursorsOff(std::list<Widget*>::iterator node) {
    for (Cursor* cursor : cursors_) {
        if (cursor->at == node) {
            ++cursor->at;
            // Tells VisitChildren not to step again, which would skip a child. Nested walks can
            // stand on the same node, so every cursor is checked; one moved to the end finishes
            // its walk.
            cursor->moved = true;
        }
    }
}

} // namespace zintra
