// Program entry: one running copy, the main window, and the message loop that starts the
// main flow on its first idle turn.
#pragma once

#include <string>

// The name that makes two starts the same game (the main window's class).
inline constexpr const char* kInstanceName = "D3D";

struct FlowScreens;

// Runs the game; returns the process exit code. `screens` replaces the game's own screens
// (tests); null runs the real ones.
int programEntry(const std::string& instanceName = kInstanceName,
                 const FlowScreens* screens = nullptr);
