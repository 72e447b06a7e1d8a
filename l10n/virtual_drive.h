// The virtual drive "@:\": game paths on it resolve to the program's data folder, for the
// save folder (VELMOR-ZH) to the folder it was put in, and for the picture and data folders
// (GRP, SYS, XXX, XXZ) to the unpacked resource folder. Names are matched without regard to
// case, and a path never leads outside those folders.
#pragma once

#include <cstddef>
#include <string>

struct LayerPaths {
    std::string moduleFolder;    // the program's data: marker, archive, PCM, SE, BGM; ending with '/'
    std::string userFolder;      // the folder that holds VELMOR-ZH, ending with '/'
    std::string resourceFolder;  // the unpacked resource folder, ending with '/'
    // The music plays from the copies the first start puts in the save folder (a copy the
    // player writes, as the game always did); else from the data's BGM folder, where it lies.
    bool musicInSaveFolder = true;
};

// Written once at start, read-only afterwards.
extern LayerPaths layerPaths;

// Row 25 of the drive-root table: the drive the media and save roots are set to.
inline constexpr int kVirtualDriveIndex = 25;
// Wide path buffers, terminator included.
inline constexpr size_t kWidePathUnits = 768;

// "@:\" followed by anything.
bool isVirtualPath(const char* path8);

// The wide path for a game path, written into `out` (kWidePathUnits units): for a virtual
// path the prefix the prefix rule picks followed by the rest of the path, converted from the
// game's code page, with '\' as '/'; any other path converted whole. Returns out, or nullptr
// when the path cannot be converted, does not fit, or steps outside with "..".
// Nothing on disk is looked at.
char16_t* resolveVirtualPath(const char* path8, char16_t* out);

// The path on disk for a game path: like the above, with every name after the prefix
// matched against the folder's entries without regard to case (a name not there is kept as
// written, for files about to be made). False when it cannot be resolved.
bool resolveOnDisk(const char* path8, std::u16string& out);

// The path on disk of a file the game reads: resolveOnDisk for a virtual path; any other
// path with its names matched the same way, since the game's names and the files on disk
// do not always agree on case. False when it cannot be resolved.
bool resolveGameFile(const char* path8, std::u16string& out);

// The native (UTF-8) path of resolveOnDisk for code that opens files itself; empty when it
// cannot be resolved. Ordinary paths come back unchanged.
std::string resolveVirtualPath(const char* path8);
