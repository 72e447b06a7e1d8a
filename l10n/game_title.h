// The game's name as the player sees it: window title, message captions, and inside the
// texts that name the game.
#pragma once

// A literal, so that texts can be joined with it at compile time.
#define VELMOR_GAME_TITLE "岚屿NOVRA"

inline constexpr const char* kGameTitle = VELMOR_GAME_TITLE;
