#pragma once

#include <string>

namespace zintra {

class WidgetManager;

// Writes the widget tree as JSON lines, one per widget, depth first in drawing order:
// {"level":L,"class":"...","name":"...","x":..,"y":..,"w":..,"h":..,"visible":true,"disabled":false,"text":"..."}
// Positions are in game coordinates. False when the file cannot be written.
bool WriteWidgetTree(WidgetManager& manager, const std::string& path);

// The middle, in game coordinates, of the topmost widget whose name or text is `text` and that
// a click could reach: it and every container above it visible and enabled. False when there is
// none.
bool FindWidgetToClick(WidgetManager& manager, const std::string& text, float& x, float& y);

} // namespace zintra
