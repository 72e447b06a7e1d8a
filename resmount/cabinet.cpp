// Unpacking with libmspack, loaded only when there is something to unpack. The reader gets
// its own file system: it reads the archive through the handle that was verified (so a file
// swapped in afterwards is never unpacked) and writes only below the program folder.
#include <errno.h>
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resmount/folder_stream.h"
#include "resmount/mount_steps.h"
#include "resmount/unique_fd.h"

namespace resmount {

namespace {

// The name the reader is given for the archive; no member path can look like it.
constexpr const char* kArchiveName = "\x01" "archive";

// A member is written into a file of its own making, created exclusively (so no link, fifo
// or file planted under that name is ever opened) and only then renamed over its final name.
// Whatever stood at the final name, a hard link to a file elsewhere included, is replaced
// as a name and never written through.
int openMemberForWrite(int baseFd, const char* path) {
    return ::openat(baseFd, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// The temporary name beside a member: its last component with a leading dot, which no
// member name may have, and a suffix.
std::string temporaryNameFor(const std::string& target) {
    size_t slash = target.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, start) + "." + target.substr(start) + ".part";
}

// A temporary file left by an unpack that was cut short goes first; it is ours by its name.
// unlinkat removes a link or file itself and never what it points to.
bool clearTemporary(int baseFd, const std::string& temporary) {
    return ::unlinkat(baseFd, temporary.c_str(), 0) == 0 || errno == ENOENT;
}

struct SystemFile {
    int fd = -1;
    off_t position = 0;
    bool archive = false;
};

struct FolderSystem {
    mspack_system base;  // first, so the reader's pointer is ours
    int baseFd;
    int archiveFd;
};

mspack_file* openFile(mspack_system* self, const char* filename, int mode) {
    auto* system = reinterpret_cast<FolderSystem*>(self);
    auto* file = new SystemFile;
    if (std::strcmp(filename, kArchiveName) == 0 && mode == MSPACK_SYS_OPEN_READ) {
        file->fd = system->archiveFd;
        file->archive = true;
    } else if (mode == MSPACK_SYS_OPEN_WRITE) {
        file->fd = openMemberForWrite(system->baseFd, filename);
    }
    if (file->fd < 0) {
        delete file;
        return nullptr;
    }
    return reinterpret_cast<mspack_file*>(file);
}

void closeFile(mspack_file* handle) {
    auto* file = reinterpret_cast<SystemFile*>(handle);
    if (!file) return;
    if (!file->archive) ::close(file->fd);
    delete file;
}

int readFile(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<SystemFile*>(handle);
    if (!file || bytes < 0) return -1;
    for (;;) {
        ssize_t got = ::pread(file->fd, buffer, static_cast<size_t>(bytes), file->position);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        file->position += got;
        return static_cast<int>(got);
    }
}

int writeFile(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<SystemFile*>(handle);
    if (!file || bytes < 0 || file->archive) return -1;
    auto* data = static_cast<const unsigned char*>(buffer);
    size_t left = static_cast<size_t>(bytes);
    while (left > 0) {
        ssize_t written = ::pwrite(file->fd, data, left, file->position);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return -1;
        data += written;
        left -= static_cast<size_t>(written);
        file->position += written;
    }
    return bytes;
}

int seekFile(mspack_file* handle, off_t offset, int mode) {
    auto* file = reinterpret_cast<SystemFile*>(handle);
    if (!file) return -1;
    off_t origin = 0;
    if (mode == MSPACK_SYS_SEEK_CUR) {
        origin = file->position;
    } else if (mode == MSPACK_SYS_SEEK_END) {
        struct stat info;
        if (::fstat(file->fd, &info) != 0) return -1;
        origin = info.st_size;
    } else if (mode != MSPACK_SYS_SEEK_START) {
        return -1;
    }
    if (offset < 0 && origin + offset < 0) return -1;
    file->position = origin + offset;
    return 0;
}

off_t tellFile(mspack_file* handle) {
    auto* file = reinterpret_cast<SystemFile*>(handle);
    return file ? file->position : -1;
}

void message(mspack_file*, const char*, ...) {}  // the library never logs
void* allocate(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void release(void* pointer) { std::free(pointer); }
void copyBytes(void* source, void* destination, size_t bytes) { std::memmove(destination, source, bytes); }

using CreateDecompressor = mscab_decompressor*(mspack_system*);
using DestroyDecompressor = void(mscab_decompressor*);

// Creates every folder of `target` after the destination prefix.
bool createMemberFolders(int baseFd, const std::string& target, size_t prefixLength) {
    for (size_t slash = target.find('/', prefixLength); slash != std::string::npos;
         slash = target.find('/', slash + 1)) {
        if (!createFolderChecked(baseFd, target.substr(0, slash))) return false;
    }
    return true;
}

}  // namespace

long unpackArchive(int baseFd, int archiveFd, const std::string& destination) {
    LoadedLibrary cabinetLibrary("libmspack.so.0");
    CreateDecompressor* create;
    DestroyDecompressor* destroy;
    if (!cabinetLibrary.find("mspack_create_cab_decompressor", create) ||
        !cabinetLibrary.find("mspack_destroy_cab_decompressor", destroy)) {
        return -1;
    }

    FolderSystem system{};
    system.base.open = openFile;
    system.base.close = closeFile;
    system.base.read = readFile;
    system.base.write = writeFile;
    system.base.seek = seekFile;
    system.base.tell = tellFile;
    system.base.message = message;
    system.base.alloc = allocate;
    system.base.free = release;
    system.base.copy = copyBytes;
    system.base.null_ptr = nullptr;
    system.baseFd = baseFd;
    system.archiveFd = archiveFd;

    mscab_decompressor* reader = create(&system.base);
    if (!reader) return -1;
    mscabd_cabinet* cabinet = reader->open(reader, kArchiveName);
    long extracted = 0;
    bool error = cabinet == nullptr;
    // One volume only: a member that continues in another cabinet can never be complete.
    if (cabinet && (cabinet->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB))) error = true;

    // Folders stored plainly or with MSZIP are read with zlib; the reader's folder list must
    // match the header's for that.
    CabinetLayout layout;
    std::vector<mscabd_folder*> folders;
    for (mscabd_folder* folder = cabinet ? cabinet->folders : nullptr; folder; folder = folder->next) {
        folders.push_back(folder);
    }
    const bool layoutRead = !error && readCabinetLayout(archiveFd, layout) && layout.folders.size() == folders.size();
    FolderStream stream(archiveFd, layout);

    for (mscabd_file* member = cabinet ? cabinet->files : nullptr; member && !error; member = member->next) {
        std::u16string name;
        if (!toUtf16(member->filename ? member->filename : "", name) || !checkMemberName(name)) {
            error = true;
            break;
        }
        std::string target = destination + member->filename;
        for (char& c : target) {
            if (c == '\\') c = '/';
        }
        // The name is plain ASCII by now, so bytes are UTF-16 units.
        if (target.size() + 1 > kMaxRelativeUnits || !createMemberFolders(baseFd, target, destination.size()) ||
            !isPlainFileOrAbsent(baseFd, target)) {
            error = true;
            break;
        }
        const std::string temporary = temporaryNameFor(target);
        if (!clearTemporary(baseFd, temporary)) {
            error = true;
            break;
        }
        size_t folderIndex = 0;
        while (folderIndex < folders.size() && folders[folderIndex] != member->folder) ++folderIndex;
        bool written = false;
        if (layoutRead && folderIndex < folders.size() && streamable(layout.folders[folderIndex].compression)) {
            UniqueFd out(openMemberForWrite(baseFd, temporary.c_str()));
            written = out.valid() && stream.extract(folderIndex, member->offset, member->length, out.get());
            // Start writing it to disk now, so the flush before the marker has little left.
            if (written) ::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        } else {
            written = reader->extract(reader, member, temporary.c_str()) == MSPACK_ERR_OK;
        }
        if (!written || ::renameat(baseFd, temporary.c_str(), baseFd, target.c_str()) != 0) {
            clearTemporary(baseFd, temporary);
            error = true;
            break;
        }
        ++extracted;
    }

    if (cabinet) reader->close(reader, cabinet);
    destroy(reader);
    return error ? -1 : extracted;
}

}  // namespace resmount
