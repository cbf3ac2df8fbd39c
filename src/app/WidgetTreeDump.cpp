/*
 * Walks the widget tree depth first for two purposes: dumping it to a file and finding a widget to
 * click. Both public functions pass the manager as the root container, so the manager itself is
 * neither written nor matched. Positions start in a widget's own coordinates and LocalToGame
 * converts them in place.
 */
#include "app/WidgetTreeDump.h"

#include "data/JsonText.h"

#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <string>

namespace zintra {

namespace {

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

void WriteSubtree(std::FILE* file, const WidgetManager& manager, const WidgetContainer& container,
                  int level) {
    for (const Widget* child : container.Children()) {
        // The widget's own origin goes in; LocalToGame overwrites it with the game position.
        float x = 0;
        float y = 0;
        manager.LocalToGame(child, x, y);
        std::string line =
            "{\"level\":" + std::to_string(level) + ",\"class\":" + JsonString(child->ClassName()) +
            ",\"name\":" + JsonString(child->Name()) + ",\"x\":" + Number(x) + ",\"y\":" + Number(y) +
            ",\"w\":" + std::to_string(child->Width()) + ",\"h\":" + std::to_string(child->Height()) +
            ",\"visible\":" + (child->IsVisible() ? "true" : "false") +
            ",\"disabled\":" + (child->IsDisabled() ? "true" : "false") +
            ",\"text\":" + JsonString(child->Text()) + "}\n";
        std::fputs(line.c_str(), file);
        WriteSubtree(file, manager, *child, level + 1);
    }
}

// Children are searched from the last drawn (the topmost) down.
const Widget* FindClickable(const WidgetContainer& container, const std::string& text) {
    const auto& children = container.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Widget* child = *it;
        // Skipping here drops the whole subtree, because the recursion below is never reached.
        if (!child->IsVisible() || child->IsDisabled()) {
            continue;
        }
        // Descendants come before the widget itself, so a matching label inside a matching button
        // wins.
        if (const Widget* inside = FindClickable(*child, text)) {
            return inside;
        }
        if (child->Name() == text || child->Text() == text) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

bool FindWidgetToClick(WidgetManager& manager, const std::string& text, float& x, float& y) {
    const Widget* widget = FindClickable(manager, text);
    if (widget == nullptr) {
        return false;
    }
    // Local middle first: a width of 25 gives 12.5. On failure x and y stay untouched.
    x = widget->Width() / 2.0f;
    y = widget->Height() / 2.0f;
    manager.LocalToGame(widget, x, y);
    return true;
}

bool WriteWidgetTree(WidgetManager& manager, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    WriteSubtree(file, manager, manager, 0);
    // Closing flushes buffered lines, so a failed flush also returns false.
    return std::fclose(file) == 0;
}

} // namespace zintra
