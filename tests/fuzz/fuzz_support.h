// What the fuzz targets share: a file of their own in a temporary folder that each input is
// written to, for the readers that take a path.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// A temporary folder for the run, removed when the program ends.
inline const std::string& workFolder() {
    // Never destroyed: the handler that removes the folder at exit still needs its name.
    static const std::string* folder = [] {
        char name[] = "/tmp/velmor_fuzz_XXXXXX";
        const char* made = ::mkdtemp(name);
        auto* path = new std::string(made ? made : "/tmp/velmor_fuzz");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(workFolder(), ec);
        });
        return path;
    }();
    return *folder;
}

// Writes the input to `name` in the work folder and returns its path.
inline std::string inputFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = workFolder() + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace fuzzsupport
