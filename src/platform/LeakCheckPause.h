#pragma once

namespace zintra {

// While it lives, blocks allocated on this thread are not reported as leaks. Libraries that keep
// caches for the whole process (fontconfig, the GL driver when it first compiles its code) allocate
// under it; outside leak-checking builds it does nothing.
class ScopedLeakCheckPause {
public:
    ScopedLeakCheckPause();
    ~ScopedLeakCheckPause();
    ScopedLeakCheckPause(const ScopedLeakCheckPause&) = delete;
    ScopedLeakCheckPause& operator=(const ScopedLeakCheckPause&) = delete;
};

} // namespace zintra
