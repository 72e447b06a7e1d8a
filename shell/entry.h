// Program entry: one running copy, the main window, and the message loop that starts the
// main flow on its first idle turn.
#pragma once

#include <string>

// The name that makes two starts the same game (the main window's class); they are the same
// game only on the same display and with the same folder for saves.
inline constexpr const char* kInstanceName = "D3D";
// What a second start says on stderr, and what the window it raised says for a while.
inline constexpr const char* kAlreadyRunningLine =
    "the game is already running on this display with the same saves; its window was brought to the front";
inline constexpr const char* kAlreadyRunningNote = "游戏已经在运行";

// Runs the game on the installed flow screens (shell/main_flow.h); returns the process exit
// code.
int programEntry(const std::string& instanceName = kInstanceName);
