#pragma once

#include "widgets/WidgetHost.h"

#include <vector>

namespace zintra {

// A widget host without an application, for tools, tests and benchmarks that run a widget tree
// headless: detached widgets wait in the pending list until ProcessPendingDeletes (the owner calls
// it once a tick, as the frame loop would, and the destructor at the end); cursors are not shown.
class HeadlessWidgetHost : public WidgetHost {
public:
    HeadlessWidgetHost() = default;
    HeadlessWidgetHost(const HeadlessWidgetHost&) = delete;
    HeadlessWidgetHost& operator=(const HeadlessWidgetHost&) = delete;
    ~HeadlessWidgetHost() override { ProcessPendingDeletes(); }

    void QueuePendingDelete(Widget* widget, int nestingDepth) override { pending.push_back(widget); }
    int NestingDepth() const override { return 0; }
    void RequestCursor(CursorRequest cursor) override {}
    bool IsCursorHidden() const override { return false; }
    int ScreenSaverPauseCount() const override { return 0; }

    // Deletes the queued widgets, and those their destructors queue in turn.
    void ProcessPendingDeletes();
    bool IsPending(const Widget* widget) const;

    std::vector<Widget*> pending;
};

} // namespace zintra
