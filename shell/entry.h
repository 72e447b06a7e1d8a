// Program entry: one running copy, the main window, and the message loop that starts the
// main flow on its first idle turn.
#pragma once

#include <string>

// The name that makes two starts the same game (the main window's class).
inline constexpr const char* kInstanceName = "D3D";

// Runs the game on the installed flow screens (shell/main_flow.h); returns the process exit
// code.
int programEntry(const std::string& instanceName = kInstanceName);
