// The main window made fit for a desktop: no input method, a captioned window centred on
// the work area, the mouse cursor left visible.
#pragma once

#include "l10n/game_title.h"

// Switches the input method off for the main window, so keys reach the game as keys.
void disableInputMethod();

// Gives the window a caption and a client area of width x height and centres the whole
// window, title bar and borders included, on the work area (its top-left corner at the work
// area's when the work area is smaller; at the caller's x and y when the work area is
// unknown), and sets the window title. The window as the player left it last time comes
// first: its size, its place while that is on a display, full screen ([window] settings).
void placeMainWindow(int x, int y, int width, int height);

// The game's calls that hide or show the mouse cursor: the cursor stays visible on a
// desktop, so they do nothing and return 0.
int showGameCursor(int show);

// The label the settings dialog shows about switching to full screen.
inline constexpr const char* kFullScreenHint = "Alt+Enter 切换全屏";

// The main window's title.
inline constexpr const char* kMainWindowTitle = kGameTitle;
