#include "platform/testing/GlTestContext.h"
#include "platform/LeakCheckPause.h"

#include <SDL.h>

#include <cstdlib>

namespace zintra {

std::unique_ptr<GlTestContext> GlTestContext::Create(int width, int height, std::string* error) {
    ScopedLeakCheckPause pause;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Like the game's window: the drawing surfaces carry their own stencils.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window =
        SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        *error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<GlTestContext> result(new GlTestContext());
    result->window_ = window;
    result->context_ = context;
    return result;
}

GlTestContext::~GlTestContext() {
    // Unbinds first, so that the context is not current when it is deleted; it then goes before
    // the window it was made for.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    // SDL's video stays up for the rest of the process: quitting it unloads the GL libraries, and what
    // they keep for the process would then look lost to a leak checker.
}

void GlTestContext::Resize(int width, int height) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
}

} // namespace zintra
