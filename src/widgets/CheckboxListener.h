#pragma once

namespace zintra {

// Hears a check box change state. Does nothing by default.
class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChanged(int id, bool checked) {}
};

} // namespace zintra
