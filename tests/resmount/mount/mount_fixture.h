// A program folder in a temporary folder, the VELMOR-RES library loaded from the build, and
// archives put into the folder (made by gcab or byte by byte).
#pragma once

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "resmount/velmor_res.h"

using Digest = std::array<unsigned char, 32>;

Digest sha256Of(const std::string& bytes);
std::string readWhole(const std::filesystem::path& path);
void writeWhole(const std::filesystem::path& path, const std::string& bytes);
std::u16string widen(const std::string& ascii);
std::string narrow(const std::u16string& ascii);

// Packs `files` (relative path with '/' -> content) with gcab; `compress` uses MSZIP.
std::string gcabArchive(const std::map<std::string, std::string>& files, bool compress = true);

VelmorMountResourcesFunction* loadMount();
VelmorMountResourcesFromFunction* loadMountFrom();

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    const std::filesystem::path& path() const { return path_; }
    std::u16string base() const { return widen(path_.string() + "/"); }

    // Puts the archive in place and returns its digest.
    Digest putArchive(const std::string& bytes);
    // Calls the export; the returned path is in `out` on success.
    int mount(const Digest& digest, std::u16string* out = nullptr, int capacity = 768) const;
    std::filesystem::path resourceFolder(const Digest& digest) const;
    // Every entry below the folder with its size (folders as -1), to tell that nothing changed.
    std::map<std::string, long long> listing() const;

private:
    std::filesystem::path path_;
};
