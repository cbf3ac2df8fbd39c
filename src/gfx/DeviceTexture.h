#pragma once

#include <cstdint>

namespace zintra {

// The device objects behind one image: a texture and, for render targets, a framebuffer with a
// depth-stencil buffer. Plain handles so that framework code can hold them without the device's
// headers; only the device creates, uses and deletes them.
struct DeviceTexture {
    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t depthStencil = 0;
    int width = 0;
    int height = 0;
    // The image version the texture holds.
    int version = -1;
};

// What the device draws: a triangle list, or a line strip (antialiased or not).
enum class Primitive { Triangles, LineStrip, SmoothLineStrip };

} // namespace zintra
