// Finding the media and the save folder at start, and setting the save folder up on the
// first start.
#pragma once

#include "l10n/game_title.h"

// Finds the media and the save folder, setting the save folder up on the first start:
// the empty slots and "OMAKE.DAT" that are missing, the copies of the thirteen music files
// (with a small progress window; none for an installed game, which plays the music where it
// lies) and, last, "DIRCHECK.DAT". Every start removes what an interrupted write left in the
// folder. Sets game.startAborted when the game cannot start.
void locateMediaAndSaveFolder();

// Texts of the set-up.
inline constexpr const char* kSetupCaption = kGameTitle;
inline constexpr const char* kSetupWindowTitle = "信息 " VELMOR_GAME_TITLE;
inline constexpr const char* kMediaMissingMessage = "找不到游戏的媒体文件。\n请确认游戏文件完整地放在游戏程序所在的文件夹中。";
inline constexpr const char* kSetupFailedMessage = "安装失败：无法把音乐文件复制到存档文件夹。";
