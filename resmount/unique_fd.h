// Small owners for the handles of one mount: every one is released on every path out.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

namespace resmount {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// A system library loaded for one step and unloaded after it.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() {
        if (handle_) ::dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool loaded() const { return handle_ != nullptr; }

    template <typename Function>
    bool find(const char* name, Function*& out) const {
        out = handle_ ? reinterpret_cast<Function*>(::dlsym(handle_, name)) : nullptr;
        return out != nullptr;
    }

private:
    void* handle_;
};

}  // namespace resmount
