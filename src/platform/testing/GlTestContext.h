#pragma once

#include <memory>
#include <string>

#include "platform/LeakCheckPause.h"

namespace zintra {

// A hidden SDL window with an OpenGL 3.3 core context, for tests and benchmarks that need the real
// device without a display. Uses the offscreen video driver (Mesa renders real pixels) unless another
// driver was chosen through SDL_VIDEODRIVER.
class GlTestContext {
public:
    static std::unique_ptr<GlTestContext> Create(int width, int height, std::string* error);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    // SDL_Window* and SDL_GLContext, as RenderDevice takes them.
    void* Window() const { return window_; }
    void* Context() const { return context_; }
    void Resize(int width, int height);

private:
    GlTestContext() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
};

} // namespace zintra
