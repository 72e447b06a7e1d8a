/*
 * Gives each test its own scratch folder, which is removed with everything in it when the
 * TempFolder is destroyed, plus whole-file read, write and existence helpers. These helpers report
 * failure through their results (an empty string or false) and do not throw. useProgramFolder
 * resets the process state and then points the game's folders at a given folder.
 */
#include "platform/process_state.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"

TempFolder::TempFolder() {
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The name joins the process id, this object's address modulo 100000 and the attempt
        // number. Separate test processes and several folders in one process therefore get
        // different names. If a name already exists, create_directory returns false and the next
        // attempt is tried.
        auto candidate = base / ("velmor-test-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(reinterpret_cast<uintptr_t>(this) % 100000) +
                                 "-" + std::to_string(attempt));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string() + "/";
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code error;
    // After 1000 failed attempts path_ stays empty, so nothing is removed here; the error_code
    // keeps removal failures from throwing.
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only if the file opened and every byte was written.
    return static_cast<bool>(out);
}

bool fileExistsAt(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void useProgramFolder(const std::string& folder) {
    platform::resetProcessState();
    layerPaths.moduleFolder = folder;
    layerPaths.userFolder = folder;
    layerPaths.resourceFolder = folder;
}
