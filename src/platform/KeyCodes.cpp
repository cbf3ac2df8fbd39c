/*
 * Translates SDL key codes to the codes in vk: runs of consecutive keys by their offset from the
 * first, the others one by one in a switch.
 */
#include "platform/KeyCodes.h"

#include <SDL.h>

namespace zintra::platform {

int VirtualKeyFromSdlKey(int key) {
    // SDL's letter keys are the lowercase characters while the virtual codes are the capitals: for
    // c, 65 + (99 - 97) gives 67.
    if (key >= SDLK_a && key <= SDLK_z) {
        return vk::kLetterA + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return vk::kDigit0 + (key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        // F5 is 4 past F1, so it gives 112 + 4 = 116.
        return vk::kF1 + (key - SDLK_F1);
    }
    switch (key) {
        case SDLK_BACKSPACE:
            return vk::kBackspace;
        case SDLK_TAB:
            return vk::kTab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::kEnter;
        // Left and right modifiers share one code, so callers cannot tell the two sides apart.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::kShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::kControl;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::kAlt;
        case SDLK_ESCAPE:
            return vk::kEscape;
        case SDLK_SPACE:
            return vk::kSpace;
        case SDLK_PAGEUP:
            return vk::kPageUp;
        case SDLK_PAGEDOWN:
            return vk::kPageDown;
        case SDLK_END:
            return vk::kEnd;
        case SDLK_HOME:
            return vk::kHome;
        case SDLK_LEFT:
            return vk::kLeft;
        case SDLK_UP:
            return vk::kUp;
        case SDLK_RIGHT:
            return vk::kRight;
        case SDLK_DOWN:
            return vk::kDown;
        case SDLK_INSERT:
            return vk::kInsert;
        case SDLK_DELETE:
            return vk::kDelete;
        default:
            return 0;
    }
}

} // namespace zintra::platform
