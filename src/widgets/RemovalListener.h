#pragma once

namespace zintra {

class Widget;

// Hears once that a watched widget left the widget tree (or was destroyed outside of one). The
// widget may be about to be deleted: use it for its identity only.
class RemovalListener {
public:
    virtual ~RemovalListener() = default;
    virtual void WidgetRemoved(Widget* widget) {}
};

} // namespace zintra
