#pragma once

#include <cstdint>

namespace zintra::platform {

// The kinds of window messages the application queues and handles one per loop step.
enum class MessageKind {
    Activate,      // flag: the application became active (true) or inactive
    Move,          // x, y: the window's new position
    Size,          // flag: minimized; code: 1 when the window asks to be maximized, 2 resized
    Close,         // the user or the desktop asked the window to close
    ColorChange,   // the desktop's colours changed
    DisplayChange, // the display's mode changed
    KeyDown,       // key: virtual-key code; flag: system key (Alt held)
    KeyUp,         // key: virtual-key code; flag: system key
    Char,          // key: the 8-bit character
    MouseMove,     // x, y: drawable pixels (client coordinates times the HiDPI scale)
    ButtonDown,    // code: 1 left, 2 left double click, -1 right, -2 right double click, 0 middle; x, y
    ButtonUp,      // code: 1 left, -1 right, 0 middle; x, y
    MiddleDoubleClick,
    Wheel, // delta: wheel distance in 1/120 notches (one notch = 120)
    Timer, // the 10 ms timer
};

enum class WindowId { Main, Hidden };

// One message as the window layer reports it. Fields not used by a kind stay zero.
struct WindowMessage {
    MessageKind kind = MessageKind::Timer;
    WindowId window = WindowId::Main;
    int key = 0;
    int code = 0;
    int x = 0;
    int y = 0;
    int delta = 0;
    bool flag = false;
};

} // namespace zintra::platform
