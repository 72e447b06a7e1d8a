/*
 * Maps game paths and save-folder file names to wide paths on disk and works on the files there,
 * recording a per-thread error code that lastVirtualFileError returns. Whole-game paths go through
 * widePath (resolveOnDisk) or resolveGameFile. The save folder is instead held open as a Folder in
 * g_saveFolder, and each save-folder call reaches it through saveFolder, which reopens it when
 * needed. Most integer calls return 1 on success and 0 on failure, setting the error code either
 * way.
 */
#include "l10n/file_ops.h"

#include <vector>

#include "l10n/virtual_drive.h"
#include "platform/files/files.h"
#include "platform/files/folder.h"
#include "platform/process_state.h"

namespace {

// Kept per thread, so an error set on one thread is not read on another. Calls that succeed reset
// it to kErrorSuccess.
thread_local int g_lastError = kErrorSuccess;

// Returns 0, so an int function can end with "return fail(code)".
int fail(int code) {
    g_lastError = code;
    return 0;
}

// Translates the platform's last file error into the game's codes. Other becomes access denied,
// and None sets success while still returning 0.
int failFromPlatform() {
    using platform::files::FileError;
    switch (platform::files::lastError()) {
        case FileError::None: return fail(kErrorSuccess);
        case FileError::NotFound: return fail(kErrorFileNotFound);
        case FileError::PathNotFound: return fail(kErrorPathNotFound);
        case FileError::AlreadyExists: return fail(kErrorAlreadyExists);
        case FileError::AccessDenied: return fail(kErrorAccessDenied);
        case FileError::BadName: return fail(kErrorFilenameTooLong);
        case FileError::Other: return fail(kErrorAccessDenied);
    }
    return fail(kErrorAccessDenied);
}

// A game path as the wide path to work on; false (with the error set) when it cannot be.
bool widePath(const char* path, std::u16string& out) {
    // A null path and a path that cannot be resolved both report a too-long name.
    if (!path) return fail(kErrorFilenameTooLong) != 0;
    if (resolveOnDisk(path, out)) return true;
    return fail(kErrorFilenameTooLong) != 0;
}

int succeed() {
    g_lastError = kErrorSuccess;
    return 1;
}

// Sets success or the translated error to match the result of the open.
std::FILE* openResolved(const std::u16string& wide, const char* mode) {
    std::FILE* file = platform::files::openFile(wide, mode);
    if (!file) {
        failFromPlatform();
    } else {
        succeed();
    }
    return file;
}

// The save folder held open, and the folder it was found in.
struct HeldSaveFolder {
    platform::files::Folder folder;
    std::u16string base;
};
// A process record resets it to an empty holder.
HeldSaveFolder g_saveFolder;
const platform::ProcessRecord saveFolderRecord([] { g_saveFolder = HeldSaveFolder{}; });

platform::files::Folder* saveFolder() {
    std::u16string base = saveFolderBase();
    // Reopens the folder, without creating it, when it is not open, when the user folder path has
    // changed since it was held, or when it has been removed.
    if (!g_saveFolder.folder.isOpen() || g_saveFolder.base != base || g_saveFolder.folder.removed()) {
        if (!holdSaveFolder(base, false)) return nullptr;
    }
    return &g_saveFolder.folder;
}

// The held save folder and the entry to use for a file name of it: the game's code page
// converted, one name alone, and an existing entry of another case taken as it is. nullptr
// (with the error set) when there is no folder or the name cannot be one.
platform::files::Folder* saveFolderEntry(const char* name, std::u16string& entry) {
    platform::files::Folder* folder = saveFolder();
    if (!folder) {
        failFromPlatform();
        return nullptr;
    }
    std::u16string wide;
    // Refuses a name that is null, cannot be converted from the game's code page, is empty, is "."
    // or "..", or contains either slash. A name therefore always stays one entry of the held
    // folder.
    if (!name || !platform::files::codePageToUtf16(name, wide) || wide.empty() || wide == u"." || wide == u".." ||
        wide.find_first_of(u"/\\") != std::u16string::npos) {
        fail(kErrorFilenameTooLong);
        return nullptr;
    }
    entry = folder->match(wide);
    return folder;
}

}  // namespace

int lastVirtualFileError() { return g_lastError; }

std::FILE* openVirtualFile(const char* path, const char* mode) {
    std::u16string wide;
    if (!widePath(path, wide)) return nullptr;
    return openResolved(wide, mode);
}

std::FILE* openGameFile(const char* path) {
    std::u16string wide;
    // Opens read-only in binary mode; a null or unresolved path reports a too-long name.
    if (!path || !resolveGameFile(path, wide)) {
        fail(kErrorFilenameTooLong);
        return nullptr;
    }
    return openResolved(wide, "rb");
}

// Returns the UTF-8 path of a file entryInfo reports as a regular file. It returns an empty string
// for a null, unresolved or missing path, any other kind, or a failed conversion, and sets no
// error code.
std::string findGameFile(const char* path) {
    std::u16string wide;
    std::string native;
    if (!path || !resolveGameFile(path, wide)) return {};
    using platform::files::EntryKind;
    EntryKind kind = EntryKind::Missing;
    uint64_t size = 0;
    bool writable = false;
    if (!platform::files::entryInfo(wide, kind, size, writable) || kind != EntryKind::File) return {};
    if (!platform::files::toUtf8(wide, native)) return {};
    return native;
}

std::FILE* openRiffFile(const char* path) { return openGameFile(path); }

int copyVirtualFile(const char* from, const char* to, int failIfExists) {
    std::u16string source, target;
    if (!widePath(from, source) || !widePath(to, target)) return 0;
    // When failIfExists is set and the target exists, the result is kErrorFileExists rather than
    // the general kErrorAlreadyExists.
    if (!platform::files::copyFile(source, target, failIfExists != 0)) {
        return platform::files::lastError() == platform::files::FileError::AlreadyExists ? fail(kErrorFileExists)
                                                                                         : failFromPlatform();
    }
    return succeed();
}

int replaceVirtualFile(const char* path, const void* data, size_t size) {
    std::u16string wide;
    if (!widePath(path, wide)) return 0;
    return platform::files::replaceFile(wide, data, size) ? succeed() : failFromPlatform();
}

int createVirtualFolder(const char* path) {
    std::u16string wide;
    if (!widePath(path, wide)) return 0;
    return platform::files::createFolder(wide) ? succeed() : failFromPlatform();
}

int setVirtualWorkingFolder(const char* path) {
    std::u16string wide;
    if (!widePath(path, wide)) return 0;
    return platform::files::setWorkingFolder(wide) ? succeed() : failFromPlatform();
}

int deleteVirtualFile(const char* path) {
    std::u16string wide;
    if (!widePath(path, wide)) return 0;
    return platform::files::deleteFile(wide) ? succeed() : failFromPlatform();
}

// Builds the attribute bits from the entry kind. A link gets the reparse bit, and the followed
// target, when entryInfo succeeds, adds the folder and read-only bits. With no bit set the result
// is kAttributeNormal, so a writable plain file gives kAttributeNormal and a read-only one gives
// kAttributeReadOnly alone.
uint32_t virtualFileAttributes(const char* path) {
    std::u16string wide;
    if (!widePath(path, wide)) return kInvalidAttributes;
    using platform::files::EntryKind;
    EntryKind kind = platform::files::entryKind(wide);
    if (kind == EntryKind::Missing) {
        failFromPlatform();
        return kInvalidAttributes;
    }
    uint32_t attributes = kind == EntryKind::Link ? kAttributeReparsePoint : 0;
    EntryKind target = kind;
    uint64_t size = 0;
    // Starting true means a failed entryInfo leaves out the read-only bit.
    bool writable = true;
    if (platform::files::entryInfo(wide, target, size, writable)) {
        if (target == EntryKind::Folder) attributes |= kAttributeFolder;
        if (!writable) attributes |= kAttributeReadOnly;
    }
    if (attributes == 0) attributes = kAttributeNormal;
    succeed();
    return attributes;
}

int checkMediaMarker() {
    // The media check depends on the marker existing and holding exactly two bytes. It returns the
    // virtual drive index on success and -1 otherwise.
    std::FILE* marker = openVirtualFile("@:\\CDDRIVE.CHK", "rb");
    if (!marker) return -1;
    // Exactly two bytes: read up to three to tell.
    char bytes[3];
    size_t got = std::fread(bytes, 1, sizeof(bytes), marker);
    bool failed = std::ferror(marker) != 0;
    std::fclose(marker);
    return (!failed && got == 2) ? kVirtualDriveIndex : -1;
}

// Succeeds only when the save folder can be held and holds a DIRCHECK.DAT that exists and is not a
// folder. The index is set to the virtual drive whatever the result.
int checkSaveFolder(int& saveDriveIndex) {
    saveDriveIndex = kVirtualDriveIndex;
    // Holding without create means a missing save folder gives 0 here rather than being made.
    if (!holdSaveFolder(saveFolderBase(), false)) return 0;
    uint32_t attributes = saveFolderFileAttributes("DIRCHECK.DAT");
    return (attributes != kInvalidAttributes && !(attributes & kAttributeFolder)) ? 1 : 0;
}

int createSaveFolder(int& saveDriveIndex) {
    saveDriveIndex = kVirtualDriveIndex;
    // A link is not a folder of ours, wherever it points: holding refuses it.
    return holdSaveFolder(saveFolderBase(), true);
}

std::u16string saveFolderBase() {
    std::u16string base;
    // A failed conversion leaves an empty base, which holdSaveFolder refuses.
    if (!platform::files::toUtf16(layerPaths.userFolder, base)) base.clear();
    return base;
}

// Releases whatever was held first, so after a failure nothing stays held and the next saveFolder
// call tries again. It opens base, then the entry matching kSaveFolderName inside it, creating
// that entry when create is true.
int holdSaveFolder(const std::u16string& base, bool create) {
    releaseSaveFolder();
    std::u16string name;
    if (base.empty() || !platform::files::toUtf16(kSaveFolderName, name)) return fail(kErrorFilenameTooLong);
    platform::files::Folder holder = platform::files::Folder::open(base);
    if (!holder.isOpen()) return failFromPlatform();
    platform::files::Folder folder = holder.openFolder(holder.match(name), create);
    if (!folder.isOpen()) return failFromPlatform();
    // Set only after both opens succeed, so g_saveFolder never holds a half-opened folder.
    g_saveFolder.folder = std::move(folder);
    g_saveFolder.base = base;
    return succeed();
}

void releaseSaveFolder() { g_saveFolder = HeldSaveFolder{}; }

int readSaveFolderFile(const char* name, void* buffer, size_t capacity, size_t& got) {
    // Zeroed first, so got reads 0 after any failure that happens before the read.
    got = 0;
    std::u16string entry;
    platform::files::Folder* folder = saveFolderEntry(name, entry);
    if (!folder) return 0;
    return folder->read(entry, buffer, capacity, got) ? succeed() : failFromPlatform();
}

int replaceSaveFolderFile(const char* name, const void* data, size_t size) {
    std::u16string entry;
    platform::files::Folder* folder = saveFolderEntry(name, entry);
    if (!folder) return 0;
    return folder->replace(entry, data, size) ? succeed() : failFromPlatform();
}

int createSaveFolderFile(const char* name, const void* data, size_t size) {
    std::u16string entry;
    platform::files::Folder* folder = saveFolderEntry(name, entry);
    if (!folder) return 0;
    if (folder->create(entry, data, size)) return succeed();
    // Create refuses an existing entry; that case gives kErrorFileExists.
    return platform::files::lastError() == platform::files::FileError::AlreadyExists ? fail(kErrorFileExists)
                                                                                   : failFromPlatform();
}

int copyToSaveFolder(const char* from, const char* name) {
    std::u16string source, entry;
    if (!widePath(from, source)) return 0;
    platform::files::Folder* folder = saveFolderEntry(name, entry);
    if (!folder) return 0;
    return folder->copyFrom(source, entry, false) ? succeed() : failFromPlatform();
}

uint32_t saveFolderFileAttributes(const char* name) {
    std::u16string entry;
    platform::files::Folder* folder = saveFolderEntry(name, entry);
    if (!folder) return kInvalidAttributes;
    using platform::files::EntryKind;
    EntryKind kind = folder->kind(entry);
    if (kind == EntryKind::Missing) {
        failFromPlatform();
        return kInvalidAttributes;
    }
    uint32_t attributes = kind == EntryKind::Link ? kAttributeReparsePoint : 0;
    // Following the entry lets a link to a folder carry the folder bit as well as the reparse bit.
    if (folder->kindFollowed(entry) == EntryKind::Folder) attributes |= kAttributeFolder;
    if (attributes == 0) attributes = kAttributeNormal;
    succeed();
    return attributes;
}

// Null names and names that do not convert are dropped, not treated as failures, and no error code
// is set. Returns 0 when no folder is held or the list is null.
int removeStaleSaveFolderFiles(const char* const* names, size_t count) {
    platform::files::Folder* folder = saveFolder();
    if (!folder || !names) return 0;
    std::vector<std::u16string> wide;
    for (size_t i = 0; i < count; ++i) {
        std::u16string name;
        if (names[i] && platform::files::codePageToUtf16(names[i], name)) wide.push_back(std::move(name));
    }
    return folder->removeStaleTemporaries(wide);
}

int fileExists(const char* path) {
    // Virtual paths go through the attribute check, so a folder counts as existing. Other paths
    // must open for reading.
    if (isVirtualPath(path)) return virtualFileAttributes(path) != kInvalidAttributes ? 1 : 0;
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

std::string textureSearchPath(const char* path) {
    // A virtual path searches the working folder ".".
    if (isVirtualPath(path)) return ".";
    return path ? path : "";
}
