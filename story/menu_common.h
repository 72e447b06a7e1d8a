// What every menu screen shares: the three menu sounds, waiting for the controls, system
// pictures, and the few operations of the script engine the menus call.
#pragma once

struct Surface;
struct InputState;

namespace menus {

void cursorSound();
void confirmSound();
void refusalSound();

// True when any control of the poll is held (directions, Escape, any button).
bool anyHeld(const InputState& state);
// Polls until every control is released.
void waitAllReleased();
// Polls until button 1 is held.
void waitButton1Held();
// Polls until button 1 or button 2 is held.
void waitButton1Or2Held();

// A picture of the system folder as a surface; none when it is missing.
Surface* loadSystemPicture(const char* name);
void release(Surface*& surface);

// Full-screen pictures the menus show between their pages: loaded from the system folder
// (showSystemPicture) or the scene folder (showPicture) and cross-faded to (10 ms steps).
// A missing picture is not shown.
void showSystemPicture(const char* name);
void showPicture(const char* name);

// Copies a whole 640 x 480 picture onto the screen at once.
void copyToScreen(Surface* picture);
// Cross-fades the screen to a 640 x 480 picture (10 ms steps).
void fadeToScreen(Surface* picture);

// Plays a scene replay's script. The script engine installs its runScript here; tests
// install a recorder. Without one nothing plays.
using ScriptPlayer = void (*)(const char* file, int clearAfter, int nameType);
void setScriptPlayer(ScriptPlayer player);
void playScript(const char* file, int clearAfter, int nameType);

}  // namespace menus
