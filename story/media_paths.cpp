#include "story/media_paths.h"

#include <cstring>

#include "shell/game_state.h"

namespace {
// Drive roots "A:\" to "Y:\" and the virtual drive "@:\" in row 25.
struct DriveRootTable {
    char rows[26][8];
    DriveRootTable() {
        for (int i = 0; i < 25; ++i) {
            rows[i][0] = static_cast<char>('A' + i);
            std::memcpy(rows[i] + 1, ":\\", 3);
        }
        std::memcpy(rows[25], "@:\\", 4);
    }
};
const DriveRootTable kDriveRoots;

char g_pathBuffer[256];

char rootLetter(int index) { return (index >= 0 && index < 26) ? kDriveRoots.rows[index][0] : '@'; }

const char* folderTemplate(int kind) {
    switch (kind) {
        case kVoiceFolder: return "c:\\PCM\\";
        case kScenePictureFolder: return "c:\\GRP\\";
        case kSystemFolder: return "c:\\SYS\\";
        case kModelFolder: return game.displayQualityOption == 2 ? "c:\\XXZ\\" : "c:\\XXX\\";
        case kSecondModelFolder: return "c:\\XXZ\\";
        case kSoundEffectFolder: return "c:\\SE\\";
        case kMusicFolder: return "c:\\BGM\\";
        default: return "";
    }
}

void append(const char* text) {
    size_t used = std::strlen(g_pathBuffer);
    size_t room = sizeof(g_pathBuffer) - 1 - used;
    std::strncat(g_pathBuffer, text ? text : "", room);
}
}  // namespace

const char* buildMediaPath(int kind, const char* name) {
    std::memset(g_pathBuffer, 0, sizeof(g_pathBuffer));
    if (kind == kSaveFolder) {
        append("c:\\VELMOR-ZH\\");
        g_pathBuffer[0] = rootLetter(game.saveDriveIndex);
        append(name);
        return g_pathBuffer;
    }
    append(folderTemplate(kind));
    append(name);
    if (g_pathBuffer[0] != '\0') g_pathBuffer[0] = rootLetter(game.mediaDriveIndex);
    return g_pathBuffer;
}
