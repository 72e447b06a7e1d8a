// Files, folders and shared libraries named by UTF-16 paths. The game's layer speaks UTF-16;
// here it becomes the system's UTF-8. Paths use '/' as the separator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/encoding/encoding.h"

struct sigaction;

namespace platform::files {

// Why an operation failed, in the terms the game's layer reports.
enum class FileError { None, NotFound, PathNotFound, AlreadyExists, AccessDenied, BadName, Other };

// The error of the last failed operation of this thread.
FileError lastError();
// The system's words for it ("Permission denied"), for a message on stderr.
std::string lastErrorText();

// While one lives, a write past the process's file-size limit fails (the write reports it)
// instead of ending the process with SIGXFSZ. Process-wide: for the start, before any
// thread of the game runs.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    std::unique_ptr<struct sigaction> previous_;  // the disposition to put back
};

// Strict, as paths must be: see platform/encoding/encoding.h.
using encoding::toUtf8;
using encoding::toUtf16;
// The game's 8-bit text (code page 932) as UTF-16; false when it is not valid code page 932.
bool codePageToUtf16(std::string_view text, std::u16string& out);

enum class EntryKind { Missing, File, Folder, Link, Other };
// What is at `path`, without following a link at its end.
EntryKind entryKind(const std::u16string& path);
// Follows links; false when the path does not lead anywhere.
bool entryInfo(const std::u16string& path, EntryKind& kind, uint64_t& size, bool& writable);

// The entry of `folder` called `name` when compared without regard to ASCII case: the exact
// name when it exists, else the first other match in name order. False when none matches.
bool findEntryIgnoringCase(const std::u16string& folder, const std::u16string& name, std::u16string& actual);

// fopen on the path; modes as fopen's. Never follows a link into a fifo or device: only
// regular files are opened.
std::FILE* openFile(const std::u16string& path, const char* mode);
// Copies a regular file, replacing `to` whole unless failIfExists. As Folder::copyFrom in the
// folder of `to` (platform/files/folder.h).
bool copyFile(const std::u16string& from, const std::u16string& to, bool failIfExists);
// Replaces the file at `path` with `size` bytes so that a crash or power loss at any moment
// leaves either the old file or the new one whole, never writing through a link: as
// Folder::replace in the folder of `path`.
bool replaceFile(const std::u16string& path, const void* data, size_t size);
bool createFolder(const std::u16string& path);
// Makes the folder and every missing one above it, each open to its owner only (the mode the
// XDG base directories ask for). True when a folder is there afterwards, whether made or
// found (through links the user made, such as a data folder moved to another disk).
bool createFolders(const std::u16string& path);
bool setWorkingFolder(const std::u16string& path);
bool deleteFile(const std::u16string& path);

// The full path of the running program's own executable; empty when unknown.
std::u16string executablePath();

// The user's folder for an application's data, ending with '/': $XDG_DATA_HOME/<application>/
// when that variable holds an absolute path, else <home>/.local/share/<application>/ with the
// home folder from $HOME or the password database. Empty when there is no home. Nothing is
// made.
std::u16string userDataFolder(std::string_view application);
// The same for its settings: $XDG_CONFIG_HOME/<application>/, else <home>/.config/<application>/.
std::u16string userConfigFolder(std::string_view application);
// The same for what it can make again: $XDG_CACHE_HOME/<application>/, else
// <home>/.cache/<application>/.
std::u16string userCacheFolder(std::string_view application);

// A shared library loaded by its full path and kept for the life of the process.
void* loadLibrary(const std::u16string& path);
void* findSymbol(void* library, const char* name);

}  // namespace platform::files
