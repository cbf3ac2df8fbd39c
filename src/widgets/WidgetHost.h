#pragma once

namespace zintra {

class Widget;

// Cursor kinds a widget may ask for while hovered.
enum class CursorRequest { Pointer, Hand };

// What the widget tree needs from the application that owns it: the pending-delete list,
// the loop's nesting depth, the cursor and the screen-saver pause. The application implements
// it; tests pass a small fake.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // Queues a detached widget for deletion at the given loop nesting depth.
    virtual void QueuePendingDelete(Widget* widget, int nestingDepth) = 0;
    virtual int NestingDepth() const = 0;
    virtual void RequestCursor(CursorRequest cursor) = 0;
    virtual bool IsCursorHidden() const = 0;
    // Positive while the screen-saver pause suspends the widget tree.
    virtual int ScreenSaverPauseCount() const = 0;
};

} // namespace zintra
