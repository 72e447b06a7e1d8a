#include "platform/window/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}
}  // namespace

std::string SingleInstance::lockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == getuid()) {
        return runtime;
    }
    return "/tmp";
}

SingleInstance::~SingleInstance() { release(); }

SingleInstance::Result SingleInstance::acquire(const std::string& name) {
    release();
    std::string base = lockFolder() + "/velmor-" + std::to_string(getuid()) + "-" + name;
    lockFd_ = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return Result::Unavailable;
    socketPath_ = base + ".sock";
    sockaddr_un address;
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(lockFd_);
        lockFd_ = -1;
        if (error != EWOULDBLOCK) return Result::Unavailable;
        // Ask the running copy to come to the front.
        int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            if (fillAddress(socketPath_, address)) {
                char byte = 'R';
                sendto(fd, &byte, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                       sizeof(address));
            }
            close(fd);
        }
        return Result::Secondary;
    }
    // We hold the lock, so any socket file left there is stale.
    unlink(socketPath_.c_str());
    socketFd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socketFd_ >= 0 &&
        (!fillAddress(socketPath_, address) ||
         bind(socketFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)) {
        close(socketFd_);
        socketFd_ = -1;
    }
    return Result::Primary;
}

bool SingleInstance::takeRaiseRequest() {
    if (socketFd_ < 0) return false;
    bool any = false;
    char buffer[16];
    while (recv(socketFd_, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) any = true;
    return any;
}

void SingleInstance::release() {
    if (socketFd_ >= 0) {
        close(socketFd_);
        socketFd_ = -1;
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        close(lockFd_);  // drops the lock
        lockFd_ = -1;
    }
}

}  // namespace platform
