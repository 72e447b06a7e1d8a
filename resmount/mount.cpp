// VELMOR-RES: verifies the resource archive beside the program against the digest the game
// was built with, unpacks it once into a folder named after that digest, and returns the
// folder's full path. It shows nothing and logs nothing; the caller decides what the
// player sees. Everything is written below the given base folder, never relative to
// whatever the working folder happens to be; the archive is read from the base folder or
// from a folder of its own (an installed game's read-only data).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "resmount/mount_steps.h"
#include "resmount/unique_fd.h"
#include "resmount/velmor_res.h"

namespace resmount {
namespace {

constexpr const char* kArchive = "VELMOR-RES.CAB";
constexpr const char* kSaveFolder = "VELMOR-ZH";
constexpr const char* kLockFile = "VELMOR-ZH/Resources.lock";
constexpr const char* kMarker = ".complete";

std::string resourceFolderFor(const unsigned char* digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string folder = "VELMOR-ZH/Resources-";
    for (int i = 0; i < 16; ++i) {
        folder += kHex[digest[i] >> 4];
        folder += kHex[digest[i] & 0x0F];
    }
    return folder + "/";
}

// Waits as long as another program holds the lock. The lock belongs to this open file, so
// two mounts inside one process are kept apart as well as two processes.
bool lockFirstByte(int fd) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLKW, &range) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool markerExists(int baseFd, const std::string& marker) {
    struct stat info;
    return ::fstatat(baseFd, marker.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool createMarker(int baseFd, const std::string& marker) {
    UniqueFd file(::openat(baseFd, marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    return file.valid();
}

// A folder given as a terminated path ending with '/', opened.
UniqueFd openFolder(const std::u16string& folder) {
    std::string folder8;
    if (folder.empty() || folder.back() != u'/' || !toUtf8(folder, folder8)) return UniqueFd(-1);
    return UniqueFd(::open(folder8.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int mount(const char16_t* archiveFolder, const char16_t* baseFolder, const unsigned char* digest, char16_t* outPath,
          int outCapacity) {
    if (!archiveFolder || !baseFolder || !digest || !outPath || outCapacity <= 0) return 0;
    outPath[0] = u'\0';

    std::u16string base(baseFolder);
    if (base.empty() || base.back() != u'/') return 0;
    const std::string folder = resourceFolderFor(digest);
    const std::string marker = folder + kMarker;
    std::u16string full = base + std::u16string(folder.begin(), folder.end());
    if (full.size() + 1 > static_cast<size_t>(outCapacity)) return 0;
    if (marker.size() + 1 > kMaxRelativeUnits) return 0;

    UniqueFd baseFd = openFolder(base);
    if (!baseFd.valid()) return 0;
    UniqueFd archiveFd = openFolder(archiveFolder);
    if (!archiveFd.valid()) return 0;

    UniqueFd archive(::openat(archiveFd.get(), kArchive, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!archive.valid()) return 0;
    const unsigned fileCount = verifyArchive(archive.get(), digest);
    if (fileCount == 0) return 0;

    if (!createFolderChecked(baseFd.get(), kSaveFolder) || !isPlainFileOrAbsent(baseFd.get(), kLockFile)) return 0;
    UniqueFd lock(::openat(baseFd.get(), kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!lock.valid() || !lockFirstByte(lock.get())) return 0;

    if (!createFolderChecked(baseFd.get(), folder.substr(0, folder.size() - 1)) ||
        !isPlainFileOrAbsent(baseFd.get(), marker)) {
        return 0;
    }
    if (!markerExists(baseFd.get(), marker)) {
        long extracted = unpackArchive(baseFd.get(), archive.get(), folder);
        if (extracted < 0 || static_cast<unsigned long>(extracted) != fileCount) return 0;
        // The members must be on disk before the marker says so; a marker that outlives
        // its members after a power cut would never be unpacked again.
        if (::syncfs(baseFd.get()) != 0) return 0;
        if (!createMarker(baseFd.get(), marker)) return 0;
    }

    std::memcpy(outPath, full.c_str(), (full.size() + 1) * sizeof(char16_t));
    return static_cast<int>(full.size());
}

}  // namespace
}  // namespace resmount

extern "C" int VelmorMountResourcesW(const char16_t* baseFolder, const unsigned char* digest, char16_t* outPath,
                                     int outCapacity) {
    return resmount::mount(baseFolder, baseFolder, digest, outPath, outCapacity);
}

extern "C" int VelmorMountResourcesFromW(const char16_t* archiveFolder, const char16_t* baseFolder,
                                         const unsigned char* digest, char16_t* outPath, int outCapacity) {
    return resmount::mount(archiveFolder, baseFolder, digest, outPath, outCapacity);
}
