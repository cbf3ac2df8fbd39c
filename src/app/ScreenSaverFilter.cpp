/*
 * Sorts window messages into pass, drop or close while a screen saver runs. Filter tests the
 * closed flag first, then preview mode, then the kind of message. Mouse moves are compared with
 * the last position kept, which SetStartPosition or the first move supplies. Once a close has been
 * reported every message passes, so Close is returned at most once.
 */
#include "app/ScreenSaverFilter.h"

namespace zintra {

using platform::MessageKind;

namespace {

// Small jitters of a mouse on a desk are not meant as a wish to end the saver.
constexpr int kMovesToClose = 4;

bool IsKeyInput(MessageKind kind) {
    return kind == MessageKind::KeyDown || kind == MessageKind::KeyUp || kind == MessageKind::Char;
}

bool IsButtonInput(MessageKind kind) {
    return kind == MessageKind::ButtonDown || kind == MessageKind::ButtonUp ||
           kind == MessageKind::MiddleDoubleClick || kind == MessageKind::Wheel;
}

} // namespace

void ScreenSaverFilter::SetStartPosition(int x, int y) {
    hasPosition_ = true;
    lastX_ = x;
    lastY_ = y;
}

ScreenSaverFilter::Verdict ScreenSaverFilter::Filter(const platform::WindowMessage& message) {
    if (closed_) {
        return Verdict::Pass;
    }
    const MessageKind kind = message.kind;
    if (preview_) {
        bool input = kind == MessageKind::MouseMove || IsButtonInput(kind) || IsKeyInput(kind);
        return input ? Verdict::Swallow : Verdict::Pass;
    }
    bool close = false;
    if (kind == MessageKind::MouseMove) {
        if (!hasPosition_) {
            SetStartPosition(message.x, message.y);
            return Verdict::Swallow;
        }
        if (message.x == lastX_ && message.y == lastY_) {
            return Verdict::Swallow;
        }
        lastX_ = message.x;
        lastY_ = message.y;
        // Only moves to a new place count, and the count is never reset: starting at x 5, moves to
        // 6, 6, 7, 8 and 9 close on the 9.
        close = ++moveCount_ >= kMovesToClose;
    } else if (kind == MessageKind::ButtonDown || kind == MessageKind::KeyDown ||
               kind == MessageKind::Close) {
        close = true;
    } else if (kind == MessageKind::Activate && !message.flag) {
        close = true;
    } else if (IsButtonInput(kind) || IsKeyInput(kind)) {
        // Releases, characters and the wheel are dropped without ending the saver.
        return Verdict::Swallow;
    } else {
        return Verdict::Pass;
    }
    if (!close) {
        return Verdict::Swallow;
    }
    closed_ = true;
    return Verdict::Close;
}

} // namespace zintra
