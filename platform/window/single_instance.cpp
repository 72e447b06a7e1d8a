#include "platform/window/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "host:number.screen" as one name for the display: the screen left out, a local host
// however it is written left out too.
std::string xDisplay(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    std::string host = display.substr(0, colon);
    if (host == "unix" || host == "localhost" || host == "127.0.0.1") host.clear();
    const std::string rest = display.substr(colon + 1);
    return host + ":" + rest.substr(0, rest.find('.'));
}

uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

// The abstract address: a leading zero byte, then the name (no terminator: the length says).
socklen_t fillAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The user of the process at the other end of a connected socket.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Asks the holder of `address` to raise its window. Unavailable when it is held by another
// user's process (the game then runs as if nobody held it) or nobody answers.
SingleInstance::Result askHolder(const sockaddr_un& address, socklen_t length) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return SingleInstance::Result::Unavailable;
    SingleInstance::Result result = SingleInstance::Result::Unavailable;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && sameUser(fd)) {
        const char request = 'R';
        ::send(fd, &request, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        result = SingleInstance::Result::Secondary;
    }
    ::close(fd);
    return result;
}

}  // namespace

std::string SingleInstance::displayName() {
    // SDL_VIDEODRIVER may list several drivers; the first is tried first.
    std::string driver = variable("SDL_VIDEODRIVER");
    driver = driver.substr(0, driver.find(','));
    for (char& c : driver) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string x = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
    // SDL 2 prefers X11 (Xwayland on a Wayland desktop) unless told otherwise.
    if (driver == "wayland" || (driver.empty() && x.empty() && !wayland.empty())) {
        const std::string socket = wayland.empty() ? "wayland-0" : wayland;
        return "wayland:" + (socket[0] == '/' ? socket : variable("XDG_RUNTIME_DIR") + "/" + socket);
    }
    if ((driver.empty() || driver == "x11") && !x.empty()) return "x11:" + xDisplay(x);
    return driver;  // a display of its own (offscreen, kmsdrm), or none
}

SingleInstance::~SingleInstance() { release(); }

std::string SingleInstance::socketName(const std::string& name, const std::string& dataFolder) {
    char scope[17];
    std::snprintf(scope, sizeof(scope), "%016llx",
                  static_cast<unsigned long long>(fnv1a(displayName() + '\n' + dataFolder)));
    return "velmor-" + std::to_string(::getuid()) + "-" + name + "-" + scope;
}

SingleInstance::Result SingleInstance::acquire(const std::string& name, const std::string& dataFolder) {
    release();
    sockaddr_un address;
    const socklen_t length = fillAddress(socketName(name, dataFolder), address);
    // A holder that is ending frees the name as it goes: try again a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        socketFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socketFd_ < 0) return Result::Unavailable;
        if (::bind(socketFd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(socketFd_, 8) == 0)
            return Result::Primary;
        const int error = errno;
        release();
        if (error != EADDRINUSE) return Result::Unavailable;
        const Result asked = askHolder(address, length);
        if (asked == Result::Secondary) return asked;
        ::usleep(20000);
    }
    return Result::Unavailable;
}

bool SingleInstance::takeRaiseRequest() {
    if (socketFd_ < 0) return false;
    bool any = false;
    for (;;) {
        const int fd = ::accept4(socketFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        any = any || sameUser(fd);
        ::close(fd);
    }
    return any;
}

void SingleInstance::release() {
    if (socketFd_ >= 0) {
        ::close(socketFd_);  // frees the name
        socketFd_ = -1;
    }
}

}  // namespace platform
