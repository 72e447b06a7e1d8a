#include "story/save_folder_setup.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "core/records.h"
#include "l10n/file_ops.h"
#include "platform/popup/popup.h"
#include "platform/window/window.h"
#include "story/save_files.h"
#include "story/setup_picture.h"

namespace {
// The first start: empty slots, the marker, the extras file and the music copies.
void setUpSaveFolder() {
    const StoryState emptySlot{};
    char slotName[16];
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
        if (!copyVirtualFile(from.c_str(), to.c_str(), 0)) {
            platform::windowSystem().messageBox(kSetupCaption, kSetupFailedMessage);
            break;
        }
    }
    progress.reset();
}
}  // namespace

void locateMediaAndSaveFolder() {
    game.mediaDriveIndex = checkMediaMarker();
    if (game.mediaDriveIndex == -1) {
        platform::windowSystem().messageBox(kSetupCaption, kMediaMissingMessage);
        game.startAborted = 1;
        return;
    }
    if (checkSaveFolder(game.saveDriveIndex) == 1) {
        game.startAborted = 0;
        return;
    }
    if (createSaveFolder(game.saveDriveIndex) == 1) {
        setUpSaveFolder();
        game.startAborted = 0;
    } else {
        game.startAborted = 1;
    }
}
