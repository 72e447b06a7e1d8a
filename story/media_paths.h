// Every file the game opens is named by a folder kind and a file name.
#pragma once

// Folder kinds.
enum MediaFolder {
    kSaveFolder = 0,
    kVoiceFolder = 1,
    kScenePictureFolder = 2,
    kSystemFolder = 3,
    kModelFolder = 4,
    kSecondModelFolder = 5,
    kSoundEffectFolder = 6,
    kMusicFolder = 10,
};

// The full game path for a file of a folder kind, in a shared buffer that holds it until the
// next call.
const char* buildMediaPath(int kind, const char* name);

// Finds the media and the save folder, setting the save folder up on the first start.
// Sets game.startAborted when the game cannot start.
void locateMediaAndSaveFolder();
