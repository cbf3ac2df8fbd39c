#pragma once

#include "platform/WindowMessage.h"

#include <memory>
#include <string>
#include <vector>

namespace zintra::platform {

struct WindowOptions {
    std::string title;
    int width = 1024; // client size in pixels
    int height = 768;
    bool windowed = true;
    int preferredX = -1; // -1: centred
    int preferredY = -1;
};

// The game's main window: an SDL window with an OpenGL 3.3 core context, and the event pump that
// turns SDL events into the application's window messages. Owned by the application.
class Window {
public:
    // Starts SDL's video layer when needed and makes the window; nullptr with the reason in
    // `error` when the window or its OpenGL context cannot be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends every pending event as messages, plus one timer message every 10 ms.
    void PumpEvents(std::vector<WindowMessage>& out, long long nowMs);

    void Show();
    void Hide();
    void Minimize();
    void SetTitle(const std::string& title);
    // Full screen at the desktop's own resolution, or back to the window; false when refused.
    bool SetFullscreen(bool on);
    bool IsMinimized() const;
    void ClientSize(int& width, int& height) const;
    void DrawableSize(int& width, int& height) const;

    // Until the render device draws into the context: clears to a colour and presents.
    void ClearAndPresent(float red, float green, float blue);
    void SwapBuffers();

    // Opaque handles for the render device (SDL_Window* and SDL_GLContext).
    void* SdlWindow() const { return window_; }
    void* GlContext() const { return context_; }

private:
    Window() = default;
    void TranslateEvent(const void* event, std::vector<WindowMessage>& out);

    void* window_ = nullptr;
    void* context_ = nullptr;
    long long lastTimerMs_ = -1;
};

} // namespace zintra::platform
