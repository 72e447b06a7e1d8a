// The game's file operations on the virtual drive. Each takes a game path: a virtual one
// ("@:\...") is resolved (names matched without regard to case, never outside the program
// or resource folder) and carried out on the wide path; any other path goes to the system
// byte for byte. When a virtual path cannot be resolved the operation fails with
// kErrorFilenameTooLong, which the game treats like a missing file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Error codes of lastVirtualFileError(), as the game knows them.
inline constexpr int kErrorSuccess = 0;
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorFileExists = 80;
inline constexpr int kErrorFilenameTooLong = 206;
inline constexpr int kErrorAlreadyExists = 183;

// Attribute bits of virtualFileAttributes().
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeFolder = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// Why the last operation of this thread failed.
int lastVirtualFileError();

// Opens or creates a file (modes as fopen's: "rb", "wb", "r+b", ...). Only regular files
// are opened. nullptr on failure.
std::FILE* openVirtualFile(const char* path, const char* mode);
// Opens a file the game reads (pictures, sounds, music) for reading: as openVirtualFile(path,
// "rb"), with the names of any other path matched without regard to case as well.
std::FILE* openGameFile(const char* path);
// The native path of the regular file openGameFile would open, for readers that open files
// by name themselves; empty when there is none.
std::string findGameFile(const char* path);
// Opens a wave or other RIFF file for reading, as openGameFile does.
std::FILE* openRiffFile(const char* path);
// Copies a file; both paths are resolved when either is virtual. 1 or 0.
int copyVirtualFile(const char* from, const char* to, int failIfExists);
// Replaces a file whole with `size` bytes: a crash or power loss during the write leaves
// the old file or the new one, never a part. 1 or 0.
int replaceVirtualFile(const char* path, const void* data, size_t size);
// Creates a folder; fails when something is there already. 1 or 0.
int createVirtualFolder(const char* path);
int setVirtualWorkingFolder(const char* path);
int deleteVirtualFile(const char* path);
// kAttribute... bits, or kInvalidAttributes when the attributes cannot be read.
uint32_t virtualFileAttributes(const char* path);

// "@:\CDDRIVE.CHK" opens and is exactly 2 bytes long: 25 (the virtual drive), else -1.
int checkMediaMarker();
// Sets `saveDriveIndex` to 25; 1 when "@:\VELMOR-ZH\DIRCHECK.DAT" is there and is not a folder.
// Holds the save folder from then on when it is there.
int checkSaveFolder(int& saveDriveIndex);
// Sets `saveDriveIndex` to 25; makes "@:\VELMOR-ZH" when it is missing. 1 when it is a folder
// afterwards (and then holds it), 0 when something else has the name or it cannot be made.
int createSaveFolder(int& saveDriveIndex);

// The save folder: slots, the extras file, the marker and the music copies. It is held open
// from the check at start, so every file lands in the folder that was checked, whatever its
// path leads to later; its files are named by their names alone (matched without regard to
// case). It must be a real folder, never a link to one.
inline constexpr const char* kSaveFolderName = "VELMOR-ZH";
// The folder that holds the save folder: the program's data folder or the user's
// (program_folders.h).
std::u16string saveFolderBase();
// Holds the save folder inside `base`, made first when missing with `create`. 1 or 0.
int holdSaveFolder(const std::u16string& base, bool create);
// Lets the held folder go.
void releaseSaveFolder();
// The operations below work on the held folder, holding the one in saveFolderBase() first
// when none is held for it (or the one held has been deleted). 1 or 0, with the error of
// lastVirtualFileError().
// Reads the file's first bytes, at most `capacity`; `got` says how many.
int readSaveFolderFile(const char* name, void* buffer, size_t capacity, size_t& got);
// Replaces the file whole (a crash leaves the old file or the new one, never a part);
// never writes through a file or link at the name, and refuses what is not a regular file.
int replaceSaveFolderFile(const char* name, const void* data, size_t size);
// Makes the file whole only when nothing has its name yet: kErrorFileExists otherwise.
int createSaveFolderFile(const char* name, const void* data, size_t size);
// Copies the file at the game path `from` to `name`, replacing it whole.
int copyToSaveFolder(const char* from, const char* name);
// kAttribute... bits of the file, or kInvalidAttributes.
uint32_t saveFolderFileAttributes(const char* name);
// Removes what writes of these names left behind when the program ended before they were
// done (killed, out of power). Returns how many were removed.
int removeStaleSaveFolderFiles(const char* const* names, size_t count);
// For a virtual path: 1 when its attributes can be read. Any other path: 1 when it opens
// for reading.
int fileExists(const char* path);
// The 3D engine's texture search path for a path the game would set: "." (the working
// folder, which the caller has set to the same folder) for a virtual path, else unchanged.
std::string textureSearchPath(const char* path);
