/*
 * Draws textured rectangles through SDL's renderer into a hidden window and reads pixels back.
 * AddTexture fills a list whose indices Copy takes, so a texture is added before it is drawn. A
 * frame runs Clear, the Copy calls, then Present; ReadPixel belongs before Present, because the
 * back buffer's contents are undefined afterwards.
 */
#include "platform/testing/SdlReferenceRenderer.h"

#include <SDL.h>

#include <cstdlib>

namespace zintra {

std::unique_ptr<SdlReferenceRenderer> SdlReferenceRenderer::Create(int width, int height,
                                                                   std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    // The driver hint counts only when it is set before the renderer is created.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // Naming a driver turns SDL's command batching off unless asked for; it is SDL at its best we measure.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // The error text is copied before the cleanup, whose SDL calls may replace it; the window and
    // the video layer are then undone in reverse order.
    if (renderer == nullptr) {
        *error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<SdlReferenceRenderer> result(new SdlReferenceRenderer());
    result->window_ = window;
    result->renderer_ = renderer;
    return result;
}

SdlReferenceRenderer::~SdlReferenceRenderer() {
    // Textures go before their renderer: SDL_DestroyRenderer frees those it still has, which would
    // leave the stored pointers dangling.
    for (void* texture : textures_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture));
    }
    SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlReferenceRenderer::DriverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(static_cast<SDL_Renderer*>(renderer_), &info) != 0) {
        return "";
    }
    return info.name;
}

int SdlReferenceRenderer::AddTexture(const uint32_t* argb, int width, int height) {
    auto* renderer = static_cast<SDL_Renderer*>(renderer_);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    // A row is width * 4 bytes, so the pixels must come without padding: a width of 10 means rows
    // of 40 bytes.
    if (texture == nullptr || SDL_UpdateTexture(texture, nullptr, argb, width * 4) != 0) {
        return -1;
    }
    // Premultiplied pixels: source one, destination one minus source alpha.
    SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // A driver may refuse a composed blend mode; SDL's ordinary blending then stands in.
    if (SDL_SetTextureBlendMode(texture, premultiplied) != 0) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    textures_.push_back(texture);
    // The first texture gets index 0. Entries are not removed, so an index holds for the object's
    // life.
    return static_cast<int>(textures_.size()) - 1;
}

void SdlReferenceRenderer::Clear(uint8_t red, uint8_t green, uint8_t blue) {
    auto* renderer = static_cast<SDL_Renderer*>(renderer_);
    SDL_SetRenderDrawColor(renderer, red, green, blue, 255);
    SDL_RenderClear(renderer);
}

// The index is not checked, so the -1 of a failed AddTexture must not be passed here. The picture
// is scaled when the two sizes differ.
void SdlReferenceRenderer::Copy(int texture, const IRect& source, const IRect& dest) {
    SDL_Rect src{source.x, source.y, source.width, source.height};
    SDL_Rect dst{dest.x, dest.y, dest.width, dest.height};
    SDL_RenderCopy(static_cast<SDL_Renderer*>(renderer_), static_cast<SDL_Texture*>(textures_[texture]), &src,
                   &dst);
}

void SdlReferenceRenderer::Present() {
    SDL_RenderPresent(static_cast<SDL_Renderer*>(renderer_));
}

uint32_t SdlReferenceRenderer::ReadPixel(int x, int y) {
    SDL_Rect rect{x, y, 1, 1};
    uint32_t pixel = 0;
    // The last argument is the row length in bytes: one pixel of 4 bytes.
    SDL_RenderReadPixels(static_cast<SDL_Renderer*>(renderer_), &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel;
}

} // namespace zintra
