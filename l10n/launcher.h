// The launcher runs before any game code: it learns the program's folders (program_folders.h),
// makes the data folder the working folder, checks the media marker, makes the folder for
// saves when it is the user's and missing, and has VELMOR-RES verify the resource archive and
// unpack it below that folder (or the user's cache folder, for a copy the player may not
// write); an installed game's resources were unpacked at its build and are only looked for.
// On any failure it says what and where in one line on stderr, shows one message and the
// program ends with code 1.
#pragma once

#include "l10n/game_title.h"

#include <string>

// The SHA-256 of the "VELMOR-RES.CAB" that ships with the game; the build compiles it in.
extern const unsigned char archiveDigest[32];

// The resource library beside the program, loaded by its full path.
inline constexpr const char* kResourceLibraryName = "VELMOR-RES.so";
inline constexpr const char* kLauncherCaption = kGameTitle;
inline constexpr const char* kResourceMessage =
    "找不到游戏资源，或者游戏路径过长。\n请把游戏的全部文件解压到游戏程序所在的文件夹中。";
inline constexpr const char* kArchiveMessage =
    "无法读取 VELMOR-RES.CAB。\n请确认游戏文件完整，并且游戏所在的文件夹可以写入。";

// For the running program. Returns 0 when the game may start (layerPaths is filled and the
// working folder is the program's data folder), else 1, the exit code, after one message.
int launcher(const unsigned char* digest);

// The same for a program at `programPath` (the executable's full path).
int launchFrom(const std::u16string& programPath, const unsigned char* digest);
