/*
 * Carries out file and folder operations on UTF-16 paths with POSIX calls. Each path goes through
 * native, which turns it into UTF-8 or fails with BadName. Every failure goes through the detail
 * helpers into thread-local error state, read by lastError and lastErrorText. The functions here
 * set that state only on failure. Copying and replacing a file work through a Folder opened on the
 * target's folder. User folders follow the XDG variables, falling back to the home folder.
 */
#include "platform/files/files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files/files_internal.h"
#include "platform/files/folder.h"

namespace platform::files {

namespace {
// Kept per thread, so a failure on one thread never shows as another thread's last error.
thread_local FileError g_lastError = FileError::None;
thread_local int g_lastErrno = 0;

// EACCES, EPERM and EROFS all become AccessDenied, and any code without a case becomes Other.
FileError fromErrno(int code) {
    switch (code) {
        case ENOENT: return FileError::NotFound;
        case ENOTDIR: return FileError::PathNotFound;
        case EEXIST: return FileError::AlreadyExists;
        case EACCES:
        case EPERM:
        case EROFS: return FileError::AccessDenied;
        case ENAMETOOLONG: return FileError::BadName;
        default: return FileError::Other;
    }
}
}  // namespace

namespace detail {

// Clears the saved errno, so lastErrorText gives the fixed phrase for `error`. It always returns
// false so callers can write `return fail(...)`.
bool fail(FileError error) {
    g_lastError = error;
    g_lastErrno = 0;
    return false;
}

// errno is copied first and stored again after fail, which zeroes it, so lastErrorText can give
// the system's message.
bool failErrno() {
    const int code = errno;
    fail(fromErrno(code));
    g_lastErrno = code;
    return false;
}

void succeed() {
    g_lastError = FileError::None;
    g_lastErrno = 0;
}

// Only ASCII letters fold: "Save" matches "SAVE", but non-ASCII units must match exactly, so "É"
// and "é" differ.
bool sameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    auto lowerAscii = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] > 0x7F || b[i] > 0x7F || lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace detail

namespace {
using detail::fail;
using detail::failErrno;
using detail::sameIgnoringCase;

// An empty path, or one that is not strict UTF-16 (one holding a NUL, say), fails with BadName.
bool native(const std::u16string& path, std::string& out) {
    if (path.empty() || !toUtf8(path, out)) return fail(FileError::BadName);
    return true;
}

// A path split into its folder and its last name ("." for a bare name).
bool splitPath(const std::u16string& path, std::u16string& folder, std::u16string& name) {
    // "a/b" gives "a" and "b", "/b" gives "/" and "b", and "b" gives "." and "b". "a/" has an
    // empty name and fails with BadName.
    size_t slash = path.rfind(u'/');
    folder = slash == std::u16string::npos ? u"." : (slash == 0 ? u"/" : path.substr(0, slash));
    name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    return !name.empty() || fail(FileError::BadName);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
}  // namespace

FileError lastError() { return g_lastError; }

std::string lastErrorText() {
    // The system's message when the failure came with an errno, else a fixed phrase for the
    // FileError.
    if (g_lastErrno != 0) return std::strerror(g_lastErrno);
    switch (g_lastError) {
        case FileError::None: return "no error";
        case FileError::NotFound: return "not found";
        case FileError::PathNotFound: return "a folder on the way is missing";
        case FileError::AlreadyExists: return "already there";
        case FileError::AccessDenied: return "not allowed";
        case FileError::BadName: return "not a usable name";
        case FileError::Other: break;
    }
    return "failed";
}

// While this object lives, SIGXFSZ is ignored, so a write past the file size limit fails with an
// error instead of ending the process. The previous action is restored on destruction. When
// sigaction fails, nothing is saved and the destructor restores nothing.
FileSizeSignalIgnored::FileSizeSignalIgnored() : previous_(std::make_unique<struct sigaction>()) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, previous_.get()) != 0) previous_.reset();
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    if (previous_) ::sigaction(SIGXFSZ, previous_.get(), nullptr);
}

// Strict decoding: a bad byte or a NUL gives false.
bool codePageToUtf16(std::string_view text, std::u16string& out) { return encoding::decodeCp932(text, out, 0); }

EntryKind entryKind(const std::u16string& path) {
    std::string name;
    if (!native(path, name)) return EntryKind::Missing;
    struct stat info;
    // lstat is used, so a link reports Link rather than what it points to.
    if (::lstat(name.c_str(), &info) != 0) {
        failErrno();
        return EntryKind::Missing;
    }
    if (S_ISLNK(info.st_mode)) return EntryKind::Link;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

bool entryInfo(const std::u16string& path, EntryKind& kind, uint64_t& size, bool& writable) {
    std::string name;
    if (!native(path, name)) return false;
    struct stat info;
    // stat follows links. `writable` comes from access with W_OK, which checks with the real
    // user's IDs.
    if (::stat(name.c_str(), &info) != 0) return failErrno();
    kind = S_ISDIR(info.st_mode) ? EntryKind::Folder : S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
    size = static_cast<uint64_t>(info.st_size);
    writable = ::access(name.c_str(), W_OK) == 0;
    return true;
}

bool findEntryIgnoringCase(const std::u16string& folder, const std::u16string& name, std::u16string& actual) {
    std::string folder8, exact;
    if (!native(folder, folder8) || !native(folder + u"/" + name, exact)) return false;
    struct stat info;
    // The exact name wins even when other spellings exist, and even when it is a dangling link.
    if (::lstat(exact.c_str(), &info) == 0) {
        actual = name;
        return true;
    }
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder8.c_str()));
    if (!dir) return failErrno();
    std::vector<std::u16string> matches;
    while (dirent* entry = ::readdir(dir.get())) {
        std::u16string candidate;
        // Entries whose names are not UTF-8 cannot match and are skipped.
        if (!toUtf16(entry->d_name, candidate)) continue;
        if (sameIgnoringCase(candidate, name)) matches.push_back(std::move(candidate));
    }
    if (matches.empty()) return fail(FileError::NotFound);
    // Several spellings of one name: take the same one every time.
    actual = *std::min_element(matches.begin(), matches.end());
    return true;
}

std::FILE* openFile(const std::u16string& path, const char* mode) {
    std::string name;
    if (!native(path, name) || !mode) return nullptr;
    // "r" reads, and "r+" reads and writes. "w" and "w+" create and truncate, "a" and "a+" create
    // and append. An 'x' anywhere adds O_EXCL, and any other first letter fails with Other.
    const bool reading = mode[0] == 'r' && !std::strchr(mode, '+');
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (reading) {
        flags |= O_RDONLY;
    } else if (mode[0] == 'r') {
        flags |= O_RDWR;
    } else if (mode[0] == 'w') {
        flags |= (std::strchr(mode, '+') ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    } else if (mode[0] == 'a') {
        flags |= (std::strchr(mode, '+') ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    } else {
        fail(FileError::Other);
        return nullptr;
    }
    if (std::strchr(mode, 'x')) flags |= O_EXCL;
    // Open without blocking so a fifo cannot hang the game, then refuse anything that is
    // not a regular file before a byte is read or truncated.
    int fd = ::open(name.c_str(), flags & ~O_TRUNC, 0644);
    if (fd < 0) {
        failErrno();
        return nullptr;
    }
    struct stat info;
    // A folder, device or fifo is refused with AccessDenied.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(FileError::AccessDenied);
        return nullptr;
    }
    // Truncation happens only now, so opening a non-regular file with mode "w" leaves it
    // untouched.
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        failErrno();
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // By now the descriptor is blocking again, and creation and truncation are done. So "w+" maps
    // to "r+b" and "w" to "wb"; "r+" gives "r+b" and "a" gives "ab".
    std::string fdMode = reading ? "rb" : (mode[0] == 'a' ? (std::strchr(mode, '+') ? "a+b" : "ab")
                                                          : (std::strchr(mode, '+') || mode[0] == 'r' ? "r+b" : "wb"));
    std::FILE* file = ::fdopen(fd, fdMode.c_str());
    // If fdopen fails, the descriptor is closed here, since no FILE owns it.
    if (!file) {
        failErrno();
        ::close(fd);
    }
    return file;
}

bool copyFile(const std::u16string& from, const std::u16string& to, bool failIfExists) {
    std::u16string folder, name;
    // An empty source, or a target without a name, fails with BadName before any folder is opened.
    if (from.empty() || !splitPath(to, folder, name)) return fail(FileError::BadName);
    Folder target = Folder::open(folder);
    return target.isOpen() && target.copyFrom(from, name, failIfExists);
}

bool replaceFile(const std::u16string& path, const void* data, size_t size) {
    std::u16string folder, name;
    if (!splitPath(path, folder, name)) return false;
    Folder target = Folder::open(folder);
    return target.isOpen() && target.replace(name, data, size);
}

bool createFolder(const std::u16string& path) {
    std::string name;
    if (!native(path, name)) return false;
    // Makes one folder with mode 0755 before the umask; its parent must already exist.
    return ::mkdir(name.c_str(), 0755) == 0 || failErrno();
}

bool createFolders(const std::u16string& path) {
    std::string name;
    if (!native(path, name)) return false;
    struct stat info;
    // Each folder on the way, from the top: the ones that exist are taken as they are.
    for (size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        // The search starts at index 1, so a leading '/' does not make an empty prefix. "/a/b/c"
        // makes "/a", then "/a/b", then "/a/b/c", where find returns npos and substr takes the
        // whole path. New folders get mode 0700.
        const std::string part = name.substr(0, slash);
        // An existing part passes through EEXIST even when it is a file; the stat after the loop
        // catches a file at the end of the path.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return failErrno();
        // A trailing '/' ends the loop early: "a/b/" stops after "a/b".
        if (slash == std::string::npos || slash + 1 == name.size()) break;
    }
    if (::stat(name.c_str(), &info) != 0) return failErrno();
    // Anything other than a folder at the path fails with AlreadyExists.
    return S_ISDIR(info.st_mode) || fail(FileError::AlreadyExists);
}

bool setWorkingFolder(const std::u16string& path) {
    std::string name;
    if (!native(path, name)) return false;
    return ::chdir(name.c_str()) == 0 || failErrno();
}

bool deleteFile(const std::u16string& path) {
    std::string name;
    if (!native(path, name)) return false;
    struct stat info;
    // Folders are refused with AccessDenied. Because lstat is used, a link to a folder is removed
    // as a link.
    if (::lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return fail(FileError::AccessDenied);
    return ::unlink(name.c_str()) == 0 || failErrno();
}

std::u16string executablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink adds no NUL and fills at most the buffer less one byte. A result that long may have
    // been cut short, so it gives an empty path.
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size() - 1) return {};
    std::u16string path;
    if (!toUtf16(std::string_view(buffer.data(), static_cast<size_t>(length)), path)) return {};
    return path;
}

namespace {
// $<variable>/<application>/ when the variable holds an absolute path, else
// <home>/<underHome>/<application>/.
std::u16string userFolder(const char* variable, const char* underHome, std::string_view application) {
    // XDG_DATA_HOME set to "/x//" gives "/x/app/". With it unset and HOME "/home/u", the result is
    // "/home/u/.local/share/app/".
    auto absolute = [](const char* path) { return path && path[0] == '/'; };
    // The folder with exactly one '/' at its end.
    auto slashed = [](std::string folder) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        return folder + '/';
    };
    std::string folder;
    // A relative value is not valid for the variable and is ignored, as the freedesktop.org
    // rules for these folders have it.
    if (const char* base = std::getenv(variable); absolute(base)) {
        folder = slashed(base);
    } else {
        const char* home = std::getenv("HOME");
        // If HOME is unset or relative, the password database entry is used. If that is missing or
        // relative too, the result is empty.
        if (!absolute(home)) {
            const struct passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!absolute(home)) return {};
        folder = slashed(home) + underHome;
    }
    folder.append(application);
    folder += '/';
    std::u16string wide;
    // Also empty when the path is not UTF-8.
    if (!toUtf16(folder, wide)) return {};
    return wide;
}
}  // namespace

std::u16string userDataFolder(std::string_view application) {
    return userFolder("XDG_DATA_HOME", ".local/share/", application);
}

std::u16string userConfigFolder(std::string_view application) {
    return userFolder("XDG_CONFIG_HOME", ".config/", application);
}

std::u16string userCacheFolder(std::string_view application) {
    return userFolder("XDG_CACHE_HOME", ".cache/", application);
}

void* loadLibrary(const std::u16string& path) {
    std::string name;
    // Only a full path: a bare name would be searched for along the system's library path.
    if (!native(path, name) || name.front() != '/') return nullptr;
    // RTLD_NOW resolves every symbol at load, so a missing one fails here. RTLD_LOCAL keeps the
    // library's symbols out of lookups made for other libraries. Any failure is recorded as
    // NotFound. name.front() has a character to read because native refuses empty paths.
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) fail(FileError::NotFound);
    return library;
}

// A null library gives null without calling dlsym.
void* findSymbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

}  // namespace platform::files
