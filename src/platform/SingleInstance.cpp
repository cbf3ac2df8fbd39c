#include "platform/SingleInstance.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zintra::platform {

namespace {

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false; // a folder too deep for a socket name: run without the front request
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::~SingleInstance() {
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        close(lockFd_); // also releases the lock
    }
}

bool SingleInstance::Acquire(const std::string& folder) {
    if (folder.empty()) {
        return true;
    }
    lockFd_ = open((folder + "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        return true;
    }
    socketPath_ = folder + "instance.sock";
    sockaddr_un address;
    bool hasAddress = SocketAddress(socketPath_, address);
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && hasAddress) {
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    if (!hasAddress) {
        return true;
    }
    unlink(socketPath_.c_str()); // left by a copy that crashed; the lock says nobody uses it
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ >= 0 && (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                           listen(listenFd_, 4) != 0)) {
        close(listenFd_);
        listenFd_ = -1;
    }
    return true;
}

bool SingleInstance::FrontRequested() {
    if (listenFd_ < 0) {
        return false;
    }
    // Asked every timer message: a poll costs next to nothing, where an accept with nobody waiting
    // still makes and drops a socket in the kernel.
    pollfd waiting{listenFd_, POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) {
        return false;
    }
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

} // namespace zintra::platform
