#include "l10n/virtual_drive.h"

#include <cctype>
#include <cstring>

LayerPaths layerPaths;

namespace {
bool isResourceFolder(const char* rest) {
    static const char* const kFolders[] = {"GRP", "SYS", "XXX", "XXZ"};
    for (const char* folder : kFolders) {
        bool same = true;
        for (int i = 0; i < 3; ++i) {
            if (rest[i] == '\0' || std::toupper(static_cast<unsigned char>(rest[i])) != folder[i]) {
                same = false;
                break;
            }
        }
        if (same && (rest[3] == '\\' || rest[3] == '\0')) return true;
    }
    return false;
}
}  // namespace

std::string resolveVirtualPath(const char* path8) {
    if (!path8) return {};
    std::string out;
    const char* rest = path8;
    if (std::strncmp(path8, "@:\\", 3) == 0) {
        rest = path8 + 3;
        out = isResourceFolder(rest) ? layerPaths.resourceFolder : layerPaths.moduleFolder;
    }
    for (const char* p = rest; *p; ++p) out += (*p == '\\') ? '/' : *p;
    return out;
}
