#pragma once

#include <string>

namespace zintra {

// Where table loading sends a failure that leaves the program unable to go on. The application
// shows it in its "FATAL ERROR" message box; tests and tools collect the texts.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void FatalError(const std::string& text) = 0;
};

} // namespace zintra
