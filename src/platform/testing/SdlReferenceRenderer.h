#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"

namespace zintra {

// SDL2's own accelerated renderer (its OpenGL driver) on a hidden window of its own: the yardstick the
// renderer's benchmark measures against. Not used by the game.
class SdlReferenceRenderer {
public:
    static std::unique_ptr<SdlReferenceRenderer> Create(int width, int height, std::string* error);
    ~SdlReferenceRenderer();
    SdlReferenceRenderer(const SdlReferenceRenderer&) = delete;
    SdlReferenceRenderer& operator=(const SdlReferenceRenderer&) = delete;

    // The renderer's driver name ("opengl").
    std::string DriverName() const;
    // A blended texture from premultiplied ARGB pixels; returns its index, -1 on failure.
    int AddTexture(const uint32_t* argb, int width, int height);
    void Clear(uint8_t red, uint8_t green, uint8_t blue);
    void Copy(int texture, const IRect& source, const IRect& dest);
    void Present();
    // Reads one pixel back, which waits for every queued command.
    uint32_t ReadPixel(int x, int y);

private:
    SdlReferenceRenderer() = default;
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    std::vector<void*> textures_;
};

} // namespace zintra
