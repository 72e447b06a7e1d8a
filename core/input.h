// Polling the player's controls: joystick 1 when it is pushed or a button is held,
// otherwise the keyboard. Each poll also services one window event.
#pragma once

#include "core/records.h"

// Reads joystick 1's capabilities if one is attached, then polls once. Always returns 1.
int initJoystick();

// Fills `state` from joystick 1, falling back to the keyboard while the stick is idle.
// Handles at most one waiting window event first; the quit message ends the process.
// Returns 1.
int pollInput(InputState& state);

// Clears words 2-36 and fills them from the keyboard. Returns 1.
int readKeyboard(InputState& state);
