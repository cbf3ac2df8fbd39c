#pragma once

#include <span>

#include "core/Rect.h"

namespace zintra {

// How the window's picture reaches the screen for the GL context current at Detect: by swapping
// buffers, after which a window back buffer is usually undefined, or in ways that keep the window's
// picture, so that a present needs to copy only what changed. Kept: a pixel-buffer surface (a
// headless run; swapping does nothing there), an EGL window whose swaps preserve the back buffer,
// and a GLX window with GLX_MESA_copy_sub_buffer (regions of the back buffer are copied to the
// window and the back buffer is never swapped). Used by GlDevice only.
class WindowPresenter {
public:
    // Looks at the current context; call with it current.
    void Detect();
    bool KeepsPicture() const { return kind_ != Kind::Swap; }
    // Shows the window's back buffer: the rectangles (window pixels, rows top to bottom) when the
    // picture is kept, else all of it.
    void Present(void* sdlWindow, std::span<const IRect> rects, int windowHeight);

private:
    enum class Kind { Swap, SwapKeeps, CopyRegions };
    Kind kind_ = Kind::Swap;
};

} // namespace zintra
