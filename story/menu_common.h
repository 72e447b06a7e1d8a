// What every menu screen shares: the three menu sounds, waiting for the controls, system
// pictures, and the scene replays' way into the script engine.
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

// Copies a whole 640 x 480 picture onto the screen at once.
void copyToScreen(Surface* picture);
// Cross-fades the screen to a 640 x 480 picture (10 ms steps).
void fadeToScreen(Surface* picture);

// Plays a scene replay's script with the script engine's runScript, or with the player a
// test installs (nullptr restores runScript).
using ScriptPlayer = void (*)(const char* file, int clearAfter, int nameType);
void setScriptPlayer(ScriptPlayer player);
void playScript(const char* file, int clearAfter, int nameType);

}  // namespace menus
