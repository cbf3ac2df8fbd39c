/*
 * Turns ARGB pixels into SDL cursors handed around as opaque pointers: a caller selects one with
 * SetSystemCursor and gives it back to FreeSystemCursor, both of which ignore null.
 */
#include "platform/SystemCursor.h"

#include <SDL.h>

namespace zintra {

void* CreateSystemCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) {
    if (argb == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    // The surface borrows the pixels, four bytes each, without copying them; once the cursor is
    // made from it, the surface can go.
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                    0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

void SetSystemCursor(void* cursor) {
    if (cursor != nullptr) {
        SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
    }
}

void FreeSystemCursor(void* cursor) {
    if (cursor != nullptr) {
        SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    }
}

} // namespace zintra
