/*
 * Finds out whether the current GL context lets the back buffer survive a present, and shows the
 * buffer accordingly. Detect must run first, since Present chooses its path by the kind stored
 * there. The rectangles matter only on the GLX copy path; both swap paths show the whole buffer.
 */
#include "platform/WindowPresenter.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace zintra {

namespace {

bool EglKeepsPicture() {
    // epoxy aborts on EGL calls when the library is absent, so its presence is tested first.
    if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) {
        return false;
    }
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) {
        return false;
    }
    EGLint behavior = 0;
    if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behavior) && behavior == EGL_BUFFER_PRESERVED) {
        return true;
    }
    // A surface whose configuration cannot make windows is a pixel buffer, which swapping leaves alone.
    EGLint configId = 0;
    EGLint found = 0;
    EGLConfig config = nullptr;
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &configId)) {
        return false;
    }
    // Given EGL_CONFIG_ID, eglChooseConfig ignores its other criteria, including the default
    // demand for window support, so a pixel buffer's configuration is found too.
    const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLint surfaceTypes = 0;
    return eglChooseConfig(display, wanted, &config, 1, &found) && found == 1 &&
           eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceTypes) &&
           (surfaceTypes & EGL_WINDOW_BIT) == 0;
}

bool GlxCopiesRegions() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || glXGetCurrentContext() == nullptr || !epoxy_has_glx(display)) {
        return false;
    }
    return epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

} // namespace

void WindowPresenter::Detect() {
    // Reset first, so that a second call for another context cannot keep the earlier result.
    kind_ = Kind::Swap;
    if (EglKeepsPicture()) {
        kind_ = Kind::SwapKeeps;
    } else if (GlxCopiesRegions()) {
        kind_ = Kind::CopyRegions;
    }
}

void WindowPresenter::Present(void* sdlWindow, std::span<const IRect> rects, int windowHeight) {
    if (kind_ != Kind::CopyRegions) {
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(sdlWindow));
        return;
    }
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return;
    }
    // In a window 600 high, a rectangle at y 10 with height 20 starts at GLX row 600 - 30 = 570.
    for (const IRect& r : rects) {
        // GLX counts rows from the bottom.
        glXCopySubBufferMESA(display, drawable, r.x, windowHeight - (r.y + r.height), r.width, r.height);
    }
}

} // namespace zintra
