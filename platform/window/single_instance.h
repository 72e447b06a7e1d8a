// One running copy per user, display and data folder: the first start holds a name; a later
// start with the same user, display and data folder finds it held, asks the first to raise
// its window, and leaves. Copies on other displays, or with other data folders, run side by
// side.
//
// The name is an abstract Unix socket ("velmor-<uid>-<name>-<display and folder hashed>"):
// it is no file, so nothing is left behind when a copy ends, however it ends. A request is a
// connection from a process of the same user; anyone else's is ignored, and a name held by
// another user does not stop the game.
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

    // Takes the name `name` for this user, the display this process shows its windows on
    // (displayName) and `dataFolder`. Secondary: a copy of the same user holds it, and it has
    // been asked to raise its window. Unavailable: the name cannot be taken (the game then
    // runs anyway).
    Result acquire(const std::string& name, const std::string& dataFolder = {});
    // True once for every raise request a later start sent since the last call.
    bool takeRaiseRequest();
    void release();

    // What a raised window says for a while (in its title), set by the program.
    void setRaiseNote(const std::string& note) { raiseNote_ = note; }
    const std::string& raiseNote() const { return raiseNote_; }

    // The abstract socket's name for `name` and `dataFolder` on this display, for this user.
    static std::string socketName(const std::string& name, const std::string& dataFolder);

    // The display this process shows its windows on, one name for each display however it is
    // written (":0", ":0.0" and "unix:0" are one X display; a Wayland display by its socket):
    // $WAYLAND_DISPLAY when set, else $DISPLAY; empty for none.
    static std::string displayName();

private:
    int socketFd_ = -1;
    std::string raiseNote_;
};

}  // namespace platform
