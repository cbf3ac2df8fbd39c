/*
 * Fills one shared table in three steps: the animation widget's built-in commands, the controls'
 * commands, and the names that the screens run in their own hooks.
 */
#include "game/screens/ScreenCommands.h"

#include "controls/ControlCommands.h"
#include "script/AnimationWidget.h"

namespace glimmora {

const zintra::CommandTable& GameCommandTable() {
    // The lambda runs on the first call only, and each later call returns the same static table,
    // so a caller may keep the reference. A command that a screen newly handles in its hook has to
    // be named in the list below as well, or the table won't know it.
    static const zintra::CommandTable table = [] {
        zintra::CommandTable commands;
        zintra::AnimationWidget::AddBuiltInCommands(commands);
        zintra::AddControlCommands(commands);
        // Run by the screens' command hooks.
        commands.AddHooked({// the play screen
                            "finish-init", "init-grid-holes", "add-grid", "add-hud", "show-grid",
                            "enable-grid", "show-numbers", "wait-for-numbers",
                            // the puzzle selection, map and set selection
                            "puzzle-button", "create-preview", "set-puzzle-images", "puzzle-loading-done",
                            "set-item", "set-info", "set-column",
                            // the level screens
                            "add-status-button", "wait-for-art", "checkbox",
                            // options, players and the tutorial
                            "add-slider", "add-checkbox", "place-profiles", "place-buttons", "add-link",
                            "remove-link", "clear-tiles", "do-tiles", "reset-timer", "reveal", "mark",
                            "highlight", "unhighlight", "popup", "ok", "swap", "set-flash-groups"});
        return commands;
    }();
    return table;
}

} // namespace glimmora
