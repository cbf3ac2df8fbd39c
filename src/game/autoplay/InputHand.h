#pragma once

#include "core/Rect.h"
#include "platform/WindowMessage.h"

#include <deque>
#include <string>

namespace zintra {
class ZintraAppBase;
} // namespace zintra

namespace glimmora {

// The autoplay's hand on the mouse and the keyboard: clicks, strokes and typing become the window
// messages a player's devices send, queued on the application one after another as the updates
// go by, so the game handles them exactly as it handles a player's (only a screen saver knows
// them from the person's input, which ends it). At the quick pace (driver
// mode) the pointer jumps and events follow each other on the next update; at the human pace the
// pointer glides and the hand takes its time, so that a person can watch. Positions are in game
// coordinates. The autoplay owns one; the application is borrowed.
class InputHand {
public:
    enum class Pace { Quick, Human };
    // Mouse codes of the window messages.
    static constexpr int kLeft = 1;
    static constexpr int kRight = -1;

    InputHand(zintra::ZintraAppBase& app, Pace pace);

    Pace GetPace() const { return pace_; }
    // Everything asked for has been sent.
    bool Idle() const { return events_.empty(); }
    // Sends what is due at this update; called once per update.
    void Tick();

    // Moves to the point, presses and releases the button there.
    void Click(zintra::FPoint at, int button = kLeft);
    // Moves to `from`, presses, drags to `to` and releases there.
    void Stroke(zintra::FPoint from, zintra::FPoint to, int button);
    // Typed characters, one message each.
    void Type(const std::string& text);
    // A key pressed and released (a virtual-key code).
    void Key(int key);
    // The next event waits `ticks` more updates (reading, thinking).
    void Pause(int ticks);

private:
    struct Event {
        int delay; // updates to wait after the event before it
        zintra::platform::WindowMessage message;
    };

    void Add(int delay, const zintra::platform::WindowMessage& message);
    void Mouse(int delay, zintra::platform::MessageKind kind, zintra::FPoint at, int button);
    // Moves the pointer to `to`: one message at the quick pace, a glide of `ticks` at the human one.
    void Glide(zintra::FPoint to, int ticks);
    // Window pixels of a game point: the inverse of the widget manager's mapping.
    void ToWindow(zintra::FPoint at, int& x, int& y) const;

    zintra::ZintraAppBase& app_;
    Pace pace_;
    std::deque<Event> events_;
    zintra::FPoint pointer_{-1, -1}; // where the queued moves leave the pointer; x < 0 before the first
    int pendingPause_ = 0;
};

} // namespace glimmora
