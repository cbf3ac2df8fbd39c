#pragma once

#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "platform/testing/GlTestContext.h"

#include <memory>
#include <string>

namespace zintra {

// What a render device starts from on the window of a test context, drawing a logical screen of
// the given size.
DeviceConfig OffscreenConfig(const GlTestContext& context, int logicalWidth, int logicalHeight);

// The real render device on a hidden offscreen window, for tests and benchmarks.
struct OffscreenDevice {
    std::unique_ptr<GlTestContext> context;
    std::unique_ptr<RenderDevice> device;

    // Makes the window and starts the device at its size; null with the reason in error when either
    // fails.
    static std::unique_ptr<OffscreenDevice> Start(int width, int height, std::string* error);
};

} // namespace zintra
