/*
 * Turns device facts into plain values: names for result codes, texture limits, the place of the
 * picture on the screen and a line of a size report. The functions keep no state and touch no
 * device, so each result depends on the arguments alone.
 */
#include "gfx/DeviceInfo.h"

#include <cstdio>
#include <numeric>

namespace zintra {

const char* ResultName(int code) {
    static constexpr const char* kNames[] = {
        "RESULT_OK",
        "RESULT_FAIL",
        "RESULT_DIRECTX_CREATE_FAIL",
        "RESULT_SURFACE_FAIL",
        "RESULT_EXCLUSIVE_FAIL",
        "RESULT_DISPCHANGE_FAIL",
        "RESULT_INVALID_COLORDEPTH",
    };
    // The table is indexed by the code, so its order has to follow the kResult constants.
    if (code < 0 || code >= static_cast<int>(std::size(kNames))) {
        return "RESULT_UNKNOWN";
    }
    return kNames[code];
}

DeviceLimits LimitsFromCapabilities(const DeviceCapabilities& caps) {
    DeviceLimits limits;
    // Without a usable maximum the smallest and largest size are both 64 and the aspect limit is
    // 1, which leaves 64 x 64 as the one size.
    if (caps.maxTextureWidth <= 0 || caps.maxTextureHeight <= 0) {
        limits.minSize = 64;
        limits.maxWidth = 64;
        limits.maxHeight = 64;
        limits.maxAspect = 1;
        return limits;
    }
    limits.minSize = 2;
    limits.maxWidth = caps.maxTextureWidth;
    limits.maxHeight = caps.maxTextureHeight;
    limits.powersOfTwo = caps.powerOfTwo && !caps.powerOfTwoConditional;
    // Sizes are rounded up to even numbers, which must still fit.
    if (!limits.powersOfTwo && (limits.maxWidth < 2049 || limits.maxHeight <= 2048)) {
        limits.maxWidth -= 2;
        limits.maxHeight -= 2;
    }
    // A reported 0 means no aspect limit is known, so a large value takes its place; used as it
    // is, 0 would rule out every shape.
    limits.maxAspect = caps.maxAspect == 0 ? 65536 : caps.maxAspect;
    return limits;
}

PresentationGeometry ComputePresentation(int logicalWidth, int logicalHeight, int screenWidth,
                                         int screenHeight, bool stretch) {
    PresentationGeometry g;
    g.source = {0, 0, logicalWidth, logicalHeight};
    g.present = {0, 0, screenWidth, screenHeight};
    if (!stretch && logicalWidth > 0 && logicalHeight > 0 && screenWidth > 0 && screenHeight > 0) {
        // Compares the two aspect ratios by cross-multiplying, without rounding. For 1024 x 768 on
        // 1920 x 1080 the products are 1474560 and 1105920, so the screen is wider: the picture
        // becomes 1440 x 1080 at x = 240.
        long long wide = static_cast<long long>(screenWidth) * logicalHeight;
        long long tall = static_cast<long long>(logicalWidth) * screenHeight;
        if (wide > tall) {
            int width = static_cast<int>(static_cast<long long>(screenHeight) * logicalWidth / logicalHeight);
            g.present = {(screenWidth - width) / 2, 0, width, screenHeight};
        } else if (wide < tall) {
            int height = static_cast<int>(static_cast<long long>(logicalHeight) * screenWidth / logicalWidth);
            g.present = {0, (screenHeight - height) / 2, screenWidth, height};
        }
    }
    g.scalingNeeded = g.present.width != logicalWidth || g.present.height != logicalHeight;
    // A picture can keep its size and still move: 1024 x 768 on 1280 x 768 needs no scaling but
    // starts at x = 128.
    g.rectDiffers = g.scalingNeeded || g.present.x != 0 || g.present.y != 0;
    return g;
}

std::string SizeReportLine(const char* label, int width, int height) {
    int divisor = std::gcd(width, height);
    // The divisor is 0 only when both sizes are 0, and dividing by it would fail.
    if (divisor == 0) {
        divisor = 1;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "%s%4lu x %4lu [%2d:%2d]\n", label, static_cast<unsigned long>(width),
                  static_cast<unsigned long>(height), width / divisor, height / divisor);
    return line;
}

} // namespace zintra
