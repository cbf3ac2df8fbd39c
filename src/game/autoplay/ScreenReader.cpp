/*
 * Looks widgets up afresh in the live tree and works out where a click would land on them. The two
 * top-level lookups walk the manager's children from last to first, while the deeper searches
 * share one recursive walk, VisitShown, whose callback stops it by returning true. A miss comes
 * back as null, an empty vector or an empty optional, so callers must test the result before using
 * it.
 */
#include "game/autoplay/ScreenReader.h"

#include "controls/ButtonWidget.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <cstring>
#include <functional>

namespace glimmora {

namespace {

bool Shown(const zintra::Widget& widget) {
    return widget.IsVisible() && !widget.IsRemoving();
}

// Classes that only decorate: a screen always has a class of its own.
bool IsDecoration(const zintra::Widget& widget) {
    // The match is on the exact class name, so a class derived from one of these counts as a
    // screen once its ClassName returns a name of its own.
    for (const char* name : {"Widget", "DynamicWidget", "AnimationWidget", "RectWidget", "TextLabel"}) {
        if (std::strcmp(widget.ClassName(), name) == 0) {
            return true;
        }
    }
    return false;
}

// Visits the shown widgets under `root` depth first in drawing order until `visit` says stop.
bool VisitShown(zintra::WidgetContainer& root, const std::function<bool(zintra::Widget&)>& visit) {
    for (zintra::Widget* child : root.Children()) {
        // The skip drops the whole subtree: a button that is itself visible inside a hidden panel
        // is not visited.
        if (!Shown(*child)) {
            continue;
        }
        // The widget comes before its own children, and a stop at any depth unwinds every level
        // through the true result. `root` itself is not visited, so a search cannot return the
        // widget it started from.
        if (visit(*child) || VisitShown(*child, visit)) {
            return true;
        }
    }
    return false;
}

} // namespace

zintra::Widget* ScreenReader::TopScreen() const {
    const auto& children = manager_.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Shown(**it) && !IsDecoration(**it)) {
            return *it;
        }
    }
    return nullptr;
}

zintra::Widget* ScreenReader::Screen(const std::string& className) const {
    const auto& children = manager_.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Shown(**it) && className == (*it)->ClassName()) {
            return *it;
        }
    }
    return nullptr;
}

zintra::Widget* ScreenReader::Find(zintra::Widget& root, const std::string& className) const {
    return FindIf(root, [&](const zintra::Widget& widget) { return className == widget.ClassName(); });
}

zintra::Widget* ScreenReader::FindIf(zintra::Widget& root,
                                     const std::function<bool(const zintra::Widget&)>& wanted) const {
    zintra::Widget* found = nullptr;
    VisitShown(root, [&](zintra::Widget& widget) {
        found = wanted(widget) ? &widget : nullptr;
        return found != nullptr;
    });
    return found;
}

zintra::Widget* ScreenReader::FindNamed(zintra::Widget& root, const std::string& name) const {
    zintra::Widget* found = nullptr;
    VisitShown(root, [&](zintra::Widget& widget) {
        found = widget.Name() == name ? &widget : nullptr;
        return found != nullptr;
    });
    return found;
}

std::vector<zintra::ButtonWidget*> ScreenReader::Buttons(zintra::Widget& root,
                                                         const std::string& text) const {
    std::vector<zintra::ButtonWidget*> buttons;
    VisitShown(root, [&](zintra::Widget& widget) {
        auto* button = dynamic_cast<zintra::ButtonWidget*>(&widget);
        if (button && (text.empty() || button->Label() == text)) {
            buttons.push_back(button);
        }
        // Returning false keeps the walk going, so all matches are collected instead of the first.
        return false;
    });
    return buttons;
}

std::vector<zintra::ButtonWidget*> ScreenReader::ChildButtons(zintra::Widget& parent) const {
    std::vector<zintra::ButtonWidget*> buttons;
    for (zintra::Widget* child : parent.Children()) {
        if (auto* button = dynamic_cast<zintra::ButtonWidget*>(child); button && Shown(*button)) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

zintra::FPoint ScreenReader::ToGame(const zintra::Widget& widget, float x, float y) const {
    manager_.LocalToGame(&widget, x, y);
    return {x, y};
}

std::optional<zintra::FPoint> ScreenReader::ClickPoint(zintra::Widget& widget) const {
    // The loop ends below the manager, so the cast to Widget is applied only to the widget and the
    // containers between it and the manager.
    for (const zintra::WidgetContainer* at = &widget; at != nullptr && at != &manager_; at = at->Parent()) {
        const auto* link = static_cast<const zintra::Widget*>(at);
        if (!Shown(*link) || link->IsDisabled()) {
            return std::nullopt;
        }
    }
    zintra::FPoint middle = ToGame(widget, widget.Width() / 2.0f, widget.Height() / 2.0f);
    zintra::WidgetHit hit = manager_.WidgetAt(static_cast<int>(middle.x), static_cast<int>(middle.y));
    // The hit may be something inside the widget, so the climb starts there and looks for the
    // widget among its parents. A hit on a covering sibling climbs past it and gives no point.
    for (const zintra::WidgetContainer* at = hit.widget; at != nullptr; at = at->Parent()) {
        if (at == &widget) {
            return middle;
        }
    }
    return std::nullopt;
}

} // namespace glimmora
