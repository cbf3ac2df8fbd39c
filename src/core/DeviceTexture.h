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

// How texels are stored on the device: 32-bit ARGB, or 16-bit with 4 bits a channel.
enum class TextureFormat { A8R8G8B8, A4R4G4B4 };

// ARGB to A4R4G4B4: the top 4 bits of each channel.
inline uint16_t ToA4R4G4B4(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 28) << 12 | ((argb >> 20) & 0xf) << 8 | ((argb >> 12) & 0xf) << 4 |
                                 ((argb >> 4) & 0xf));
}
// A4R4G4B4 to ARGB: each 4-bit channel shifted up, low bits 0.
inline uint32_t FromA4R4G4B4(uint16_t word) {
    uint32_t w = word;
    return ((w >> 12) & 0xf) << 28 | ((w >> 8) & 0xf) << 20 | ((w >> 4) & 0xf) << 12 | (w & 0xf) << 4;
}

} // namespace zintra
