#include "story/save_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "l10n/virtual_drive.h"
#include "shell/game_state.h"
#include "story/media_paths.h"

namespace {
bool writeAll(int fd, const unsigned char* data, size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd, data, count);
        if (written <= 0) return false;
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}
}  // namespace

void writeSaveFile(const char* name, const void* buffer, size_t count) {
    std::string path = resolveVirtualPath(buildMediaPath(kSaveFolder, name));
    if (path.empty()) return;
    // Write beside the old file and rename over it, so the file is always one or the other.
    std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    bool ok = writeAll(fd, static_cast<const unsigned char*>(buffer), count) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

int readSaveFile(const char* name, void* buffer) {
    std::string path = resolveVirtualPath(buildMediaPath(kSaveFolder, name));
    if (path.empty()) return 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    unsigned char data[1024];
    size_t got = std::fread(data, 1, sizeof(data), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < got; ++i) out[i] = data[i];
    return 1;
}

int readExtrasFile() { return readSaveFile("OMAKE.DAT", &game.extras); }

void writeExtrasFile() { writeSaveFile("OMAKE.DAT", &game.extras, sizeof(game.extras)); }
