#pragma once

#include "script/CommandTable.h"

namespace zintra {

// Adds the commands that make and configure controls: "add-button", "add-label", "config-button",
// "config-label", the text, counter and draggable forms of "add", "set-draggable" and
// "set-drag-through".
void AddControlCommands(CommandTable& table);

// The interpreter's commands with the controls': what the application's scripts run.
const CommandTable& StandardCommandTable();

} // namespace zintra
