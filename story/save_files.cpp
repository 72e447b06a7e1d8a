#include "story/save_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"

void writeSaveFile(const char* name, const void* buffer, size_t count) {
    // Copied out of the shared path buffer before anything else can build a path.
    std::string path = buildMediaPath(kSaveFolder, name);
    // Written beside the old file and renamed over it, so the file is always one or the other.
    replaceVirtualFile(path.c_str(), buffer, count);
}

int readSaveFile(const char* name, void* buffer) {
    std::string path = buildMediaPath(kSaveFolder, name);
    std::FILE* file = openVirtualFile(path.c_str(), "rb");
    if (!file) return 0;
    unsigned char data[1024];
    size_t got = std::fread(data, 1, sizeof(data), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return 0;
    std::memcpy(buffer, data, got);
    return 1;
}

int readExtrasFile() { return readSaveFile("OMAKE.DAT", &game.extras); }

void writeExtrasFile() { writeSaveFile("OMAKE.DAT", &game.extras, sizeof(game.extras)); }
