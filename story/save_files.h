// Save slots and the extras file: fixed 1024-byte records written and read whole in the
// save folder.
#pragma once

#include <cstddef>

// Writes `count` bytes to the save-folder file `name`. A crash or power loss during the
// write leaves either the old or the new file whole; a link at the name is replaced, never
// written through. The result is not reported.
void writeSaveFile(const char* name, const void* buffer, size_t count);

// Reads the whole file, at most 1024 bytes, into `buffer`. 1 on success, 0 otherwise
// (buffer unchanged for a missing file).
int readSaveFile(const char* name, void* buffer);

// "OMAKE.DAT" from and to game.extras.
int readExtrasFile();
void writeExtrasFile();
