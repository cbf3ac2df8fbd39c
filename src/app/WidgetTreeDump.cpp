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

} // namespace

bool WriteWidgetTree(WidgetManager& manager, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    WriteSubtree(file, manager, manager, 0);
    return std::fclose(file) == 0;
}

} // namespace zintra
