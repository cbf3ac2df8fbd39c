#pragma once

#include <string>
#include <vector>

namespace zintra {

// Where table loading sends a failure that leaves the program unable to go on. The application
// shows it in its "FATAL ERROR" message box; tests and tools collect the texts.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void FatalError(const std::string& text) = 0;
};

// Keeps every failure's text, for tools and tests that look at them afterwards.
class ErrorList : public ErrorReporter {
public:
    void FatalError(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;
};

} // namespace zintra
