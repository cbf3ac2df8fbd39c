/*
 * Runs the game's SDL window and its OpenGL context, and turns SDL events into the program's own
 * WindowMessage values. Create starts the video layer, makes window and context, and measures the
 * scale; after that PumpEvents drains SDL's queue through TranslateEvent and adds a timer message
 * when one is due. Two units meet here: SDL's window units and drawable pixels, joined by the
 * scale that UpdateScale refreshes on window events. With a pointer speed other than 1 the class
 * moves a pointer of its own from relative motion. Windows must be destroyed before StopVideo is
 * called.
 */
#include "platform/Window.h"

#include "platform/KeyCodes.h"

#include <SDL.h>

#include <SDL_syswm.h>
#include <algorithm>
#include <epoxy/gl.h>
#include <string_view>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

// Present only in builds with the leak checker.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace zintra::platform {

namespace {

// The GL driver keeps a few blocks for the whole process when it starts; they are not leaks.
class LeakCheckPause {
public:
    LeakCheckPause() {
        // A weak symbol that nothing defines has a null address, so the call has to stay behind
        // this test.
        if (__lsan_disable != nullptr) {
            __lsan_disable();
        }
    }
    // The checker counts pauses per thread, so they may nest, but each must end on the thread
    // where it began.
    ~LeakCheckPause() {
        if (__lsan_enable != nullptr) {
            __lsan_enable();
        }
    }
};

constexpr long long kTimerIntervalMs = 10;

// A position in the window system's units as drawable pixels.
int ToPixels(double position, float scale) {
    // The cast drops the fraction: position 11 at scale 1.5 is 16.5 and becomes pixel 16.
    return static_cast<int>(position * scale);
}

// The sign tells the button and the size the click count: left gives 1 or 2, right -1 or -2,
// others 0. A third quick click still counts as a double click.
int ButtonCode(Uint8 button, Uint8 clicks) {
    int count = clicks >= 2 ? 2 : 1;
    switch (button) {
        case SDL_BUTTON_LEFT:
            return count;
        case SDL_BUTTON_RIGHT:
            return -count;
        default:
            return 0;
    }
}

// Appends the 8-bit characters of UTF-8 text; characters above FF have no 8-bit form and are dropped.
void AppendLatin1Chars(const char* utf8, std::vector<WindowMessage>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3
        // A9 the lead leaves 3, and 3 * 64 + 29 hex gives E9, an e with an acute accent.
        unsigned int code = *p;
        int extra = 0;
        if (code >= 0xF0) {
            code &= 0x07;
            extra = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            extra = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            extra = 1;
        }
        ++p;
        // Stops at the first byte that is not a continuation. The closing zero is none either, so
        // a sequence cut short cannot lead the loop past the end of the text.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) {
            code = (code << 6) | (*p & 0x3F);
        }
        // Characters below 20 hex are left out here; Enter, Tab and the like come from
        // ControlCharacterOf on the key press, and would otherwise arrive twice. The euro sign,
        // 20AC, is dropped as too large.
        if (code >= 0x20 && code <= 0xFF) {
            WindowMessage message;
            message.kind = MessageKind::Char;
            message.key = static_cast<int>(code);
            out.push_back(message);
        }
    }
}

// Keys that type a control character as well as pressing a key.
// The character a key types besides its text: Backspace, Tab, Enter and Escape themselves, and
// Ctrl+A..Z as 1..26 (Ctrl+C copies, Ctrl+V pastes, ...), as the system's keyboard does.
int ControlCharacterOf(int virtualKey, bool control) {
    // Letter keys have the codes of the capitals, so Ctrl+C gives 67 - 65 + 1 = 3.
    if (control && virtualKey >= 'A' && virtualKey <= 'Z') {
        return virtualKey - 'A' + 1;
    }
    switch (virtualKey) {
        case vk::kBackspace:
        case vk::kTab:
        case vk::kEnter:
        case vk::kEscape:
            // For these four the virtual key code is passed on unchanged as the character.
            return virtualKey;
        default:
            return 0;
    }
}

// Keeps the GL driver's libraries loaded until the process ends. SDL unloads them with the last
// window, and blocks the driver keeps for the whole process would then belong to no known library,
// which leak checkers cannot tell apart from our own leaks.
int PinIfGlDriver(dl_phdr_info* info, size_t, void*) {
    static const char* const kDriverParts[] = {"_dri.so",  "libEGL_mesa", "libGLX_mesa",
                                               "libglapi", "libLLVM",     "libgallium"};
    const char* name = info->dlpi_name;
    // The main program is listed with an empty name, and there is nothing to pin for it.
    if (name == nullptr || *name == '\0') {
        return 0;
    }
    for (const char* part : kDriverParts) {
        if (std::strstr(name, part) != nullptr) {
            // RTLD_NOLOAD loads nothing new; it only finds the library already in memory so that
            // RTLD_NODELETE can be added to it. The handle is not needed afterwards, since the
            // library now stays in any case.
            dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    // Zero tells dl_iterate_phdr to go on; any other value would end the walk before the remaining
    // libraries were seen.
    return 0;
}

} // namespace

namespace {

bool StartVideo(std::string& error) {
    // Must come before the video layer starts: SDL would otherwise install its own handlers for
    // SIGINT and SIGTERM and turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Starts the layer only when it is not running, so repeated calls do not raise SDL's start
    // count and the single quit in StopVideo is enough.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

// Call before DesktopAreas or Create, whichever comes first, since both start the video layer.
void Window::SetIdentity(const std::string& name, const std::string& desktopId) {
    // At default priority an environment variable for the same hint wins over this name.
    SDL_SetHintWithPriority(SDL_HINT_APP_NAME, name.c_str(), SDL_HINT_DEFAULT);
    if (!desktopId.empty()) {
        // SDL reads these when its video layer starts; WM_CLASS names both the instance and the class.
        setenv("SDL_VIDEO_X11_WMCLASS", desktopId.c_str(), 0);
        // The last argument 0 keeps a value the user has already set.
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", desktopId.c_str(), 0);
    }
}

void Window::RealDrawableSize(void* sdlWindow, int& width, int& height) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    // Both sizes are set first, so a null window yields 0 by 0 instead of leaving the caller's
    // variables as they were.
    width = 0;
    height = 0;
    if (window == nullptr) {
        return;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    // X11 has no scaling in SDL: the X window's own size is the drawable's, in pixels.
    SDL_SysWMinfo info;
    // SDL fills the structure only when it carries the version the program was built with; without
    // this line the query fails.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
            width = attributes.width;
            height = attributes.height;
            return;
        }
    }
#endif
    // Reached under other drivers, or when X11 does not answer.
    SDL_GL_GetDrawableSize(window, &width, &height);
}

// Needs no window, so it can be used to choose a placement before Create. It may be the call that
// starts the video layer, which then keeps running.
bool Window::DesktopAreas(DisplayArea& whole, DisplayArea& work, std::string& error) {
    LeakCheckPause pause;
    if (!StartVideo(error)) {
        return false;
    }
    SDL_Rect rect;
    // Index 0 is the first display; others are not considered.
    if (SDL_GetDisplayBounds(0, &rect) != 0) {
        error = SDL_GetError();
        return false;
    }
    whole = {rect.x, rect.y, rect.w, rect.h};
    // The usable part leaves out panels and docks. When it is not known, the whole display stands
    // in for it, so both areas are filled whenever the result is true.
    if (SDL_GetDisplayUsableBounds(0, &rect) == 0) {
        work = {rect.x, rect.y, rect.w, rect.h};
    } else {
        work = whole;
    }
    return true;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
    // Lives to the end of the function, so it covers the driver's allocations for both the window
    // and the context.
    LeakCheckPause pause;
    if (!StartVideo(error)) {
        return nullptr;
    }
    // The attributes have to be set before the window is made, because SDL picks the window's
    // pixel format from them. They ask for a 3.3 core context with two buffers.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window only takes finished frames: the drawing surfaces carry their own stencils.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    SDL_Window* window = nullptr;
    if (options.parentWindow != 0) {
        // Another program's window: the game draws into it and leaves its placement alone.
        SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
        window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(options.parentWindow));
    } else {
        // Resizable, so that the desktop offers the maximize button (which means full screen).
        // HiDPI: a scaled desktop gives the drawable its full pixels instead of stretching a small
        // picture (the presentation fits the game into whatever the drawable has).
        Uint32 flags =
            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        // Centred unless a windowed start brings a stored position; in full screen the stored
        // position is ignored.
        int x = SDL_WINDOWPOS_CENTERED;
        int y = SDL_WINDOWPOS_CENTERED;
        if (!options.windowed) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else if (options.placed) {
            x = options.x;
            y = options.y;
        }
        window = SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height, flags);
        if (window != nullptr) {
            // A quarter of the starting size each way: a window of 800 by 600 cannot be made
            // smaller than 200 by 150.
            SDL_SetWindowMinimumSize(window, options.width / 4, options.height / 4);
        }
    }
    if (window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = SDL_GetError();
        // No Window object owns the SDL window yet, so it has to be destroyed here.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Asks that a swap not wait for the display's refresh, so the pace of frames is left to the
    // caller.
    SDL_GL_SetSwapInterval(0);
    // Only now, with the context made, are the driver's libraries loaded and there to be found.
    dl_iterate_phdr(PinIfGlDriver, nullptr);
    std::unique_ptr<Window> result(new Window());
    result->window_ = window;
    result->context_ = context;
    result->foreign_ = options.parentWindow != 0;
    // Reads window_, so it follows the assignments. Without it the sizes and mouse positions would
    // not be measured until the first window event.
    result->UpdateScale();
    return result;
}

// Shutting the video layer down also destroys SDL's windows, so a Window still alive would be left
// with a dead pointer.
void Window::StopVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

Window::~Window() {
    // Relative mode belongs to SDL's mouse as a whole, not to this window, and would outlast it.
    if (pointerFactor_ != 1.0) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    // The context goes before the window it was created for.
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    }
}

// Messages are appended after whatever the caller left in the list; it is not cleared here.
void Window::PumpEvents(std::vector<WindowMessage>& out, long long nowMs) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        TranslateEvent(&event, out);
    }
    // A negative time means that no timer has been sent yet. Each call adds at most one and missed
    // ones are not made up: calls at 100, 105 and 112 ms send timers at 100 and 112.
    if (lastTimerMs_ < 0 || nowMs - lastTimerMs_ >= kTimerIntervalMs) {
        lastTimerMs_ = nowMs;
        WindowMessage timer;
        timer.kind = MessageKind::Timer;
        out.push_back(timer);
    }
}

// One event may give no message, one, or several: a text event yields one per character, and a key
// press may add a Char to its KeyDown.
void Window::TranslateEvent(const void* rawEvent, std::vector<WindowMessage>& out) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(rawEvent);
    WindowMessage message;
    switch (event.type) {
        case SDL_QUIT:
            // Closing the last window normally brings both a window close event and SDL_QUIT, so
            // the receiver must cope with a second Close.
            message.kind = MessageKind::Close;
            out.push_back(message);
            return;
        case SDL_WINDOWEVENT:
            // Done before the message goes out, so that a receiver asking for the size already
            // gets the new one, and later mouse events use the new scale.
            UpdateScale();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    message.kind = MessageKind::Activate;
                    message.flag = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                    // For Size, flag true means minimized. A restored window sends the same kind
                    // with flag false, while codes 1 and 2 below mark maximized and resized.
                    message.kind = MessageKind::Size;
                    message.flag = event.window.event == SDL_WINDOWEVENT_MINIMIZED;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    message.kind = MessageKind::Size;
                    message.code = 2;
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    message.kind = MessageKind::Size;
                    message.code = 1;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    message.kind = MessageKind::Move;
                    // Passed on in SDL's own units, not scaled to pixels as mouse positions are.
                    message.x = event.window.data1;
                    message.y = event.window.data2;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    message.kind = MessageKind::Close;
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    message.kind = MessageKind::DisplayChange;
                    break;
                default:
                    return;
            }
            out.push_back(message);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int key = VirtualKeyFromSdlKey(event.key.keysym.sym);
            // Keys without a virtual key code send nothing here, though the text they type can
            // still arrive as SDL_TEXTINPUT.
            if (key == 0) {
                return;
            }
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (event.type == SDL_KEYDOWN && alt && key == vk::kF4) {
                message.kind = MessageKind::Close; // Alt+F4 closes on every desktop
                out.push_back(message);
                return;
            }
            message.kind = event.type == SDL_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp;
            message.key = key;
            message.flag = alt;
            out.push_back(message);
            bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            // Only presses type a character, so a release gives none; held keys repeat it, because
            // SDL repeats the key-down event.
            int control = event.type == SDL_KEYDOWN ? ControlCharacterOf(key, ctrl) : 0;
            // The Char follows its KeyDown in the list. With Alt held no control character is
            // sent.
            if (control != 0 && !alt) {
                WindowMessage character;
                character.kind = MessageKind::Char;
                character.key = control;
                out.push_back(character);
            }
            return;
        }
        case SDL_TEXTINPUT:
            AppendLatin1Chars(event.text.text, out);
            return;
        case SDL_MOUSEMOTION:
            message.kind = MessageKind::MouseMove;
            message.x = ToPixels(event.motion.x, scaleX_);
            message.y = ToPixels(event.motion.y, scaleY_);
            // In relative mode SDL's position is no longer the pointer's, so the position comes
            // from the movement alone.
            if (pointerFactor_ != 1.0) {
                int width = 0;
                int height = 0;
                ClientSize(width, height);
                // Kept as a fraction so that slow movement is not lost: at factor 0.5 a step of 3
                // adds 1.5. The limits are in window units, 0 to 799 for a width of 800.
                pointerX_ = std::clamp(pointerX_ + event.motion.xrel * pointerFactor_, 0.0, width - 1.0);
                pointerY_ = std::clamp(pointerY_ + event.motion.yrel * pointerFactor_, 0.0, height - 1.0);
                message.x = ToPixels(pointerX_, scaleX_);
                message.y = ToPixels(pointerY_, scaleY_);
                // Remembered in pixels, as sent, so that OwnPointerPosition agrees with the last
                // MouseMove.
                ownPointerX_ = message.x;
                ownPointerY_ = message.y;
            }
            out.push_back(message);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            message.x = ToPixels(event.button.x, scaleX_);
            message.y = ToPixels(event.button.y, scaleY_);
            if (pointerFactor_ != 1.0) {
                // A click must land where the game's own pointer was last drawn, not where SDL has
                // its pointer.
                message.x = ToPixels(pointerX_, scaleX_);
                message.y = ToPixels(pointerY_, scaleY_);
            }
            if (event.type == SDL_MOUSEBUTTONUP) {
                message.kind = MessageKind::ButtonUp;
                // A release carries the plain code, 1 or -1, even after a double click.
                message.code = ButtonCode(event.button.button, 1);
            } else if (event.button.button == SDL_BUTTON_MIDDLE && event.button.clicks >= 2) {
                message.kind = MessageKind::MiddleDoubleClick;
            } else {
                message.kind = MessageKind::ButtonDown;
                message.code = ButtonCode(event.button.button, event.button.clicks);
            }
            // SDL numbers left, middle and right as 1, 2 and 3; the message filled in above is
            // dropped for anything beyond.
            if (event.button.button > SDL_BUTTON_RIGHT) {
                return; // extra buttons have no meaning here
            }
            out.push_back(message);
            return;
        case SDL_MOUSEWHEEL:
            message.kind = MessageKind::Wheel;
            // One notch counts 120, so two notches up give 240. A flipped wheel reports the
            // opposite sign, which is turned back below.
            message.delta = event.wheel.y * 120;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                message.delta = -message.delta;
            }
            out.push_back(message);
            return;
        default:
            return;
    }
}

// Another program's window (a preview) is shown, hidden and placed by that program alone.
void Window::Show() {
    if (!foreign_) {
        SDL_ShowWindow(static_cast<SDL_Window*>(window_));
        SDL_RaiseWindow(static_cast<SDL_Window*>(window_));
    }
    // Needed for a foreign window too: without text input SDL sends no SDL_TEXTINPUT, and typed
    // text would give no Char messages.
    SDL_StartTextInput();
}

void Window::Hide() {
    if (!foreign_) {
        SDL_HideWindow(static_cast<SDL_Window*>(window_));
    }
}

void Window::Minimize() {
    if (!foreign_) {
        SDL_MinimizeWindow(static_cast<SDL_Window*>(window_));
    }
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

bool Window::SetFullscreen(bool on) {
    auto* window = static_cast<SDL_Window*>(window_);
    // The desktop's own mode: the window covers the screen and the display is never switched.
    Uint32 flags = on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    bool done = SDL_SetWindowFullscreen(window, flags) == 0;
    // Looked at after leaving full screen, since the maximized state can outlast it.
    if (!on && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) {
        SDL_RestoreWindow(window); // the maximize button led to full screen; back means normal
    }
    // Measured at once, so that the caller need not wait for the size event to get the new sizes.
    UpdateScale();
    // Tells whether SDL accepted the change; the scale is refreshed either way.
    return done;
}

void Window::SetIcon(const uint32_t* argb, int width, int height) {
    if (foreign_ || argb == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // The surface only borrows the caller's pixels, at 4 bytes each: a row of 32 takes 128 bytes.
    // Freeing it leaves them alone, and they need to live only for this call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
        SDL_SetWindowIcon(static_cast<SDL_Window*>(window_), surface); // SDL keeps its own copy
        SDL_FreeSurface(surface);
    }
}

bool Window::IsFullscreen() const {
    // The desktop full-screen flag contains this bit, so the test covers the mode SetFullscreen
    // uses.
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::IsNormal() const {
    Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window_));
    // Neither minimized, maximized nor full screen; a hidden window can still count as normal.
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0;
}

bool Window::HasInputFocus() const {
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::SetPosition(int x, int y) {
    if (!foreign_) {
        SDL_SetWindowPosition(static_cast<SDL_Window*>(window_), x, y);
    }
}

void Window::BorderSizes(int& top, int& left, int& bottom, int& right) const {
    top = left = bottom = right = 0;
    if (SDL_GetWindowBordersSize(static_cast<SDL_Window*>(window_), &top, &left, &bottom, &right) != 0) {
        // Some drivers cannot tell the borders, and then all four are 0.
        top = left = bottom = right = 0;
    }
}

bool Window::PointerInside() const {
    auto* window = static_cast<SDL_Window*>(window_);
    if (SDL_GetMouseFocus() != window) {
        return false;
    }
    if (pointerFactor_ != 1.0) {
        return true; // the game's own pointer never leaves the window
    }
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    int width = 0;
    int height = 0;
    ClientSize(width, height);
    // Both sides are in window units, since ClientSize has divided the scale out; the far edges
    // lie outside.
    return x >= 0 && y >= 0 && x < width && y < height;
}

void Window::SetPointerSpeed(double factor) {
    // Zero and negative factors are ignored, and so is the present one, which avoids switching the
    // mouse mode again for nothing.
    if (factor <= 0 || factor == pointerFactor_) {
        return;
    }
    auto* window = static_cast<SDL_Window*>(window_);
    if (factor == 1.0) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        // Relative mode must be off first. The system's pointer then appears where the game's own
        // one stood, so it does not jump.
        SDL_WarpMouseInWindow(window, static_cast<int>(pointerX_), static_cast<int>(pointerY_));
    } else {
        // Only on leaving normal speed is the system's position taken over. Going from 0.5 to 2
        // keeps the game's own position, which SDL does not know.
        if (pointerFactor_ == 1.0) {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            pointerX_ = x;
            pointerY_ = y;
        }
        SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    pointerFactor_ = factor;
    ownPointerX_ = static_cast<int>(pointerX_);
    ownPointerY_ = static_cast<int>(pointerY_);
    ownPointer_ = factor != 1.0;
}

bool Window::OwnPointerPosition(int& x, int& y) const {
    if (!ownPointer_) {
        // Leaves x and y untouched; PointerPosition then asks SDL instead.
        return false;
    }
    x = ownPointerX_;
    y = ownPointerY_;
    return true;
}

void Window::PointerPosition(int& x, int& y) const {
    if (OwnPointerPosition(x, y)) {
        return;
    }
    SDL_GetMouseState(&x, &y);
    x = ToPixels(x, scaleX_);
    y = ToPixels(y, scaleY_);
}

void Window::AllowScreenSaver(bool allow) {
    if (allow) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

bool Window::IsMinimized() const {
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::ClientSize(int& width, int& height) const {
    // SDL's size may be the one it asked for and did not get; the drawable tells what is real.
    DrawableSize(width, height);
    // Adding a half rounds to the nearest unit: 1500 pixels at scale 1.5 give 1000.
    width = static_cast<int>(width / scaleX_ + 0.5f);
    height = static_cast<int>(height / scaleY_ + 0.5f);
}

void Window::DrawableSize(int& width, int& height) const {
    // Returns the size stored by the last UpdateScale, so asking every frame costs no call to the
    // window system.
    width = drawableWidth_;
    height = drawableHeight_;
}

void Window::UpdateScale() {
    auto* window = static_cast<SDL_Window*>(window_);
    int clientWidth = 0;
    int clientHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(window, &clientWidth, &clientHeight);
    SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
    int realWidth = 0;
    int realHeight = 0;
    RealDrawableSize(window, realWidth, realHeight);
    // The stored size is the measured one, while the scale below comes from SDL's own two figures.
    drawableWidth_ = realWidth;
    drawableHeight_ = realHeight;
    // Where SDL does not scale (X11) the drawable is the client area, whatever SDL's idea of its size.
    scaleX_ = clientWidth > 0 && pixelWidth > 0 ? static_cast<float>(pixelWidth) / clientWidth : 1.0f;
    scaleY_ = clientHeight > 0 && pixelHeight > 0 ? static_cast<float>(pixelHeight) / clientHeight : 1.0f;
}

void Window::WaitForInput(int ms) {
    if (ms <= 0) {
        return;
    }
    // Other drivers (offscreen, dummy) have no way to wait: SDL would poll every millisecond.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver != nullptr ? driver : "";
    if (name == "x11" || name == "wayland") {
        // With a null event SDL leaves what arrived in its queue, where the next PumpEvents finds
        // it.
        SDL_WaitEventTimeout(nullptr, ms);
    } else {
        // Sleeps the full time, whether or not input arrives.
        SDL_Delay(static_cast<Uint32>(ms));
    }
}

void Window::ClearAndPresent(float red, float green, float blue) {
    // GL calls act on the context current on this thread, so this one is made current before
    // anything is drawn.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
    // The viewport is in pixels, hence the drawable's size and not the client's. It stays set
    // after the call, as does the clear colour.
    glViewport(0, 0, width, height);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers();
}

void Window::SwapBuffers() {
    // Shows the finished back buffer, whose content is undefined afterwards, so the next frame has
    // to be drawn in full.
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

} // namespace zintra::platform
