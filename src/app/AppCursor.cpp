// The cursor and the mouse: the cursor kinds and images widgets ask for, the cursor thread that keeps a
// software cursor moving, and the mouse speed.
#include "app/ZintraAppBase.h"

#include "app/Clock.h"

#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "platform/Cursors.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "widgets/WidgetManager.h"

namespace zintra {

namespace {

platform::CursorShape ShapeOfKind(int kind) {
    using platform::CursorShape;
    switch (kind) {
        case 1:
            return CursorShape::Hand;
        case 2:
            return CursorShape::Dragging;
        case 3:
            return CursorShape::IBeam;
        case 4:
            return CursorShape::NotAllowed;
        case 5:
            return CursorShape::Move;
        case 6:
            return CursorShape::SizeNeSw;
        case 7:
            return CursorShape::SizeNs;
        case 8:
            return CursorShape::SizeNwSe;
        case 9:
            return CursorShape::SizeWe;
        case 11:
            return CursorShape::Hidden;
        default:
            return CursorShape::Arrow; // the pointer, the arrow and unknown kinds
    }
}

} // namespace

void ZintraAppBase::UpdateDeviceCursor() {
    if (device_ == nullptr || !device_->IsSoftwareCursor()) {
        return;
    }
    int x = 0;
    int y = 0;
    if (window_ != nullptr) {
        window_->PointerPosition(x, y);
    } else {
        platform::MousePosition(x, y);
    }
    if (x != cursorThreadX_ || y != cursorThreadY_) {
        cursorThreadX_ = x;
        cursorThreadY_ = y;
        device_->SetCursorPosition(x, y);
    }
}

void ZintraAppBase::StartCursorThread() {
    if (cursorThreadRunning_ || driverMode_) {
        return;
    }
    cursorThreadRunning_ = true;
    cursorThread_ = std::thread([this] {
        SteadyClock clock;
        long long lastMoveMs = clock.NowMs();
        while (!shutdown_) {
            const int x = cursorThreadX_;
            const int y = cursorThreadY_;
            UpdateDeviceCursor();
            const long long now = clock.NowMs();
            if (x != cursorThreadX_ || y != cursorThreadY_) {
                lastMoveMs = now;
            }
            // A cursor the device draws follows the mouse every 10 ms while it moves and every 30 ms
            // once it has rested a quarter of a second (a move also reaches the frame loop as input,
            // which repaints at once). Without one the thread only looks in now and then.
            int waitMs = 100;
            if (device_ != nullptr && device_->DrawsCursor()) {
                waitMs = now - lastMoveMs < 250 ? 10 : 30;
            }
            clock.SleepMs(waitMs);
        }
        cursorThreadRunning_ = false;
    });
}

void ZintraAppBase::RequestCursor(CursorRequest cursor) {
    SetCursorKind(cursor == CursorRequest::Hand ? kCursorHand : kCursorPointer);
}

void ZintraAppBase::SetCursorKind(int kind) {
    if (isScreenSaver_) {
        kind = screenSaverParent_ == 0 ? kCursorNone : kCursorPointer;
    }
    cursorKind_ = kind;
    ApplyCursor();
}

void ZintraAppBase::SetCustomCursors(bool on) {
    customCursors_ = on;
    ApplyCursor();
}

void ZintraAppBase::ApplyCursor() {
    if (window_ == nullptr || cursors_ == nullptr || driverMode_) {
        return;
    }
    if (!mouseInWindow_) {
        cursors_->Show(platform::CursorShape::Arrow);
        return;
    }
    bool drawsBefore = deviceDrawsCursor_;
    if ((customCursors_ || cursorKind_ == kCursorCustomOnly) && ShowCustomCursor(cursorKind_)) {
        deviceDrawsCursor_ = device_->IsSoftwareCursor();
    } else {
        cursors_->Show(ShapeOfKind(cursorKind_));
        if (device_ != nullptr) {
            device_->SetCursorImage(nullptr, nullptr);
        }
        deviceDrawsCursor_ = false;
    }
    if (deviceDrawsCursor_ != drawsBefore) {
        ApplyMouseSpeed(!hasFocus_);
    }
}

void ZintraAppBase::SetCustomCursorImage(int kind, ImageSurface* image) {
    if (kind >= 0 && kind < static_cast<int>(customCursorImages_.size())) {
        customCursorImages_[kind] = image;
        ApplyCursor();
    }
}

bool ZintraAppBase::ShowCustomCursor(int kind) {
    if (device_ == nullptr || kind < 0 || kind >= static_cast<int>(customCursorImages_.size()) ||
        customCursorImages_[kind] == nullptr) {
        return false;
    }
    // The device either draws the image itself (the desktop's pointer is hidden) or makes it a
    // colour cursor of the desktop when the configuration gives its hot spot.
    bool drawnByDevice = device_->SetCursorImage(customCursorImages_[kind], nullptr);
    cursors_->ShowPointer(!drawnByDevice);
    return true;
}

void ZintraAppBase::SetMouseSpeed(int speed) {
    mouseSpeed_ = speed;
    ApplyMouseSpeed(false);
}

void ZintraAppBase::ApplyMouseSpeed(bool restore) {
    if (window_ == nullptr || driverMode_) {
        return;
    }
    // Only the game's own pointer in full screen follows the game's speed; a window shares the
    // desktop's pointer and keeps its speed. The game moves the pointer itself only while the device
    // draws it: the desktop hides its own pointer meanwhile.
    bool own = !restore && !windowedNow_ && deviceDrawsCursor_ && mouseSpeed_ > 0 && systemMouseSpeed_ > 0 &&
               mouseSpeed_ != systemMouseSpeed_;
    window_->SetPointerSpeed(own ? static_cast<double>(mouseSpeed_) / systemMouseSpeed_ : 1.0);
}

void ZintraAppBase::CaptureMouse(bool on) {
    if (!driverMode_) {
        platform::CaptureMouse(on);
    }
}

bool ZintraAppBase::IsPointerInWindow() const {
    if (window_ == nullptr || driverMode_) {
        return mouseInWindow_; // driver runs move the mouse only by their script
    }
    return window_->PointerInside();
}

} // namespace zintra
