/*
 * Builds a render device on a test context in two steps, context first because the device
 * configuration takes its window and GL context from it. A failure at either step returns null and
 * destroys whatever was already made.
 */
#include "testing/OffscreenDevice.h"

namespace zintra {

std::unique_ptr<OffscreenDevice> OffscreenDevice::Start(int width, int height, std::string* error) {
    auto offscreen = std::make_unique<OffscreenDevice>();
    offscreen->context = GlTestContext::Create(width, height, error);
    if (!offscreen->context) {
        return nullptr;
    }
    offscreen->device = std::make_unique<RenderDevice>();
    // Writes through error on failure, so the caller must pass a valid string.
    if (offscreen->device->Init(OffscreenConfig(*offscreen->context, width, height)) != kResultOk) {
        *error = "the render device did not start";
        return nullptr;
    }
    return offscreen;
}

DeviceConfig OffscreenConfig(const GlTestContext& context, int logicalWidth, int logicalHeight) {
    DeviceConfig config;
    config.window = context.Window();
    config.glContext = context.Context();
    config.logicalWidth = logicalWidth;
    config.logicalHeight = logicalHeight;
    return config;
}

} // namespace zintra
