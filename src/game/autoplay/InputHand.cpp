/*
 * Turns clicks, strokes and typing into a queue of window messages and releases them as the
 * updates pass. Click, Stroke, Type and Key only append events through Add; Tick alone sends them.
 * Each event's delay counts from the one before it, and pointer_ runs ahead of the sending,
 * holding the place where the queued moves will end.
 */
#include "game/autoplay/InputHand.h"

#include "app/ZintraAppBase.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace glimmora {

using zintra::FPoint;
using zintra::platform::MessageKind;
using zintra::platform::WindowMessage;

namespace {

// The human pace: pixels the pointer covers per update at most, and the fewest updates a glide takes.
constexpr float kGlideSpeed = 14.0f;
constexpr int kShortestGlide = 8;

} // namespace

InputHand::InputHand(zintra::ZintraAppBase& app, Pace pace) : app_(app), pace_(pace) {}

void InputHand::Tick() {
    if (events_.empty()) {
        return;
    }
    events_.front().delay -= 1;
    // Only the front event's delay runs down. The callers here pass delays of at least 1, so one
    // message at most leaves per update.
    while (!events_.empty() && events_.front().delay <= 0) {
        app_.QueueOwnMessage(events_.front().message);
        events_.pop_front();
    }
}

// The first event after a pause carries all of it: Pause(40) and then a quick click gives a move
// after 41 updates and a press 1 update later.
void InputHand::Add(int delay, const WindowMessage& message) {
    events_.push_back({delay + pendingPause_, message});
    pendingPause_ = 0;
}

// A game area 800 wide shown in a window area 1600 wide doubles the offset from the left edge. An
// area without size gets scale 1, which avoids a division by zero. The mapping is applied when the
// event is queued, not when it is sent.
void InputHand::ToWindow(FPoint at, int& x, int& y) const {
    const zintra::WidgetManager::Area& window = app_.Widgets().WindowArea();
    const zintra::WidgetManager::Area& game = app_.Widgets().GameArea();
    float scaleX = window.width > 0 && game.width > 0 ? static_cast<float>(window.width) / game.width : 1.0f;
    float scaleY =
        window.height > 0 && game.height > 0 ? static_cast<float>(window.height) / game.height : 1.0f;
    x = window.x + static_cast<int>(std::lround((at.x - game.x) * scaleX));
    y = window.y + static_cast<int>(std::lround((at.y - game.y) * scaleY));
}

void InputHand::Mouse(int delay, MessageKind kind, FPoint at, int button) {
    WindowMessage message;
    message.kind = kind;
    message.code = kind == MessageKind::MouseMove ? 0 : button;
    ToWindow(at, message.x, message.y);
    Add(delay, message);
}

void InputHand::Glide(FPoint to, int ticks) {
    FPoint from = pointer_;
    pointer_ = to;
    if (pace_ == Pace::Quick || from.x < 0) {
        Mouse(1, MessageKind::MouseMove, to, 0);
        return;
    }
    // Eased in and out, one move per update.
    for (int step = 1; step <= ticks; ++step) {
        // The last step has t = 1 and eased = 1, so the glide ends exactly on the target where the
        // press follows.
        float t = static_cast<float>(step) / ticks;
        float eased = t * t * (3 - 2 * t);
        Mouse(1, MessageKind::MouseMove, {from.x + (to.x - from.x) * eased, from.y + (to.y - from.y) * eased},
              0);
    }
}

void InputHand::Click(FPoint at, int button) {
    float distance = pointer_.x < 0 ? 0 : std::hypot(at.x - pointer_.x, at.y - pointer_.y);
    // A reach of 280 takes 20 updates, while one of 50 would take 3 and is raised to 8. The quick
    // pace ignores this number.
    Glide(at, std::max(kShortestGlide, static_cast<int>(distance / kGlideSpeed)));
    bool human = pace_ == Pace::Human;
    Mouse(human ? 6 : 1, MessageKind::ButtonDown, at, button);
    Mouse(human ? 8 : 1, MessageKind::ButtonUp, at, button);
}

void InputHand::Stroke(FPoint from, FPoint to, int button) {
    float reach = pointer_.x < 0 ? 0 : std::hypot(from.x - pointer_.x, from.y - pointer_.y);
    Glide(from, std::max(kShortestGlide, static_cast<int>(reach / kGlideSpeed)));
    bool human = pace_ == Pace::Human;
    Mouse(human ? 5 : 1, MessageKind::ButtonDown, from, button);
    // A drag is slower than a reach: the player follows the tiles.
    float length = std::hypot(to.x - from.x, to.y - from.y);
    Glide(to, std::max(4, static_cast<int>(length / (kGlideSpeed * 0.6f))));
    Mouse(human ? 5 : 1, MessageKind::ButtonUp, to, button);
}

void InputHand::Type(const std::string& text) {
    for (char c : text) {
        WindowMessage message;
        message.kind = MessageKind::Char;
        // The cast keeps bytes above 127 from turning into negative key codes where char is
        // signed.
        message.key = static_cast<unsigned char>(c);
        Add(pace_ == Pace::Human ? 12 : 1, message);
    }
}

void InputHand::Key(int key) {
    WindowMessage message;
    message.kind = MessageKind::KeyDown;
    message.key = key;
    Add(pace_ == Pace::Human ? 15 : 1, message);
    message.kind = MessageKind::KeyUp;
    Add(pace_ == Pace::Human ? 6 : 1, message);
}

// Pauses add up until the next event takes them. A pause with no event after it leaves the hand
// idle.
void InputHand::Pause(int ticks) {
    pendingPause_ += std::max(ticks, 0);
}

} // namespace glimmora
