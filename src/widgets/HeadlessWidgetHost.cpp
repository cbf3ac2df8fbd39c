/*
 * Deletes queued widgets in rounds and tells whether one still waits.
 */
#include "widgets/HeadlessWidgetHost.h"

#include "widgets/Widget.h"

#include <algorithm>
#include <utility>

namespace zintra {

void HeadlessWidgetHost::ProcessPendingDeletes() {
    while (!pending.empty()) {
        // The batch is moved out first, so destructors can queue more widgets without disturbing
        // the loop.
        std::vector<Widget*> now = std::move(pending);
        pending.clear();
        for (Widget* widget : now) {
            delete widget;
        }
    }
}

bool HeadlessWidgetHost::IsPending(const Widget* widget) const {
    return std::find(pending.begin(), pending.end(), widget) != pending.end();
}

} // namespace zintra
