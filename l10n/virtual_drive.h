// The virtual drive "@:\": game paths on it resolve to the program's own folder, and for the
// picture and data folders (GRP, SYS, XXX, XXZ) to the unpacked resource folder.
#pragma once

#include <string>

struct LayerPaths {
    std::string moduleFolder;    // the program's folder, ending with '/'
    std::string resourceFolder;  // the unpacked resource folder, ending with '/'
};

// Written once at start, read-only afterwards.
extern LayerPaths layerPaths;

// The native path for a game path: "@:\SYS\a.bmp" -> resourceFolder + "SYS/a.bmp";
// other paths come back with '\' turned into '/'. Empty when it cannot be resolved.
std::string resolveVirtualPath(const char* path8);
