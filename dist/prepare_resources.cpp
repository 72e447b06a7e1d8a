// Unpacks the resource archive of a program folder for an install, with the game's own
// library and the digest the game was built with, exactly as a start of a build folder would:
//
//   prepare_resources <program folder> <out folder>
//
// gives <out folder>/VELMOR-ZH/Resources-<digest>/ with every member and ".complete". An
// installed game reads its resources there (installed as <data>/Resources-<digest>/), so no
// player unpacks them again.
#include <cstdio>
#include <string>

#include "platform/encoding/encoding.h"
#include "resmount/velmor_res.h"

extern const unsigned char archiveDigest[32];

namespace {

// A folder named on the command line as the library takes it: UTF-16 ending with '/'.
bool folderArgument(const char* text, std::u16string& folder) {
    std::string path = text;
    if (path.empty()) return false;
    if (path.back() != '/') path += '/';
    return platform::encoding::toUtf16(path, folder);
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string program, out;
    if (argc != 3 || !folderArgument(argv[1], program) || !folderArgument(argv[2], out)) {
        std::fprintf(stderr, "usage: prepare_resources <program folder> <out folder>\n");
        return 2;
    }
    char16_t resourceFolder[768] = {};
    if (VelmorMountResourcesFromW(program.c_str(), out.c_str(), archiveDigest, resourceFolder, 768) <= 0) {
        std::fprintf(stderr, "prepare_resources: cannot verify and unpack the archive of %s into %s\n", argv[1],
                     argv[2]);
        return 1;
    }
    return 0;
}
