#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "resmount/mount_steps.h"

namespace resmount {

bool createFolderChecked(int baseFd, const std::string& path) {
    if (::mkdirat(baseFd, path.c_str(), 0755) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat info;
    // lstat: a link to a folder is refused, wherever it points.
    if (::fstatat(baseFd, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(info.st_mode);
}

bool isPlainFileOrAbsent(int baseFd, const std::string& path) {
    struct stat info;
    if (::fstatat(baseFd, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    // Only a regular file may be opened or written over: a fifo would block the writer.
    return S_ISREG(info.st_mode);
}

}  // namespace resmount
