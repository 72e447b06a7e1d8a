#include "story/save_folder_setup.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "core/records.h"
#include "l10n/file_ops.h"
#include "l10n/virtual_drive.h"
#include "platform/popup/popup.h"
#include "platform/window/window.h"
#include "story/save_slots.h"
#include "story/setup_picture.h"

namespace {

constexpr const char* kMarkerName = "DIRCHECK.DAT";
constexpr const char* kExtrasName = "OMAKE.DAT";

// The copies of the music the game plays from, with the progress window; at the first failed
// copy one message, and the rest are not copied.
void copyMusic() {
    std::unique_ptr<platform::PopupWindow> progress =
        platform::popupSystem().open(kSetupWindowTitle, kSetupPictureWidth, kSetupPictureHeight);
    const std::vector<uint32_t>& picture = setupPicture();
    for (const char* music : kSetupMusicFiles) {
        if (progress) progress->paint(picture.data(), kSetupPictureWidth, kSetupPictureHeight);
        std::string from = buildMediaPath(kMusicFolder, music);
        if (!copyToSaveFolder(from.c_str(), music)) {
            platform::windowSystem().messageBox(kSetupCaption, kSetupFailedMessage);
            return;
        }
    }
}

// The first start: empty slots, the extras file, the music copies and the marker. Slots and
// an extras file already there (a start cut short, files brought over from another install)
// are the player's and stay as they are: only what is missing is made. An installed game
// plays the music where it lies, so it copies none and shows no window. The marker comes
// last, so a start cut short before it sets the folder up again and no music copy is lost
// for good.
void setUpSaveFolder() {
    const StoryState emptySlot{};
    char slotName[16];
    for (int slot = 0; slot < 12; ++slot) {
        slotFileName(slot, slotName);
        createSaveFolderFile(slotName, &emptySlot, sizeof(emptySlot));
    }
    createSaveFolderFile(kExtrasName, &game.extras, sizeof(game.extras));
    if (layerPaths.musicInSaveFolder) copyMusic();
    const char marker[2] = {0, 0};
    createSaveFolderFile(kMarkerName, marker, sizeof(marker));
}

// What a write of the folder's files left half done when the program was stopped.
void removeStaleCopies() {
    std::vector<std::string> slots;
    std::vector<const char*> names = {kMarkerName, kExtrasName};
    for (int slot = 0; slot < 12; ++slot) {
        char slotName[16];
        slotFileName(slot, slotName);
        slots.emplace_back(slotName);
    }
    for (const std::string& slot : slots) names.push_back(slot.c_str());
    for (const char* music : kSetupMusicFiles) names.push_back(music);
    removeStaleSaveFolderFiles(names.data(), names.size());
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
        removeStaleCopies();
        game.startAborted = 0;
        return;
    }
    if (createSaveFolder(game.saveDriveIndex) == 1) {
        removeStaleCopies();
        setUpSaveFolder();
        game.startAborted = 0;
    } else {
        game.startAborted = 1;
    }
}
