// A folder held open by its handle. Its files are named relative to the handle, so every
// operation lands in the folder that was opened, even when its path is later made to lead
// elsewhere (renamed, swapped for a link). Every write is whole and goes into a new file:
// a temporary file beside the target, created exclusively and never through a link,
// flushed, then renamed over the target or linked to a name that is still free. No write
// goes through a file that is already there, so a link planted at any name (a symbolic one
// or a second name of a file elsewhere) never receives a byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace platform::files {

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder at `path`, links along it followed. Not open on failure (lastError says why).
    static Folder open(const std::u16string& path);
    // For a file of the player's that may be a symbolic link to the file that holds it (as
    // dotfile managers make them): the folder and the name of the file it leads to, links
    // followed to the end, for replace() and keepAside() to work on there and leave the link
    // as it is; the path's own folder and name when it is no link. What a link leads to must
    // be the player's own: a regular file of this user, or when it is missing a folder of
    // this user; anything else is refused (AccessDenied). `target` gets the path followed to.
    static bool followOwnLink(const std::u16string& path, Folder& folder, std::u16string& name,
                              std::string* target = nullptr);
    // The folder called `name` in this one, which must be a real folder and not a link to one;
    // with `create` it is made first when missing.
    Folder openFolder(const std::u16string& name, bool create) const;

    bool isOpen() const { return fd_ >= 0; }
    // The folder has been deleted since it was opened (nothing can be made in it any more).
    bool removed() const;

    // The entry called `name` when compared without regard to ASCII case: the exact name when
    // it exists, else the first other match in name order, else `name` as given.
    std::u16string match(const std::u16string& name) const;
    // What is at `name`, without following a link there.
    EntryKind kind(const std::u16string& name) const;
    // As kind(), looking through a link to what it leads to (Missing when nowhere).
    EntryKind kindFollowed(const std::u16string& name) const;

    // Reads the regular file `name` (a link there followed: reading never harms what it
    // leads to) from its start, at most `capacity` bytes; `got` says how many. False when it
    // cannot be opened or read.
    bool read(const std::u16string& name, void* buffer, size_t capacity, size_t& got) const;
    // Puts `size` bytes at `name`, replacing a regular file there. Anything else at the name
    // (a folder, a symbolic link, a fifo) is refused and left alone.
    bool replace(const std::u16string& name, const void* data, size_t size);
    // Puts `size` bytes at `name` only when nothing has that name yet; fails with
    // AlreadyExists otherwise and leaves what is there untouched.
    bool create(const std::u16string& name, const void* data, size_t size);
    // Gives the regular file `name` the second name `aside` as well, replacing a file there:
    // the content stays there, byte for byte, whatever replaces `name` later, even when it
    // cannot be read (a hard link; no byte is read or written).
    bool keepAside(const std::u16string& name, const std::u16string& aside);
    // Copies the regular file at the path `from` to `name`, replacing a regular file there
    // unless failIfExists.
    bool copyFrom(const std::u16string& from, const std::u16string& name, bool failIfExists);

    // Removes the temporary files that writes of these names left behind when their program
    // ended before finishing (killed, out of power): those of programs no longer running.
    // Returns how many were removed.
    int removeStaleTemporaries(const std::vector<std::u16string>& names);

private:
    explicit Folder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform::files
