#pragma once

#include "core/Rect.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zintra {
class ButtonWidget;
class Widget;
class WidgetManager;
} // namespace zintra

namespace glimmora {

// The autoplay's eyes: it reads the widget tree the way a player reads the screen, to tell which
// screen is on top, where its buttons are and whether a click would reach them now. Widgets are
// looked up afresh at every look, never kept, since screens rebuild their children. The widget
// manager is borrowed.
class ScreenReader {
public:
    explicit ScreenReader(zintra::WidgetManager& manager) : manager_(manager) {}

    // The topmost screen: the last shown top-level widget with a class of its own (plain widgets,
    // pictures and animations over the screens are left out); null when there is none.
    zintra::Widget* TopScreen() const;
    // The last shown top-level widget of the class, under whatever is over it; null when none.
    zintra::Widget* Screen(const std::string& className) const;

    // The first shown widget of the class under `root`, depth first in drawing order.
    zintra::Widget* Find(zintra::Widget& root, const std::string& className) const;
    // The first shown widget under `root` that `wanted` accepts, depth first in drawing order.
    zintra::Widget* FindIf(zintra::Widget& root,
                           const std::function<bool(const zintra::Widget&)>& wanted) const;
    // The shown buttons under `root` whose label is `text` (or, for an empty text, any label),
    // depth first in drawing order.
    std::vector<zintra::ButtonWidget*> Buttons(zintra::Widget& root, const std::string& text) const;
    // The buttons that are `parent`'s own children, in drawing order.
    std::vector<zintra::ButtonWidget*> ChildButtons(zintra::Widget& parent) const;
    zintra::Widget* FindNamed(zintra::Widget& root, const std::string& name) const;

    // Where a click on the widget's middle goes, in game coordinates, when a click there reaches
    // the widget now: it and its parents shown and enabled, and nothing over it that takes the
    // mouse.
    std::optional<zintra::FPoint> ClickPoint(zintra::Widget& widget) const;
    // A point of the widget's own coordinates in game coordinates.
    zintra::FPoint ToGame(const zintra::Widget& widget, float x, float y) const;

private:
    zintra::WidgetManager& manager_;
};

} // namespace glimmora
