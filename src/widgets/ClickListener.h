#pragma once

namespace zintra {

// Observes every mouse button press the widget manager receives, wherever it lands: before the
// press reaches a widget and after. Used by scripted screens that wait for "a click anywhere".
// Codes are the manager's mouse codes; x, y are game coordinates.
class ClickListener {
public:
    virtual ~ClickListener() = default;
    virtual void BeforePress(int code, int x, int y) {}
    virtual void AfterPress(int code, int x, int y) {}
};

} // namespace zintra
