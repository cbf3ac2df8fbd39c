#include "game/screens/ScreenCommands.h"

#include "controls/ControlCommands.h"
#include "script/AnimationWidget.h"

namespace glimmora {

const zintra::CommandTable& GameCommandTable() {
    static const zintra::CommandTable table = [] {
        zintra::CommandTable commands;
        zintra::AnimationWidget::AddBuiltInCommands(commands);
        zintra::AddControlCommands(commands);
        // Run by the screens' command hooks.
        commands.AddHooked({"set-info", "set-column", "add-slider", "add-checkbox", "place-profiles",
                            "place-buttons", "puzzle-button", "create-preview", "set-puzzle-images",
                            "puzzle-loading-done", "add-link", "remove-link", "clear-tiles", "do-tiles",
                            "reset-timer", "reveal", "highlight", "swap", "set-flash-groups"});
        return commands;
    }();
    return table;
}

} // namespace glimmora
