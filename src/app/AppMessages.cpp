// Window messages: the queueing rules, and handling one queued message per loop step.
#include "app/ZintraAppBase.h"

#include "app/ScreenSaverFilter.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"

#include "platform/KeyCodes.h"
#include "platform/SingleInstance.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <filesystem>

namespace zintra {

using platform::MessageKind;
using platform::WindowMessage;
namespace vk = platform::vk;

namespace {

// Both kinds are answered with the same repaint, so one waiting in the queue stands for either.
bool IsDisplayMessage(MessageKind kind) {
    return kind == MessageKind::DisplayChange || kind == MessageKind::ColorChange;
}

// A pause in the timer messages longer than this starts a new run of them.
constexpr long long kTimerRunGapMs = 500;

// Gives positive, negative and zero codes a bit each, so that buttons held together can be told
// apart: codes 1 and -1 give 1 | 2 = 3.
int ButtonBit(int code) {
    if (code > 0) {
        return 1;
    }
    return code < 0 ? 2 : 4;
}

} // namespace

// Takes in a message from the window without handling it. The screen saver filter comes first,
// since it may drop the message or turn it into a close; then messages that would add nothing to
// the queue are dropped.
void ZintraAppBase::QueueMessage(const WindowMessage& received) {
    WindowMessage message = received;
    if (screenSaverFilter_ != nullptr) {
        switch (screenSaverFilter_->Filter(message)) {
            case ScreenSaverFilter::Verdict::Pass:
                break;
            case ScreenSaverFilter::Verdict::Swallow:
                return;
            case ScreenSaverFilter::Verdict::Close:
                // Starting from a blank message keeps the fields of the original input out of the
                // close.
                message = WindowMessage();
                message.kind = MessageKind::Close;
                break;
        }
    }
    if (message.kind == MessageKind::Activate) {
        active_ = message.flag; // known at once; the rest of the activation waits in the queue
    }
    // Once a close is last in the queue nothing more is accepted, so it stays the last message.
    // Timers merge only when adjacent: timer, move, timer keeps all three, which preserves their
    // order around the move.
    if (!messageQueue_.empty()) {
        MessageKind last = messageQueue_.back().kind;
        if (last == MessageKind::Close) {
            return;
        }
        if (message.kind == MessageKind::Timer && last == MessageKind::Timer) {
            return;
        }
    }
    // Unlike timers, these are looked for in the whole queue, because the repaint still to come
    // covers this change too, whatever lies between.
    if (IsDisplayMessage(message.kind)) {
        for (const WindowMessage& queued : messageQueue_) {
            if (IsDisplayMessage(queued.kind)) {
                return;
            }
        }
    }
    messageQueue_.push_back(message);
}

// Skips the filter and the merging of QueueMessage, but still adds nothing behind a close.
void ZintraAppBase::QueueOwnMessage(const WindowMessage& message) {
    if (messageQueue_.empty() || messageQueue_.back().kind != MessageKind::Close) {
        messageQueue_.push_back(message);
    }
}

// Handles at most one message and returns false only when none was waiting. The message is copied
// and popped before it is handled, so a handler may queue others.
bool ZintraAppBase::HandleQueuedMessage() {
    if (messageQueue_.empty()) {
        return false;
    }
    WindowMessage message = messageQueue_.front();
    messageQueue_.pop_front();
    switch (message.kind) {
        case MessageKind::MouseMove:
        case MessageKind::ButtonDown:
        case MessageKind::ButtonUp:
        case MessageKind::MiddleDoubleClick:
        case MessageKind::Wheel:
            HandleMouseMessage(message);
            break;
        case MessageKind::KeyDown:
            HandleKeyDown(message);
            break;
        case MessageKind::KeyUp:
            lastInputMs_ = clock_->NowMs();
            widgetManager_->KeyReleased(message.key);
            break;
        case MessageKind::Char:
            widgetManager_->CharTyped(static_cast<char>(message.key));
            break;
        case MessageKind::Move:
            // Only a normal window's place is kept: not a maximized or minimized one's. The place is
            // the frame's, which is where the desktop puts a new window asked for at that place.
            if (windowedNow_ && message.window == platform::WindowId::Main &&
                (window_ == nullptr || window_->IsNormal())) {
                int top = 0;
                int left = 0;
                int bottom = 0;
                int right = 0;
                if (window_ != nullptr) {
                    window_->BorderSizes(top, left, bottom, right);
                }
                // Takes the border off the reported position to get the frame's corner: x 108 with
                // a left border of 8 gives 100. Keeping 108 would shift a window reopened there by
                // the border.
                preferredX_ = message.x - left;
                preferredY_ = message.y - top;
            }
            break;
        case MessageKind::Size:
            if (shutdown_) {
                break;
            }
            if (message.code == 1) {
                SwitchScreenMode(false, false); // the maximize button means full screen
                break;
            }
            if (message.code == 2) {
                UpdatePresentationArea(); // the window's size changed
                break;
            }
            // Codes other than 1 and 2 carry the minimized state in the flag. The work is done
            // only when that state changes.
            if (message.flag != minimized_) {
                minimized_ = message.flag;
                if (muteOnFocusLoss_) {
                    minimized_ ? Mute() : Unmute();
                }
                if (!minimized_) {
                    RepaintWindow();
                }
            }
            UpdateFocus();
            break;
        case MessageKind::ColorChange:
        case MessageKind::DisplayChange:
            RepaintWindow();
            break;
        // QueueMessage has already set active_, so this sees the newest state, not the one this
        // message brought. A quick loss and return of activation can therefore pass without any
        // change of focus.
        case MessageKind::Activate:
            UpdateFocus();
            if (active_ && !windowedNow_) {
                RepaintWindow();
            }
            break;
        case MessageKind::Close:
            Shutdown();
            break;
        case MessageKind::Timer:
            HandleTimerMessage();
            if (singleInstance_ != nullptr && singleInstance_->FrontRequested()) {
                BringToFront();
            }
            break;
    }
    return true;
}

void ZintraAppBase::HandleTimerMessage() {
    if (!running_) {
        return;
    }
    const long long now = clock_->NowMs();
    // Messages at 1000 and 1400 ms belong to one run; the next at 2000 ms comes 600 ms later and
    // starts a new one.
    if (now - lastTimerMessageMs_ > kTimerRunGapMs) {
        timerRunStartMs_ = now;
    }
    lastTimerMessageMs_ = now;
    // The desktop says nothing when the pointer leaves a window it is not captured by: look.
    bool inside = IsPointerInWindow();
    if (inside != mouseInWindow_) {
        if (!inside) {
            widgetManager_->ForgetMousePosition();
        }
        // Must be set before ApplyCursor, which reads it to choose between the plain arrow and the
        // requested cursor.
        mouseInWindow_ = inside;
        ApplyCursor();
    }
}

// Focus means active and not minimized, so both the activation and the size messages end here.
// Work is done only when the combined result changes, which makes repeated calls harmless.
void ZintraAppBase::UpdateFocus() {
    bool focus = active_ && !minimized_;
    if (focus == hasFocus_) {
        return;
    }
    hasFocus_ = focus;
    if (focus) {
        if (muteOnFocusLoss_) {
            Unmute();
        }
        widgetManager_->ApplicationFocusGained();
        OnFocusGained();
    } else {
        if (muteOnFocusLoss_) {
            Mute();
        }
        widgetManager_->ApplicationFocusLost();
        OnFocusLost();
        // A button let go while another window has the focus may never be reported here. Capture,
        // held bits and the widgets' pressed buttons are therefore all dropped now, or they would
        // stay down.
        CaptureMouse(false);
        heldButtons_ = 0;
        widgetManager_->ReleaseAllButtons();
    }
}

void ZintraAppBase::HandleMouseMessage(const WindowMessage& message) {
    auto [x, y] = widgetManager_->WindowToGame(message.x, message.y);
    lastInputMs_ = clock_->NowMs();
    if (device_ != nullptr && device_->DrawsCursor()) {
        RepaintWindow(); // the drawn cursor moves with the frame
    }
    // A mouse message shows the pointer is inside, so the cursor is applied without waiting for
    // the next timer message to notice.
    if (!mouseInWindow_) {
        mouseInWindow_ = true;
        ApplyCursor();
    }
    switch (message.kind) {
        case MessageKind::MouseMove:
            widgetManager_->PointerMoved(x, y);
            break;
        case MessageKind::ButtonDown:
            heldButtons_ |= ButtonBit(message.code);
            CaptureMouse(true);
            widgetManager_->ButtonPressed(message.code, x, y);
            break;
        case MessageKind::ButtonUp:
            heldButtons_ &= ~ButtonBit(message.code);
            // The capture lasts until the last button is up. With bits 1 and 2 held, releasing the
            // second leaves 1, and a drag with the first still gets its moves outside the window.
            if (heldButtons_ == 0) {
                CaptureMouse(false);
            }
            widgetManager_->ButtonReleased(message.code, x, y);
            break;
        case MessageKind::Wheel:
            // A wheel notch is 120 units. The division drops the remainder, so 240 turns two steps
            // and 60 turns none.
            widgetManager_->WheelTurned(message.delta / 120);
            break;
        default:
            break; // a middle double click means nothing
    }
}

// The application's own shortcuts come first and return, so widgets do not see those keys. Alt is
// taken from the message, while control comes from the key states the widget manager tracks.
void ZintraAppBase::HandleKeyDown(const WindowMessage& message) {
    lastInputMs_ = clock_->NowMs();
    const int key = message.key;
    const bool alt = message.flag;
    const bool control = widgetManager_->IsKeyDown(vk::kControl);
    if (alt && key == vk::kEnter) {
        if (!forceFullscreen_ && !fullscreenUnavailable_) {
            SwitchScreenMode(!windowed_, false);
        }
        // Forgets the keys of the shortcut, so that a release lost during the switch cannot leave
        // them down. This happens even when the switch is not allowed.
        widgetManager_->ClearKeyStates();
        return;
    }
    if (alt && !control && key == 'C') {
        SetCustomCursors(!customCursors_);
        return;
    }
    if (alt && control && key == 'D') {
        developerMode_ = !developerMode_;
        std::fprintf(stderr, "developer mode %s\n", developerMode_ ? "on" : "off");
        return;
    }
    if (developerMode_ && DeveloperKey(key)) {
        return;
    }
    WidgetKeyDown(key);
}

// Returning true keeps the key from the widgets. Several keys act and still return false, so the
// widgets receive them as well.
bool ZintraAppBase::DeveloperKey(int key) {
    const bool shift = widgetManager_->IsKeyDown(vk::kShift);
    const bool control = widgetManager_->IsKeyDown(vk::kControl);
    switch (key) {
        case vk::kF1:
            waitForVsync_ = !waitForVsync_;
            return false;
        case vk::kF2:
            // The first press saves the time and the counters, the second reports the differences.
            // The elapsed time is at least 1 ms, which keeps the division valid; 300 updates in
            // 2000 ms give 150.0 per second.
            if (!perfTiming_) {
                perfTiming_ = true;
                perfStartMs_ = clock_->NowMs();
                perfStartCounters_ = counters_;
            } else {
                perfTiming_ = false;
                long long elapsed = std::max<long long>(clock_->NowMs() - perfStartMs_, 1);
                int draws = counters_.draws - perfStartCounters_.draws;
                int updates = counters_.updates - perfStartCounters_.updates;
                char report[256];
                std::snprintf(report, sizeof(report),
                              "Time: %lld ms\nUpdates: %d (%.1f per second)\nDraws: %d (%.1f per second)\n"
                              "Sleeps: %d",
                              elapsed, updates, updates * 1000.0 / elapsed, draws, draws * 1000.0 / elapsed,
                              counters_.sleeps - perfStartCounters_.sleeps);
                MessageBox("Perf Results", report);
            }
            return false;
        case vk::kF3:
            // With shift, an overlay already showing switches between kinds 0 and 1, while a
            // hidden one comes back with its last kind. Each time it is left on, its frame count
            // starts over.
            if (shift) {
                overlayKind_ = overlayOn_ ? (overlayKind_ + 1) % 2 : overlayKind_;
                overlayOn_ = true;
            } else {
                overlayOn_ = !overlayOn_;
            }
            if (overlayOn_) {
                overlayFrames_ = 0;
                overlayStartMs_ = -1;
            }
            RepaintWindow();
            return false;
        case vk::kF5:
            ResetTimeBacklog();
            return false;
        case vk::kF8:
            ReportRenderMemory();
            return true;
        case vk::kF10:
            // Control is tested first, so it wins over shift. It toggles quarter speed, and a
            // factor other than 0.25 becomes 0.25; shift ends single stepping and the plain key
            // starts it.
            if (control) {
                speedFactor_ = speedFactor_ == 0.25 ? 1.0 : 0.25;
            } else if (shift) {
                singleStepMode_ = 0;
                ResetTimeBacklog();
            } else {
                singleStepMode_ = 1;
            }
            return true;
        case vk::kF11:
            if (shift) {
                DumpImages("_dump");
            } else {
                SaveNextScreenshot("_screenshots");
            }
            return true;
        default:
            return false;
    }
}

// Uses the lowest free number, so a gap is filled: with 0.png and 2.png present it writes 1.png. A
// failed write is reported and not tried again under another number.
void ZintraAppBase::SaveNextScreenshot(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (int index = 0;; ++index) {
        std::string path = folder + "/" + std::to_string(index) + ".png";
        if (!std::filesystem::exists(path)) {
            if (!SaveScreenshot(path)) {
                std::fprintf(stderr, "cannot write the screenshot %s\n", path.c_str());
            }
            return;
        }
    }
}

} // namespace zintra
