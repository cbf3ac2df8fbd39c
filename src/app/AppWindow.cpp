// The main window: making it for the display modes, switching them, and the device that draws into it.
#include "app/ZintraAppBase.h"

#include "app/WindowPlacement.h"
#include "gfx/DeviceInfo.h"
#include "gfx/Graphics.h"
#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "gfx/ShaderProgram.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "text/SysFont.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <iterator>
#include <utility>

namespace zintra {

// False comes back only after Shutdown has been asked for; a desktop that cannot be measured, a
// fitting window and a forced full screen all give true. For an 800x600 game, a 1024x768 desktop
// leaves the window choice alone, an 800x600 desktop (800 >= 790) forces full screen, and a
// 640x480 one shows the message and ends the run.
bool ZintraAppBase::CheckDesktopSize() {
    platform::DisplayArea whole;
    platform::DisplayArea work;
    std::string error;
    if (!platform::Window::DesktopAreas(whole, work, error)) {
        return true; // the window's own start reports what is wrong
    }
    if (width_ >= whole.width - 10 || height_ >= whole.height - 10) {
        // A window of the game's size would not fit with its frame: the game takes the screen.
        windowed_ = false;
        forceFullscreen_ = true;
        if (whole.width < width_ || whole.height < height_) {
            char text[128];
            std::snprintf(text, sizeof(text), "Please set your desktop resolution to at least %dx%d pixels.",
                          width_, height_);
            MessageBox(windowTitle_, text);
            Shutdown();
            return false;
        }
    }
    return true;
}

// The preferred position names the corner of the client area, while the placement works on the
// whole window with its frame. So the frame is taken off first and added back at the end:
// preferredX_ 100 with a left border of 4 goes in as 96, and comes out as 100 if the placement
// leaves it there.
void ZintraAppBase::PlaceWindow(platform::WindowOptions& options) const {
    platform::DisplayArea whole;
    platform::DisplayArea work;
    std::string error;
    if (!platform::Window::DesktopAreas(whole, work, error)) {
        return; // centred by the window layer
    }
    // The frame is only known once the desktop has drawn it; until then the client area counts
    // for the whole window.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (window_ != nullptr) {
        window_->BorderSizes(top, left, bottom, right);
    }
    // A -1 in either coordinate drops both, so a half-set position is never used.
    const bool centred = preferredX_ == -1 || preferredY_ == -1;
    int outerX = centred ? -1 : preferredX_ - left;
    int outerY = centred ? -1 : preferredY_ - top;
    // The zintra:: is needed: inside the class the plain name finds this member function instead
    // of the free one.
    ScreenPoint point = zintra::PlaceWindow({work.x, work.y, work.width, work.height}, width_ + left + right,
                                            height_ + top + bottom, outerX, outerY);
    options.placed = true;
    options.x = point.x + left;
    options.y = point.y + top;
}

// Makes the window from scratch, at the start and again whenever HandleDeviceStartResult changes
// the mode. The order matters: device resources go first, then the old window, then comes the new
// window, and the device starts last because its configuration is read from that window.
bool ZintraAppBase::MakeWindow() {
    std::fprintf(stderr, "MAKING WINDOW\n");
    // Has to happen while the old window is still there, since the GL context the device was given
    // came from it.
    if (device_ != nullptr) {
        std::fprintf(stderr, "Cleaning up RenderDevice\n");
        device_->ReleaseDeviceResources();
        SysFont::ReleaseAllDeviceFonts(); // their glyph images are made again on next use
    }
    window_.reset();
    platform::WindowOptions options;
    options.title = windowTitle_;
    options.width = width_;
    options.height = height_;
    options.parentWindow = screenSaverParent_;
    // Driver mode and a parent window force a window without touching windowed_, which is why
    // windowedNow_ is kept apart from the player's choice.
    options.windowed = driverMode_ || windowed_ || screenSaverParent_ != 0;
    // window_ is empty by now, so PlaceWindow counts no frame on this path.
    if (options.windowed && screenSaverParent_ == 0) {
        PlaceWindow(options);
    }
    std::string error;
    window_ = platform::Window::Create(options, error);
    if (window_ == nullptr && !options.windowed) {
        // The desktop refused the full screen: the game goes on in a window, without a word.
        fullscreenUnavailable_ = true;
        windowed_ = true;
        options.windowed = true;
        PlaceWindow(options);
        window_ = platform::Window::Create(options, error);
    }
    if (window_ == nullptr) {
        FatalError("Failed to initialize OpenGL: " + error);
        exitCode_ = 1;
        return false;
    }
    // Must be set before the device starts, because DeviceConfigForWindow takes both the mode and
    // the stretch from it.
    windowedNow_ = options.windowed;
    ApplyWindowIcon();

    if (device_ == nullptr) {
        device_ = std::make_unique<RenderDevice>();
    }
    // A failed start may lead back into MakeWindow for the other mode. The result returned is then
    // that of the inner call, which has already done the remaining steps, so this call must not go
    // on with them.
    int result = device_->Init(DeviceConfigForWindow());
    if (result != kResultOk) {
        return HandleDeviceStartResult(result, device_->LastFailure());
    }
    PrepareBlendShaders();
    widgetManager_->SetFrameBegin([](Image*) { return Graphics(); });

    // A window remade in a running game may differ in focus from the one it replaces. Leaving the
    // minimized state undoes the mute that goes with it and runs UpdateFocus even when active_ is
    // the same as before; otherwise UpdateFocus runs only on a change.
    if (initialized_) {
        bool wasActive = active_;
        active_ = window_->HasInputFocus();
        if (minimized_) {
            if (muteOnFocusLoss_) {
                Unmute();
            }
            minimized_ = false;
            UpdateFocus();
        } else if (active_ != wasActive) {
            UpdateFocus();
        }
    }
    UpdateScreenSaverPermission();
    UpdatePresentationArea();
    RepaintWindow();
    // Zero stands for a speed not yet chosen. This comes after UpdatePresentationArea, which gives
    // the widget manager the areas the calculation reads, and the result is kept, so a later
    // remake does not work it out again.
    if (mouseSpeed_ == 0) {
        mouseSpeed_ = AutomaticMouseSpeed(systemMouseSpeed_, widgetManager_->WindowArea().width, width_);
    }
    ApplyMouseSpeed(false);
    return true;
}

// Runs for each new window, as the icon belongs to the window. A picture that cannot be loaded is
// passed over and does not stop the start.
void ZintraAppBase::ApplyWindowIcon() {
    if (window_ == nullptr || windowIconPath_.empty()) {
        return;
    }
    if (std::unique_ptr<ImageData> icon = GetImageData(windowIconPath_, false)) {
        window_->SetIcon(icon->pixels.data(), icon->width, icon->height);
    }
}

// Needs a window. If the desktop cannot be measured, the desktop size keeps the defaults of
// DeviceConfig, and stretching is asked for only in full screen.
DeviceConfig ZintraAppBase::DeviceConfigForWindow() const {
    DeviceConfig config;
    config.window = window_->SdlWindow();
    config.glContext = window_->GlContext();
    config.logicalWidth = width_;
    config.logicalHeight = height_;
    config.windowed = windowedNow_;
    config.stretch = stretchMode_ && !windowedNow_;
    platform::DisplayArea whole;
    platform::DisplayArea work;
    std::string error;
    if (platform::Window::DesktopAreas(whole, work, error)) {
        config.desktopWidth = whole.width;
        config.desktopHeight = whole.height;
    }
    return config;
}

// Picks the fallback for a device that did not start; true means that a remade window is running.
// fullscreenUnavailable_ links the two fallbacks: a window with the wrong color depth tries full
// screen, a full screen that fails sets the flag and returns to the window, and the wrong color
// depth there then ends in the fatal error.
bool ZintraAppBase::HandleDeviceStartResult(int result, const std::string& errorText) {
    if (result == kResultOk) {
        return true;
    }
    // The window is made again in the other mode; without one (no display yet) only the choice changes.
    auto remake = [this] { return window_ != nullptr && MakeWindow(); };
    if (windowedNow_ && result == kResultInvalidColorDepth) {
        if (!fullscreenUnavailable_) {
            forceFullscreen_ = true;
            windowed_ = false;
            return remake();
        }
        FatalError("Please set your desktop color depth to 16 bit.");
        exitCode_ = 1;
        return false;
    }
    if (!windowedNow_ && (result == kResultExclusiveFail || result == kResultDispChangeFail)) {
        fullscreenUnavailable_ = true;
        forceFullscreen_ = false;
        windowed_ = true;
        return remake();
    }
    FatalError(std::string("Failed to initialize OpenGL: ") + ResultName(result) + " " + errorText);
    exitCode_ = 1;
    return false;
}

// forceFullscreen_ overrules the request before the comparison, so asking for a window then
// changes nothing unless force is set. With a parent window neither branch below applies: only
// windowed_ changes and a repaint is asked for.
void ZintraAppBase::SwitchScreenMode(bool windowed, bool force) {
    if (forceFullscreen_) {
        windowed = false;
    }
    if (windowed == windowed_ && !force) {
        return;
    }
    windowed_ = windowed;
    if (window_ != nullptr && !driverMode_ && screenSaverParent_ == 0) {
        // SDL changes the window in place, so the device and its textures live on.
        if (!window_->SetFullscreen(!windowed_)) {
            fullscreenUnavailable_ = true; // a refused full screen falls back to the window
            windowed_ = true;
            window_->SetFullscreen(false);
        }
        // Read back from the window, not copied from the request, so that the steps below work
        // with the mode really in effect.
        windowedNow_ = !window_->IsFullscreen();
        // Unlike in MakeWindow, the window exists here, so PlaceWindow can count its real frame.
        if (windowedNow_) {
            platform::WindowOptions options;
            PlaceWindow(options);
            if (options.placed) {
                window_->SetPosition(options.x, options.y);
            }
        }
        window_->Show();
        UpdateScreenSaverPermission();
        UpdatePresentationArea();
        ApplyMouseSpeed(false);
    } else if (driverMode_) {
        windowedNow_ = windowed_;
    }
    RepaintWindow();
    // Restarts the time measurement, so that the switch itself does not count as game time.
    // Without it a switch of 150 ms would add 150 ms to the backlog at the next
    // RefreshTimeBacklog.
    backlogTimestampMs_ = clock_->NowMs();
}

// Reads windowedNow_, so it has to be called after that is updated. The desktop's screen saver
// stays blocked in full screen and until the loader has finished.
void ZintraAppBase::UpdateScreenSaverPermission() {
    if (window_ != nullptr && !isScreenSaver_) {
        platform::Window::AllowScreenSaver(windowedNow_ && loaderFinished_);
    }
}

// The device has to take in the new window size first, because the presentation rectangle read
// next depends on it. The widget manager gets that rectangle together with the game's own logical
// size.
void ZintraAppBase::UpdatePresentationArea() {
    if (device_ == nullptr) {
        return;
    }
    device_->WindowResized();
    const IRect& present = device_->Presentation().present;
    widgetManager_->SetArea({present.x, present.y, present.width, present.height}, {0, 0, width_, height_});
    RepaintWindow();
}

// In a window only the flag changes, since DeviceConfigForWindow turns stretching off there
// anyway.
void ZintraAppBase::SetStretchMode(bool stretch) {
    if (stretch == stretchMode_) {
        return;
    }
    stretchMode_ = stretch;
    if (!windowedNow_ && device_ != nullptr) {
        RestartDevice(); // the device takes the stretch when it starts
        RepaintWindow();
    }
}

// Starts the device again in the window it has. Unlike MakeWindow it tries no other mode: a
// failure is just reported to the caller.
bool ZintraAppBase::RestartDevice() {
    if (device_ == nullptr || window_ == nullptr) {
        return false;
    }
    device_->ReleaseDeviceResources();
    SysFont::ReleaseAllDeviceFonts(); // their glyph images are made again on next use
    if (device_->Init(DeviceConfigForWindow()) != kResultOk) {
        return false;
    }
    PrepareBlendShaders();
    UpdatePresentationArea();
    return true;
}

// The device is handed a plain pointer while blendShaders_ owns the shader. Each old shader is
// therefore detached before it is destroyed, and the new one attached once it is loaded. Slot i of
// blendShaders_ belongs to row i of the table.
void ZintraAppBase::PrepareBlendShaders() {
    static const std::pair<DrawMode, const char*> kBlends[] = {
        {DrawMode::Multiply, "multiply"}, {DrawMode::Overlay, "overlay"}, {DrawMode::Softlight, "softlight"}};
    for (size_t i = 0; i < std::size(kBlends); ++i) {
        device_->SetBlendShader(kBlends[i].first, nullptr);
        blendShaders_[i].reset();
        blendShaders_[i] = LoadShader(*device_, kBlends[i].second);
        device_->SetBlendShader(kBlends[i].first, blendShaders_[i].get());
    }
}

bool ZintraAppBase::SaveScreenshot(const std::string& path) {
    return device_ != nullptr && device_->SaveScreenshot(path);
}

} // namespace zintra
