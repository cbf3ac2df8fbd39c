#pragma once

#include "platform/WindowMessage.h"

namespace zintra {

// The screen saver's watch over the input: a key, a click, the fourth move of the mouse to a new
// place or the desktop taking the focus away ends the saver. In a preview (drawn inside the
// screen-saver settings' own window) the input belongs to that window and is swallowed instead.
// The application asks it about every window message before queueing.
class ScreenSaverFilter {
public:
    enum class Verdict {
        Pass,    // queue the message as usual
        Swallow, // drop it
        Close,   // drop it and close the saver
    };

    explicit ScreenSaverFilter(bool preview) : preview_(preview) {}

    // The pointer's place when the saver started; moves are counted from there.
    void SetStartPosition(int x, int y);
    Verdict Filter(const platform::WindowMessage& message);
    bool Closed() const { return closed_; }

private:
    bool preview_;
    bool closed_ = false;
    bool hasPosition_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
    int moveCount_ = 0;
};

} // namespace zintra
