#pragma once

#include "platform/WindowMessage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zintra::platform {

struct WindowOptions {
    std::string title;
    int width = 1024; // client size in pixels
    int height = 768;
    bool windowed = true;
    // Where the client area's top left goes in a window; centred when not placed.
    bool placed = false;
    int x = 0;
    int y = 0;
    // A window of another program to draw into (a screen-saver preview); 0 for none.
    unsigned long parentWindow = 0;
};

// A rectangle of the desktop in window-system pixels.
struct DisplayArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The game's main window: an SDL window with an OpenGL 3.3 core context, and the event pump that
// turns SDL events into the application's window messages. Owned by the application.
class Window {
public:
    // Starts SDL's video layer when needed and makes the window; nullptr with the reason in
    // `error` when the window or its OpenGL context cannot be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
    // The first display's whole area and its work area (without the desktop's panels); false when
    // the video layer cannot start.
    static bool DesktopAreas(DisplayArea& whole, DisplayArea& work, std::string& error);
    // How the desktop knows the program, set before the video layer starts: the name that audio
    // mixers and screen-saver inhibitors show, and the desktop entry's id that the windows carry
    // as their X11 WM_CLASS and Wayland app id, so that docks and task bars match the window to its
    // entry and icon. Variables the user has set win.
    static void SetIdentity(const std::string& name, const std::string& desktopId);
    // The size of the OpenGL drawable that an SDL_Window* really has. The window system is asked
    // where it can tell: an X server without a window manager keeps a window at its size when full
    // screen is asked for, while SDL already counts the full-screen size.
    static void RealDrawableSize(void* sdlWindow, int& width, int& height);
    // Stops SDL's video layer once the last window is gone, so that the OpenGL driver ends its
    // threads while the program still runs rather than while it exits.
    static void StopVideo();
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends every pending event as messages, plus one timer message every 10 ms.
    void PumpEvents(std::vector<WindowMessage>& out, long long nowMs);
    // Waits up to ms milliseconds, less when input arrives where the video driver can wait for
    // it (X11, Wayland); elsewhere it simply sleeps.
    void WaitForInput(int ms);

    void Show();
    void Hide();
    void Minimize();
    void SetTitle(const std::string& title);
    // The icon the desktop shows for the window: ARGB pixels, rows top to bottom.
    void SetIcon(const uint32_t* argb, int width, int height);
    // Full screen at the desktop's own resolution, or back to the window; false when refused.
    bool SetFullscreen(bool on);
    bool IsMinimized() const;
    bool IsFullscreen() const;
    // Neither minimized, maximized nor full screen.
    bool IsNormal() const;
    bool HasInputFocus() const;
    void SetPosition(int x, int y);
    // The sizes of the frame the desktop draws around the client area (0 without a frame).
    void BorderSizes(int& top, int& left, int& bottom, int& right) const;
    // Whether the pointer is over the client area.
    bool PointerInside() const;
    // Pointer speed relative to the desktop's: 1 follows the desktop's pointer; any other factor
    // takes the mouse's relative motion, scaled, for a pointer of the game's own (which the game
    // then draws itself).
    void SetPointerSpeed(double factor);
    // Whether the desktop's screen saver may start while the game runs.
    static void AllowScreenSaver(bool allow);
    // The game's own pointer in drawable pixels while the speed factor is not 1; false when the
    // desktop's pointer is used. Safe from the cursor thread.
    bool OwnPointerPosition(int& x, int& y) const;
    // The pointer in drawable pixels, wherever it is. Safe from the cursor thread.
    void PointerPosition(int& x, int& y) const;
    // The window's size in the window system's units, which the pointer's positions use.
    void ClientSize(int& width, int& height) const;
    // The size in pixels the picture is drawn at; larger than the client size under HiDPI scaling.
    // Mouse messages come in these pixels.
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
    // Asks the window system for the sizes again, on every window event: keeps the drawable's size
    // (asking an X server is a round trip, too slow for every step) and the pixels per client unit.
    void UpdateScale();

    void* window_ = nullptr;
    void* context_ = nullptr;
    bool foreign_ = false;
    long long lastTimerMs_ = -1;
    // Drawable pixels per client unit (2 on a doubled HiDPI desktop): the pointer's positions are
    // multiplied by it. Read by the cursor thread.
    std::atomic<float> scaleX_{1.0f};
    std::atomic<float> scaleY_{1.0f};
    std::atomic<int> drawableWidth_{0};
    std::atomic<int> drawableHeight_{0};
    // The game's own pointer while the speed factor is not 1.
    double pointerFactor_ = 1.0;
    double pointerX_ = 0;
    double pointerY_ = 0;
    std::atomic<bool> ownPointer_{false};
    std::atomic<int> ownPointerX_{0};
    std::atomic<int> ownPointerY_{0};
};

} // namespace zintra::platform
