#include "l10n/virtual_drive.h"

#include <cstring>

#include "platform/files/files.h"
#include "platform/process_state.h"

LayerPaths layerPaths;

namespace {
const platform::ProcessRecord layerPathsRecord([] { layerPaths = LayerPaths{}; });
}  // namespace

namespace {

bool sameLetter(char a, char upper) { return a == upper || (a >= 'a' && a <= 'z' && a - 'a' + 'A' == upper); }

// The three characters after "@:\" name a resource folder when they are GRP, SYS, XXX or
// XXZ in any case and the path ends or goes on with a backslash right after them.
bool isResourceFolder(const char* rest) {
    static const char* const kFolders[] = {"GRP", "SYS", "XXX", "XXZ"};
    for (const char* folder : kFolders) {
        bool same = true;
        for (int i = 0; i < 3 && same; ++i) same = rest[i] != '\0' && sameLetter(rest[i], folder[i]);
        if (same && (rest[3] == '\\' || rest[3] == '\0')) return true;
    }
    return false;
}

// The save folder's name in any case, alone or followed by a backslash.
bool isSaveFolder(const char* rest) {
    static const char kName[] = "VELMOR-ZH";
    for (size_t i = 0; i + 1 < sizeof(kName); ++i)
        if (rest[i] == '\0' || !sameLetter(rest[i], kName[i])) return false;
    return rest[sizeof(kName) - 1] == '\\' || rest[sizeof(kName) - 1] == '\0';
}

const std::string& prefixFolder(const char* rest) {
    if (isResourceFolder(rest)) return layerPaths.resourceFolder;
    if (isSaveFolder(rest)) return layerPaths.userFolder;
    return layerPaths.moduleFolder;
}

// The prefix and the converted rest of a virtual path, the rest split into names.
struct SplitPath {
    std::u16string prefix;
    std::u16string rest;
};

bool splitVirtual(const char* path8, SplitPath& split) {
    const char* rest = path8 + 3;
    const std::string& folder = prefixFolder(rest);
    if (folder.empty() || !platform::files::toUtf16(folder, split.prefix)) return false;
    if (!platform::files::codePageToUtf16(rest, split.rest)) return false;
    for (char16_t& c : split.rest) {
        if (c == u'\\') c = u'/';
    }
    // Names are taken one by one; none may climb out of the folder.
    size_t start = 0;
    while (start <= split.rest.size()) {
        size_t end = split.rest.find(u'/', start);
        if (end == std::u16string::npos) end = split.rest.size();
        if (split.rest.compare(start, end - start, u"..") == 0) return false;
        start = end + 1;
    }
    return split.prefix.size() + split.rest.size() + 1 <= kWidePathUnits;
}

// An ordinary path names what the system would name with the same bytes: the system's
// 8-bit paths are UTF-8, so the bytes come back unchanged when the wide path is narrowed.
bool ordinaryPath(const char* path8, std::u16string& out) {
    return platform::files::toUtf16(path8, out) && out.size() + 1 <= kWidePathUnits;
}

// Appends the names of `rest` ('/' between them) to `out`, each matched against its folder's
// entries without regard to case, up to the first name that is not there; the names after it
// are kept as written. An empty `out` stands for the working folder.
void appendMatchedNames(std::u16string& out, const std::u16string& rest) {
    bool lookUp = true;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find(u'/', start);
        if (end == std::u16string::npos) end = rest.size();
        std::u16string name = rest.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == u".") continue;  // "a\\b" and "a\.\b" name "a\b"
        std::u16string actual = name;
        if (lookUp) {
            std::u16string folder = out.empty() ? u"." : out;
            if (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
            lookUp = platform::files::findEntryIgnoringCase(folder, name, actual);
            if (!lookUp) actual = name;
        }
        if (!out.empty() && out.back() != u'/') out += u'/';
        out += actual;
    }
    if (!rest.empty() && rest.back() == u'/' && !out.empty() && out.back() != u'/') out += u'/';
}

}  // namespace

bool isVirtualPath(const char* path8) { return path8 && std::strncmp(path8, "@:\\", 3) == 0; }

char16_t* resolveVirtualPath(const char* path8, char16_t* out) {
    if (!path8 || !out) return nullptr;
    std::u16string wide;
    if (isVirtualPath(path8)) {
        SplitPath split;
        if (!splitVirtual(path8, split)) return nullptr;
        wide = split.prefix + split.rest;
    } else if (!ordinaryPath(path8, wide)) {
        return nullptr;
    }
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return out;
}

bool resolveOnDisk(const char* path8, std::u16string& out) {
    if (!path8) return false;
    if (!isVirtualPath(path8)) return ordinaryPath(path8, out);
    SplitPath split;
    if (!splitVirtual(path8, split)) return false;
    out = split.prefix;
    appendMatchedNames(out, split.rest);
    return true;
}

bool resolveGameFile(const char* path8, std::u16string& out) {
    if (!path8) return false;
    if (isVirtualPath(path8)) return resolveOnDisk(path8, out);
    std::u16string given;
    if (!ordinaryPath(path8, given)) return false;
    const bool absolute = !given.empty() && given.front() == u'/';
    out.assign(absolute ? 1 : 0, u'/');
    appendMatchedNames(out, given);
    return !out.empty() && out.size() + 1 <= kWidePathUnits;
}

std::string resolveVirtualPath(const char* path8) {
    if (!path8) return {};
    // An ordinary path is the system's business, byte for byte.
    if (!isVirtualPath(path8)) return path8;
    std::u16string wide;
    std::string native;
    if (!resolveOnDisk(path8, wide) || !platform::files::toUtf8(wide, native)) return {};
    return native;
}
