#pragma once

#include <cstdint>

namespace zintra {

// A colour mouse cursor of the window made from ARGB pixels (rows top to bottom). Returns an opaque
// handle, null on failure.
void* CreateSystemCursor(const uint32_t* argb, int width, int height, int hotX, int hotY);
void SetSystemCursor(void* cursor);
void FreeSystemCursor(void* cursor);

} // namespace zintra
