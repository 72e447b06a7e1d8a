/*
 * Builds the path of every file the game opens and checks the media and save folder at start.
 * buildMediaPath fills one static buffer with a folder template, whose first character is then
 * replaced by a drive letter from driveRootTable, so each returned pointer is overwritten by the
 * next call. The letter comes from game.saveDriveIndex or game.mediaDriveIndex, and
 * locateMediaAndSaveFolder sets the media one. On a first start it creates the save folder and
 * fills it with empty slots, marker files and copies of the music.
 */
#include "story/media_paths.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "l10n/file_ops.h"
#include "platform/popup/popup.h"
#include "platform/window/window.h"
#include "shell/game_state.h"
#include "shell/records.h"
#include "story/save_files.h"
#include "story/setup_picture.h"

namespace {
// Rows 0-24 get the letters A to Y and row 25 the virtual drive. The other bytes of each
// eight-byte row stay zero, so each row reads as a three-character root.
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

// The model folder depends on the display quality option. Unknown kinds give an empty template.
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
    // room stops strncat at 255 characters plus the terminator, so a longer path is cut short. A
    // null text appends nothing.
    size_t room = sizeof(g_pathBuffer) - 1 - used;
    std::strncat(g_pathBuffer, text ? text : "", room);
}

// The first start: empty slots, the marker, the extras file and the music copies.
void setUpSaveFolder() {
    const StoryState emptySlot{};
    char slotName[16];
    // Writes slots Save01.dat to Save12.dat, each from a value-initialised StoryState.
    for (int slot = 1; slot <= 12; ++slot) {
        std::snprintf(slotName, sizeof(slotName), "Save%02d.dat", slot);
        writeSaveFile(slotName, &emptySlot, sizeof(emptySlot));
    }
    const char marker[2] = {0, 0};
    writeSaveFile("DIRCHECK.DAT", marker, sizeof(marker));
    writeSaveFile("OMAKE.DAT", &game.extras, sizeof(game.extras));

    std::unique_ptr<platform::PopupWindow> progress =
        platform::popupSystem().open(kSetupWindowTitle, kSetupPictureWidth, kSetupPictureHeight);
    const std::vector<uint32_t>& picture = setupPicture();
    for (const char* music : kSetupMusicFiles) {
        if (progress) progress->paint(picture.data(), kSetupPictureWidth, kSetupPictureHeight);
        std::string from = buildMediaPath(kMusicFolder, music);
        std::string to = buildMediaPath(kSaveFolder, music);
        // The first failed copy shows a message and skips the remaining copies. Set-up still
        // counts as successful afterwards, because startAborted is set to 0.
        if (!copyVirtualFile(from.c_str(), to.c_str(), 0)) {
            platform::windowSystem().messageBox(kSetupCaption, kSetupFailedMessage);
            break;
        }
    }
    progress.reset();
}
}  // namespace

const DriveRootTable driveRootTable = makeDriveRoots();

const char* buildMediaPath(int kind, const char* name) {
    // Clearing the buffer lets append start from an empty string.
    std::memset(g_pathBuffer, 0, sizeof(g_pathBuffer));
    if (kind == kSaveFolder) {
        append("c:\\VELMOR-ZH\\");
        // The template's leading drive letter is replaced by the save drive's letter.
        g_pathBuffer[0] = rootLetter(game.saveDriveIndex);
        append(name);
        return g_pathBuffer;
    }
    append(folderTemplate(kind));
    append(name);
    // The media drive's letter replaces the first character only when something was written.
    if (g_pathBuffer[0] != '\0') g_pathBuffer[0] = rootLetter(game.mediaDriveIndex);
    return g_pathBuffer;
}

void locateMediaAndSaveFolder() {
    game.mediaDriveIndex = checkMediaMarker();
    // -1 means the media check found no drive. The start is then aborted before the save folder is
    // touched.
    if (game.mediaDriveIndex == -1) {
        platform::windowSystem().messageBox(kSetupCaption, kMediaMissingMessage);
        game.startAborted = 1;
        return;
    }
    if (checkSaveFolder() == 1) {
        game.startAborted = 0;
        return;
    }
    if (createSaveFolder() == 1) {
        setUpSaveFolder();
        game.startAborted = 0;
    } else {
        game.startAborted = 1;
    }
}
