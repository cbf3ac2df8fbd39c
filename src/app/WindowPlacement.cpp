/*
 * Computes a window's position in the work area and a mouse speed for an enlarged game picture.
 * Both functions depend on their arguments alone.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {

constexpr int kEdgeGap = 4;
constexpr double kVerticalRatio = 0.382;

} // namespace

ScreenPoint PlaceWindow(const ScreenRect& workArea, int outerWidth, int outerHeight, int preferredX,
                        int preferredY) {
    ScreenPoint point;
    if (preferredX == -1 || preferredY == -1) {
        point.x = workArea.x + (workArea.width - outerWidth) / 2;
        // With 440 free pixels, 440 * 0.382 = 168.08 puts the window 168 below the area's top.
        point.y = workArea.y + static_cast<int>(std::trunc((workArea.height - outerHeight) * kVerticalRatio));
        return point;
    }
    const int right = workArea.x + workArea.width;
    const int bottom = workArea.y + workArea.height;
    point.x = std::max(preferredX, workArea.x + kEdgeGap);
    point.y = std::max(preferredY, workArea.y + kEdgeGap);
    // Runs after the left and top limits, so the right and bottom gaps win when both cannot hold.
    if (point.x + outerWidth >= right - kEdgeGap) {
        point.x = right - kEdgeGap - outerWidth;
    }
    if (point.y + outerHeight >= bottom - kEdgeGap) {
        point.y = bottom - kEdgeGap - outerHeight;
    }
    return point;
}

int AutomaticMouseSpeed(int systemSpeed, int presentedWidth, int gameWidth) {
    if (gameWidth <= 0) {
        return systemSpeed;
    }
    double ratio = static_cast<double>(presentedWidth) / gameWidth;
    if (ratio <= 1.2) {
        return systemSpeed;
    }
    // Speed 10 at ratio 2.5 adds 6 (6.5 truncated), giving 16; 20 is the cap.
    return std::min(systemSpeed + static_cast<int>(std::trunc((ratio - 1.2) * 5)), 20);
}

} // namespace zintra
