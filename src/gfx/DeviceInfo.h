#pragma once

#include <string>

#include "core/Rect.h"

namespace zintra {

// Results of RenderDevice::Init.
inline constexpr int kResultOk = 0;
inline constexpr int kResultFail = 1;
inline constexpr int kResultDirectXCreateFail = 2;
inline constexpr int kResultSurfaceFail = 3;
inline constexpr int kResultExclusiveFail = 4;
inline constexpr int kResultDispChangeFail = 5;
inline constexpr int kResultInvalidColorDepth = 6;

// "RESULT_OK" and the others; "RESULT_UNKNOWN" for any other value.
const char* ResultName(int code);

// What the device reports about textures.
struct DeviceCapabilities {
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    bool powerOfTwo = false;
    // Powers of two are required except for clamped, unmipped textures.
    bool powerOfTwoConditional = false;
    // 0 when the device reports none.
    int maxAspect = 0;
};

// The texture-size rules the image uploader follows.
struct DeviceLimits {
    int minSize = 2;
    int maxWidth = 64;
    int maxHeight = 64;
    bool powersOfTwo = false;
    int maxAspect = 1;
};

DeviceLimits LimitsFromCapabilities(const DeviceCapabilities& caps);

// Where the draw buffer goes on the screen or window.
struct PresentationGeometry {
    IRect present;
    IRect source;
    bool scalingNeeded = false;
    bool rectDiffers = false;
};

// The draw buffer fitted into a screen of the given size: the whole screen when stretching, otherwise
// the largest rectangle of the logical aspect ratio, centred, with bars on the other two sides.
PresentationGeometry ComputePresentation(int logicalWidth, int logicalHeight, int screenWidth,
                                         int screenHeight, bool stretch);

// One line of the size report: label, "%4lu x %4lu [%2d:%2d]" with the reduced aspect ratio, line feed.
std::string SizeReportLine(const char* label, int width, int height);

} // namespace zintra
