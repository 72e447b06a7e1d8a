/*
 * Builds full game paths in one static buffer: a folder template such as "c:\PCM\" followed by the
 * file name. The leading letter is then replaced by the root letter of the chosen drive index.
 * Each call clears the buffer, so the returned pointer is good only until the next call.
 */
#include "core/media_paths.h"

#include <cstring>

#include "core/game_state.h"

namespace {
constexpr DriveRootTable makeDriveRoots() {
    DriveRootTable table{};
    for (int i = 0; i < 25; ++i) {
        table.rows[i][0] = static_cast<char>('A' + i);
        table.rows[i][1] = ':';
        table.rows[i][2] = '\\';
    }
    table.rows[25][0] = '@';
    table.rows[25][1] = ':';
    table.rows[25][2] = '\\';
    return table;
}

char g_pathBuffer[256];

// An index outside the table (a failed media check) falls back on the virtual drive.
char rootLetter(int index) { return (index >= 0 && index < 26) ? driveRootTable.rows[index][0] : '@'; }

const char* folderTemplate(int kind) {
    switch (kind) {
        case kVoiceFolder: return "c:\\PCM\\";
        case kScenePictureFolder: return "c:\\GRP\\";
        case kSystemFolder: return "c:\\SYS\\";
        // The model folder follows the display setting: option 2 gives the same folder as
        // kSecondModelFolder.
        case kModelFolder: return game.displayQualityOption == 2 ? "c:\\XXZ\\" : "c:\\XXX\\";
        case kSecondModelFolder: return "c:\\XXZ\\";
        case kSoundEffectFolder: return "c:\\SE\\";
        case kMusicFolder: return "c:\\BGM\\";
        default: return "";
    }
}

void append(const char* text) {
    size_t used = std::strlen(g_pathBuffer);
    // Room counts the bytes left before the final terminator, and strncat stops there. An
    // over-long name is cut at 255 characters.
    size_t room = sizeof(g_pathBuffer) - 1 - used;
    std::strncat(g_pathBuffer, text ? text : "", room);
}

}  // namespace

const DriveRootTable driveRootTable = makeDriveRoots();

const char* buildMediaPath(int kind, const char* name) {
    std::memset(g_pathBuffer, 0, sizeof(g_pathBuffer));
    if (kind == kSaveFolder) {
        append("c:\\VELMOR-ZH\\");
        // The letter comes from saveDriveIndex; for example, 25 turns "c:\VELMOR-ZH\" into
        // "@:\VELMOR-ZH\".
        g_pathBuffer[0] = rootLetter(game.saveDriveIndex);
        append(name);
        return g_pathBuffer;
    }
    append(folderTemplate(kind));
    append(name);
    // With an unknown kind and no name the buffer stays empty, and an empty string is returned.
    if (g_pathBuffer[0] != '\0') g_pathBuffer[0] = rootLetter(game.mediaDriveIndex);
    return g_pathBuffer;
}
