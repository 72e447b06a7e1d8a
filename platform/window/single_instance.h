// One running copy per user: the first start holds a lock; a later start finds it held,
// asks the first to raise its window, and leaves.
#pragma once

#include <string>

namespace platform {

class SingleInstance {
public:
    enum class Result { Primary, Secondary, Unavailable };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock named `name`. Secondary: another process holds it, and it has been asked
    // to raise its window. Unavailable: no lock could be made (the game then runs anyway).
    Result acquire(const std::string& name);
    // True once for every raise request a later start sent since the last call.
    bool takeRaiseRequest();
    void release();

    // Folder for the lock and its socket: the user's runtime folder, else the temp folder.
    static std::string lockFolder();

private:
    int lockFd_ = -1;
    int socketFd_ = -1;
    std::string socketPath_;
};

}  // namespace platform
