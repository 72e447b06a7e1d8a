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

// Finds the media and the save folder, setting the save folder up on the first start:
// twelve empty slots, "DIRCHECK.DAT", "OMAKE.DAT" and the copies of the thirteen music
// files, with a small progress window. Sets game.startAborted when the game cannot start.
void locateMediaAndSaveFolder();

// The music files copied into the save folder at set-up, in copy order.
inline constexpr const char* kSetupMusicFiles[13] = {
    "BGM000.WAV", "BGM001.WAV", "BGM002.WAV", "BGM003.WAV", "BGM004.WAV", "BGM005.WAV", "BGM006.WAV",
    "BGM007.WAV", "BGM008.WAV", "BGM009.WAV", "BGM010.WAV", "BGM011.WAV", "BGM020.WAV"};

// Texts of the set-up.
inline constexpr const char* kSetupCaption = "岚屿NOVRA";
inline constexpr const char* kSetupWindowTitle = "信息 岚屿NOVRA";
inline constexpr const char* kMediaMissingMessage = "找不到游戏的媒体文件。\n请确认游戏文件完整地放在游戏程序所在的文件夹中。";
inline constexpr const char* kSetupFailedMessage = "安装失败：无法把音乐文件复制到存档文件夹。";
