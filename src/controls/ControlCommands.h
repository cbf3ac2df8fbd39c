#pragma once

#include "controls/TextImage.h"
#include "script/CommandTable.h"

#include <memory>

namespace zintra {

// Adds the commands that make and configure controls: "add-button", "add-label", "config-button",
// "config-label", the text, counter and draggable forms of "add", "set-draggable" and
// "set-drag-through".
void AddControlCommands(CommandTable& table);

// The text image an "add" command with "text" asks for, read from the command's attributes.
TextImageRequest ReadTextImageRequest(AnimationWidget& script, const AnimationCommand& command);
// Renders that request with the command's "font" and "textbox" frame into a widget at its corner;
// null when no image could be made.
std::unique_ptr<TextImageWidget> MakeTextImage(AnimationWidget& script, const AnimationCommand& command,
                                               const TextImageRequest& request);

// The interpreter's commands with the controls': what the application's scripts run.
const CommandTable& StandardCommandTable();

} // namespace zintra
