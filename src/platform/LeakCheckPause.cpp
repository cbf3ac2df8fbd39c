#include "platform/LeakCheckPause.h"

// Present only in builds with the leak checker.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace zintra {

ScopedLeakCheckPause::ScopedLeakCheckPause() {
    if (__lsan_disable != nullptr) {
        __lsan_disable();
    }
}

ScopedLeakCheckPause::~ScopedLeakCheckPause() {
    if (__lsan_enable != nullptr) {
        __lsan_enable();
    }
}

} // namespace zintra
