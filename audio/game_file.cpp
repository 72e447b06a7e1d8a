/*
 * Turns a game path into an existing native file. resolveVirtualPath gives the native path, and an
 * exact regular file is returned as is; otherwise matchCase rebuilds the path part by part with
 * case-insensitive matches. openGameFile opens the result for binary reading.
 */
#include "audio/game_file.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "l10n/virtual_drive.h"

namespace fs = std::filesystem;

namespace {

// Compares byte by byte with std::tolower; different lengths never match.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Walks the path component by component, taking a case-insensitive match where the exact
// name is missing.
std::string matchCase(const std::string& native) {
    std::error_code ec;
    fs::path given(native);
    fs::path built = given.root_path();
    for (const auto& part : given.relative_path()) {
        const std::string name = part.string();
        // Empty and "." parts add nothing, and ".." is kept without checking.
        if (name.empty() || name == ".") continue;
        fs::path exact = built / part;
        if (name == ".." || fs::exists(exact, ec)) {
            built = exact;
            continue;
        }
        // When nothing is built yet, a relative path is searched from the current directory.
        const fs::path folder = built.empty() ? fs::path(".") : built;
        bool found = false;
        // A directory error ends the scan as not found. The first case-insensitive match wins, so
        // "bgm020.wav" finds "BGM020.WAV".
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (sameIgnoringCase(it->path().filename().string(), name)) {
                built /= it->path().filename();
                found = true;
                break;
            }
        }
        // One unmatched part empties the whole result.
        if (!found) return {};
    }
    return built.string();
}

}  // namespace

std::string findGameFile(const char* path) {
    if (!path || !*path) return {};
    const std::string native = resolveVirtualPath(path);
    if (native.empty()) return {};
    std::error_code ec;
    if (fs::is_regular_file(native, ec)) return native;
    std::string matched = matchCase(native);
    // The matched path may be a directory, so it is checked again.
    if (!matched.empty() && fs::is_regular_file(matched, ec)) return matched;
    return {};
}

std::FILE* openGameFile(const char* path) {
    const std::string native = findGameFile(path);
    if (native.empty()) return nullptr;
    return std::fopen(native.c_str(), "rb");
}
