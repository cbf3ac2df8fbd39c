#pragma once

#include <string>

namespace zintra::platform {

// Keeps a second copy of the game from running: the first copy holds a lock file in the
// application-data folder and listens on a local socket beside it; a second copy finds the lock
// taken, tells the first one to come to the front and ends.
class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only copy (or when there is no folder to lock in). False when another
    // copy runs; that copy has then been asked to come to the front.
    bool Acquire(const std::string& folder);
    // True once for each request from another copy to come to the front.
    bool FrontRequested();

private:
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::string socketPath_;
};

} // namespace zintra::platform
