/*
 * Manages one open folder and works on its entries by name, so each access goes through the held
 * descriptor with the *at system calls and never through a longer path. Every write goes through
 * writeWhole: it creates a new temporary file exclusively beside the target, fills it, flushes and
 * closes it, gives it the final name by rename or hard link, and then flushes the folder. Failures
 * set this thread's error through fail or failErrno, and success clears it through
 * detail::succeed. removeStaleTemporaries deletes temporaries left by writers that are no longer
 * running, and followOwnLink turns a path into a held folder plus an entry name.
 */
#include "platform/files/folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files/files_internal.h"

namespace platform::files {

namespace {

using detail::fail;
using detail::failErrno;

// A name of an entry of this folder: one component, never "." or "..".
bool entryName(const std::u16string& name, std::string& out) {
    // Rejects empty names, names that fail UTF-8 conversion, "." and "..", and any name with '/'.
    // This keeps each *at call inside the held folder; for example "saves/a.dat" gives BadName.
    if (name.empty() || !toUtf8(name, out) || out == "." || out == ".." || out.find('/') != std::string::npos) {
        return fail(FileError::BadName);
    }
    return true;
}

// Owns one descriptor and closes it when destroyed unless close() already ran. A negative value
// means there is none, so a failed open can be wrapped directly.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting whether the last writes reached the file.
    bool close() {
        // Forgets the descriptor before closing it, so the destructor never closes it a second
        // time, even when close fails.
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Once fdopendir succeeds, the DIR owns the descriptor, so closedir closes that too.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Loops because write may take fewer bytes than asked. EINTR is retried, and any other error or a
// zero-byte write ends with failure.
bool writeAll(int fd, const void* data, size_t size) {
    auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        ssize_t written = ::write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failErrno();
        done += static_cast<size_t>(written);
    }
    return true;
}

bool copyAll(int in, int out) {
    // The buffer is 1 << 16 = 65536 bytes. Reading goes on until read returns 0 at end of file.
    std::unique_ptr<char[]> buffer(new char[1 << 16]);
    for (;;) {
        ssize_t got = ::read(in, buffer.get(), 1 << 16);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failErrno();
        if (got == 0) return true;
        if (!writeAll(out, buffer.get(), static_cast<size_t>(got))) return false;
    }
}

// Temporary names: the target's name, ".new-", the writing program's id and a number of its
// own, so two writers never meet and a leftover tells whose it was.
constexpr const char* kTemporaryMark = ".new-";

// A temporary name beside `name` that this program has not used yet.
std::string temporaryName(const std::string& name) {
    // The counter is atomic, so threads writing at once get different numbers. For example,
    // process 4242 writing "save.dat" first gets "save.dat.new-4242-0".
    static std::atomic<unsigned> sequence{0};
    return name + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
}

// A new, empty temporary file beside `name`. Created exclusively, so whatever already has a
// name it tries (a leftover, a planted link) is passed over, never opened.
int createTemporary(int dir, const std::string& name, std::string& temporary) {
    // Tries at most 64 names. Any error other than EEXIST stops at once, and 64 taken names give
    // AlreadyExists.
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporary = temporaryName(name);
        int fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            failErrno();
            return -1;
        }
    }
    fail(FileError::AlreadyExists);
    return -1;
}

enum class Placing { Replace, OnlyIfFree };

// Gives the finished temporary file its final name: over a file there, or only when the
// name is free (a hard link refuses an existing name; where the file system has none, a
// rename that refuses one).
bool place(int dir, const std::string& temporary, const std::string& name, Placing how) {
    // rename replaces whatever holds the name in one step, so readers see the old file or the new
    // one.
    if (how == Placing::Replace) return ::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0 || failErrno();
    // A hard link fails with EEXIST when the name is taken, leaving that entry alone. On success
    // the file has two names, and the temporary one is removed below.
    bool placed = ::linkat(dir, temporary.c_str(), dir, name.c_str(), 0) == 0;
    if (!placed && errno != EEXIST) {
        placed = ::renameat2(dir, temporary.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0;
        // When the file system refuses RENAME_NOREPLACE, the name is checked first and EEXIST is
        // reported when it is taken; otherwise a plain rename is used.
        if (!placed && (errno == EINVAL || errno == ENOSYS)) {
            struct stat existing;
            if (::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
                errno = EEXIST;
            } else {
                placed = ::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0;
            }
        }
    }
    // errno is saved because unlinkat can change it. unlinkat removes the temporary name in every
    // case: after a link it is the extra name, after a failure it is the unused file, and after a
    // rename it is already gone and the call just fails.
    const int error = errno;
    ::unlinkat(dir, temporary.c_str(), 0);
    if (placed) return true;
    errno = error;
    return failErrno();
}

// Writes a new file for `name` with `fill`, flushed to the disk, and places it.
template <typename Fill>
bool writeWhole(int dir, const std::string& name, Placing how, Fill fill) {
    // Checks before anything is written. OnlyIfFree refuses any existing entry, and Replace
    // refuses anything that is not a regular file, so a link, folder or device at the name is left
    // as it is.
    struct stat existing;
    if (::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (how == Placing::OnlyIfFree) return fail(FileError::AlreadyExists);
        if (!S_ISREG(existing.st_mode)) return fail(FileError::AccessDenied);
    }
    std::string temporary;
    Descriptor out(createTemporary(dir, name, temporary));
    if (out.get() < 0) return false;
    // The data is flushed before the file gets its name, so the name never points at unwritten
    // contents. close is checked because it can report a write that failed late.
    bool ok = fill(out.get());
    if (ok && ::fsync(out.get()) != 0) ok = failErrno();
    if (!out.close() && ok) ok = failErrno();
    // On failure the temporary file is deleted and the target stays untouched.
    if (!ok) {
        ::unlinkat(dir, temporary.c_str(), 0);
        return false;
    }
    if (!place(dir, temporary, name, how)) return false;
    // The new name is on the disk only once the folder is.
    ::fsync(dir);
    detail::succeed();
    return true;
}

// The part of a leftover's name after the target's name: ".new-<id>-<n>" of this program,
// ".copy-<id>" and ".new" of its earlier versions. The writer's id, or 0 for ".new".
bool temporarySuffix(std::string_view rest, long& writer) {
    // Accepts 1 to 9 decimal digits, so strtol cannot overflow. For example, ".new-4242-7" gives
    // writer 4242, ".copy-99" gives 99 and ".new" gives 0, while ".new-0-1" (writer 0) and
    // ".new-12" (no dash) are rejected.
    auto digits = [](std::string_view text, long& value) {
        if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        value = std::strtol(std::string(text).c_str(), nullptr, 10);
        return true;
    };
    writer = 0;
    if (rest == ".new") return true;
    long number = 0;
    if (rest.rfind(kTemporaryMark, 0) == 0) {
        std::string_view ids = rest.substr(std::strlen(kTemporaryMark));
        size_t dash = ids.find('-');
        return dash != std::string_view::npos && digits(ids.substr(0, dash), writer) && writer > 0 &&
               digits(ids.substr(dash + 1), number);
    }
    if (rest.rfind(".copy-", 0) == 0) return digits(rest.substr(6), writer) && writer > 0;
    return false;
}

// Compares a prefix with ASCII case ignored; other bytes must match exactly.
bool startsIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// Signal 0 only checks that the process exists. EPERM means it exists under another user, so it
// counts as running, and only ESRCH counts as gone.
bool running(long process) {
    if (process == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

}  // namespace

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

// The moved-from Folder is left holding -1, so exactly one object closes the descriptor.
Folder::Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Opens the whole path, following links, as a folder. On failure the error is recorded and the
// Folder gets the negative descriptor.
Folder Folder::open(const std::u16string& path) {
    std::string name;
    if (path.empty() || !toUtf8(path, name)) {
        fail(FileError::BadName);
        return Folder();
    }
    int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failErrno();
    return Folder(fd);
}

// Follows links at the end of the path, for more than 40 in a row reporting ELOOP, and then splits
// the final path into a held folder and an entry name. `target` receives the final path. A
// readlink result that fills the buffer is treated as failure. If any link was followed, the final
// entry must be a regular file owned by the effective user, or, if it is missing, its folder must
// be. For example, "/home/u/save" linking to "../d/save" becomes "/home/u/../d/save".
bool Folder::followOwnLink(const std::u16string& path, Folder& folder, std::u16string& name, std::string* target) {
    std::string at;
    if (path.empty() || !toUtf8(path, at) || at.back() == '/') return fail(FileError::BadName);
    bool linked = false;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        if (hops == 40) {
            errno = ELOOP;
            return failErrno();
        }
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), buffer, sizeof(buffer));
        if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer)) return failErrno();
        const std::string next(buffer, static_cast<size_t>(length));
        // A relative link leads from the folder it is in.
        at = next[0] == '/' ? next : at.substr(0, at.rfind('/') + 1) + next;
        linked = true;
    }
    if (target) *target = at;
    const size_t slash = at.rfind('/');
    // A path without a slash uses "." as the folder, and "/save" gives folder "/" with entry
    // "save".
    const std::string folderPath = slash == std::string::npos ? "." : (slash == 0 ? "/" : at.substr(0, slash));
    std::u16string entry;
    std::string entry8;
    if (!toUtf16(at.substr(slash == std::string::npos ? 0 : slash + 1), entry) || !entryName(entry, entry8)) {
        return fail(FileError::BadName);
    }
    Folder opened(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen()) return failErrno();
    if (linked) {
        // Looked at in the folder now held, so what is checked is what will be written.
        struct stat info;
        if (::fstatat(opened.fd_, entry8.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return fail(FileError::AccessDenied);
        } else if (errno != ENOENT) {
            return failErrno();
        } else if (::fstat(opened.fd_, &info) != 0 || info.st_uid != ::geteuid()) {
            return fail(FileError::AccessDenied);
        }
    }
    folder = std::move(opened);
    name = entry;
    detail::succeed();
    return true;
}

// With `create`, the folder is made with mode 0755, and an existing entry is accepted. It is then
// opened without following a link.
Folder Folder::openFolder(const std::u16string& name, bool create) const {
    std::string entry;
    if (!isOpen()) {
        fail(FileError::PathNotFound);
        return Folder();
    }
    if (!entryName(name, entry)) return Folder();
    if (create && ::mkdirat(fd_, entry.c_str(), 0755) != 0 && errno != EEXIST) {
        failErrno();
        return Folder();
    }
    int fd = ::openat(fd_, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link where the folder should be reports ELOOP, a file ENOTDIR: neither is ours.
        fail(errno == ENOENT ? FileError::NotFound : FileError::AccessDenied);
        return Folder();
    }
    return Folder(fd);
}

// A folder deleted while held open has a link count of 0.
bool Folder::removed() const {
    struct stat info;
    return isOpen() && ::fstat(fd_, &info) == 0 && info.st_nlink == 0;
}

// Returns `name` unchanged when the exact entry exists (even as a link), when nothing matches, or
// when the listing fails. Otherwise it returns the lowest matching name in UTF-16 code-unit order:
// for "Save.DAT" with "save.dat" and "SAVE.DAT" present, the result is "SAVE.DAT", since 'S'
// (0x53) comes before 's' (0x73). A fresh descriptor for "." is listed because fdopendir takes it
// over and readdir moves its position, which leaves fd_ untouched. Names that fail UTF-16
// conversion are skipped.
std::u16string Folder::match(const std::u16string& name) const {
    std::string exact;
    if (!isOpen() || !entryName(name, exact)) return name;
    struct stat info;
    if (::fstatat(fd_, exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
    int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return name;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
    if (!dir) {
        ::close(listing);
        return name;
    }
    std::vector<std::u16string> matches;
    while (dirent* entry = ::readdir(dir.get())) {
        std::u16string candidate;
        if (!toUtf16(entry->d_name, candidate)) continue;
        if (detail::sameIgnoringCase(candidate, name)) matches.push_back(std::move(candidate));
    }
    if (matches.empty()) return name;
    return *std::min_element(matches.begin(), matches.end());
}

// Does not follow a link at the name. A failed lookup records the error and reports Missing.
EntryKind Folder::kind(const std::u16string& name) const {
    std::string entry;
    if (!isOpen() || !entryName(name, entry)) return EntryKind::Missing;
    struct stat info;
    if (::fstatat(fd_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        failErrno();
        return EntryKind::Missing;
    }
    if (S_ISLNK(info.st_mode)) return EntryKind::Link;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Follows links, so it never reports Link, and a broken link is Missing.
EntryKind Folder::kindFollowed(const std::u16string& name) const {
    std::string entry;
    if (!isOpen() || !entryName(name, entry)) return EntryKind::Missing;
    struct stat info;
    if (::fstatat(fd_, entry.c_str(), &info, 0) != 0) {
        failErrno();
        return EntryKind::Missing;
    }
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Reads at most `capacity` bytes from the start of the file. A longer file still succeeds with
// `got` equal to capacity. The open follows links, but the fstat check below admits only a regular
// file.
bool Folder::read(const std::u16string& name, void* buffer, size_t capacity, size_t& got) const {
    got = 0;
    std::string entry;
    if (!isOpen()) return fail(FileError::PathNotFound);
    if (!entryName(name, entry)) return false;
    // Without blocking, so a fifo cannot hang the game; only a regular file is read.
    Descriptor in(::openat(fd_, entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) return failErrno();
    struct stat info;
    if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return fail(FileError::AccessDenied);
    auto* bytes = static_cast<char*>(buffer);
    while (got < capacity) {
        ssize_t part = ::read(in.get(), bytes + got, capacity - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return failErrno();
        if (part == 0) break;
        got += static_cast<size_t>(part);
    }
    detail::succeed();
    return true;
}

// A null `data` with size 0 writes an empty file, while null with a nonzero size is BadName.
bool Folder::replace(const std::u16string& name, const void* data, size_t size) {
    std::string entry;
    if (!isOpen()) return fail(FileError::PathNotFound);
    if (!entryName(name, entry) || (!data && size > 0)) return fail(FileError::BadName);
    return writeWhole(fd_, entry, Placing::Replace, [&](int out) { return writeAll(out, data, size); });
}

// Same as replace, but an existing entry gives AlreadyExists and is left alone.
bool Folder::create(const std::u16string& name, const void* data, size_t size) {
    std::string entry;
    if (!isOpen()) return fail(FileError::PathNotFound);
    if (!entryName(name, entry) || (!data && size > 0)) return fail(FileError::BadName);
    return writeWhole(fd_, entry, Placing::OnlyIfFree, [&](int out) { return writeAll(out, data, size); });
}

// Gives the regular file `name` a second name, `aside`, for the same contents. A hard link to a
// fresh temporary name is renamed over `aside`, so `aside` is replaced in one step and `name`
// stays as it is. After 64 taken temporary names, or on any other link error, it fails with that
// errno.
bool Folder::keepAside(const std::u16string& name, const std::u16string& aside) {
    std::string entry, asideEntry;
    if (!isOpen()) return fail(FileError::PathNotFound);
    if (!entryName(name, entry) || !entryName(aside, asideEntry)) return false;
    struct stat info;
    if (::fstatat(fd_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return failErrno();
    if (!S_ISREG(info.st_mode)) return fail(FileError::AccessDenied);
    // A second name made free of any other, then renamed over whatever has the name asked for.
    std::string temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryName(asideEntry);
        if (::linkat(fd_, entry.c_str(), fd_, temporary.c_str(), 0) == 0) break;
        if (errno != EEXIST || attempt == 63) return failErrno();
    }
    if (::renameat(fd_, temporary.c_str(), fd_, asideEntry.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(fd_, temporary.c_str(), 0);
        errno = error;
        return failErrno();
    }
    ::fsync(fd_);
    detail::succeed();
    return true;
}

// `from` is a whole path and is followed through links. It is opened without blocking and must be
// a regular file before anything is copied.
bool Folder::copyFrom(const std::u16string& from, const std::u16string& name, bool failIfExists) {
    std::string source, entry;
    if (!isOpen()) return fail(FileError::PathNotFound);
    if (from.empty() || !toUtf8(from, source) || !entryName(name, entry)) return fail(FileError::BadName);
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return failErrno();
    struct stat info;
    if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return fail(FileError::AccessDenied);
    return writeWhole(fd_, entry, failIfExists ? Placing::OnlyIfFree : Placing::Replace,
                      [&](int out) { return copyAll(in.get(), out); });
}

// Returns the number of files deleted, or 0 when the folder is not open or cannot be listed.
// Invalid target names are dropped. Stale names are collected during the listing and deleted only
// after it.
int Folder::removeStaleTemporaries(const std::vector<std::u16string>& names) {
    if (!isOpen()) return 0;
    std::vector<std::string> targets;
    for (const auto& name : names) {
        std::string entry;
        if (entryName(name, entry)) targets.push_back(std::move(entry));
    }
    int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
    if (!dir) {
        ::close(listing);
        return 0;
    }
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view found = entry->d_name;
        for (const auto& target : targets) {
            long writer = 0;
            // The first target whose name starts the entry (ASCII case ignored) decides. For
            // example, "SAVE.DAT.new-4242-3" under target "save.dat" is stale only when process
            // 4242 is gone. This program's own temporaries are always kept, since running()
            // reports its own id as running.
            if (!startsIgnoringCase(found, target) || !temporarySuffix(found.substr(target.size()), writer)) continue;
            if (writer == 0 || !running(writer)) stale.emplace_back(found);
            break;
        }
    }
    int removed = 0;
    for (const auto& name : stale) {
        struct stat info;
        // Only files: whatever else has such a name is not a leftover of a write.
        if (::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(fd_, name.c_str(), 0) == 0) ++removed;
    }
    // The removals are flushed to the disk only when something was actually deleted.
    if (removed > 0) ::fsync(fd_);
    return removed;
}

}  // namespace platform::files
