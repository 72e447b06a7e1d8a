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

// The poll of a wait for the player to let go (after a screen acted on a press). The wait sees
// only the controls that were held when it began, until each is let go; a control pressed
// after that is not shown to it, so it never waits a new press out, and is kept for the next
// pollInput, which shows it held even if it has been let go by then. Returns 1.
int pollReleasing(InputState& state);

// Polls with pollReleasing until `held` is false for the poll.
void waitReleased(bool (*held)(const InputState&));
// The same for the usual waits: every control (directions, Escape, every button); the
// directions and buttons 1 and 2; one button.
void waitAllReleased();
void waitMoveReleased();
void waitButtonReleased(int button);
