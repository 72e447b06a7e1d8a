#include "story/save_files.h"

#include <cstring>

#include "core/game_state.h"
#include "l10n/file_ops.h"

void writeSaveFile(const char* name, const void* buffer, size_t count) {
    // Into the save folder held since the start, written beside the old file and renamed
    // over it, so the file is always one or the other and nothing at its name is written
    // through.
    replaceSaveFolderFile(name, buffer, count);
}

int readSaveFile(const char* name, void* buffer) {
    unsigned char data[1024];
    size_t got = 0;
    if (!readSaveFolderFile(name, data, sizeof(data), got)) return 0;
    std::memcpy(buffer, data, got);
    return 1;
}

int readExtrasFile() { return readSaveFile("OMAKE.DAT", &game.extras); }

void writeExtrasFile() { writeSaveFile("OMAKE.DAT", &game.extras, sizeof(game.extras)); }
