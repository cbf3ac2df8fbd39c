#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zintra {

// One line of a driver script: "TICK COMMAND ARGS".
struct DriverEvent {
    int tick = 0;        // the update before which it runs; 0 is before the first update
    std::string command; // move, press, release, dblclick, wheel, keydown, keyup, key, char, type, click, tree, ...
    std::vector<std::string> args;
    std::string rest; // the text after the command, for "type" and paths with spaces
    int line = 0;
};

// The input script of the driver mode: events sorted by tick (file order within a tick), handed
// out as the run reaches their tick.
class DriverScript {
public:
    // Reads and checks the whole file; nullptr and a message naming the line on a bad line.
    // An empty path gives an empty script.
    static std::unique_ptr<DriverScript> Load(const std::string& path, std::string& error);
    static std::unique_ptr<DriverScript> Parse(const std::string& text, std::string& error);

    // The events due before update number `tick`, each handed out once.
    std::vector<DriverEvent> TakeDue(int tick);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<DriverEvent> events_;
    size_t next_ = 0;
};

} // namespace zintra
