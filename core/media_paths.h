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

// Drive roots "A:\" to "Y:\" in rows 0-24 and the virtual drive "@:\" in row 25.
struct DriveRootTable {
    char rows[26][8];
};
extern const DriveRootTable driveRootTable;

// The full game path for a file of a folder kind, in a shared buffer that holds it until the
// next call.
const char* buildMediaPath(int kind, const char* name);

// The music files the first start copies into the save folder, in copy order; the music
// plays from those copies.
inline constexpr const char* kSetupMusicFiles[13] = {
    "BGM000.WAV", "BGM001.WAV", "BGM002.WAV", "BGM003.WAV", "BGM004.WAV", "BGM005.WAV", "BGM006.WAV",
    "BGM007.WAV", "BGM008.WAV", "BGM009.WAV", "BGM010.WAV", "BGM011.WAV", "BGM020.WAV"};
