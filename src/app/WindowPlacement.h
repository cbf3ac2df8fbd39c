#pragma once

namespace zintra {

// A rectangle of the desktop or of a window's client area, in window-system pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Where a window of the given outer size goes in the desktop's work area. Without a preferred
// position (either coordinate -1) it is centred horizontally and sits at 38.2 % of the free height, which
// reads as centred to the eye; a preferred position is kept but pulled back to 4 pixels inside the area.
ScreenPoint PlaceWindow(const ScreenRect& workArea, int outerWidth, int outerHeight, int preferredX,
                        int preferredY);

// The mouse speed the game picks when none is stored: the system's, quickened when the game is
// shown more than 1.2 times its own width, so that crossing the screen takes the same hand move.
int AutomaticMouseSpeed(int systemSpeed, int presentedWidth, int gameWidth);

} // namespace zintra
