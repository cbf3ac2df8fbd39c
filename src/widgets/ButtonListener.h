#pragma once

namespace zintra {

// Receives the mouse events of buttons and other pressable widgets. Every operation gets the
// widget id of the widget that caused it and does nothing by default. Codes are the manager's
// mouse codes (1 left, 2 left double, -1 right, -2 right double, 0 middle).
class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPressedWithCode(int id, int code) { ButtonPressed(id); }
    virtual void ButtonPressed(int id) {}
    virtual void ButtonReleased(int id) {}
    // Once per update tick while the widget is pressed and the mouse is over it.
    virtual void ButtonHeld(int id) {}
    virtual void ButtonEntered(int id) {}
    virtual void ButtonLeft(int id) {}
    virtual void ButtonMoved(int id, int x, int y) {}
};

} // namespace zintra
