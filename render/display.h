// Display set-up: drivers, modes and devices, the settings dialog, the 2D and 3D modes and
// bringing a finished frame on screen.
#pragma once

#include "render/display2d.h"

struct Surface;

int enumerateDisplayDrivers();
// 1 when the player pressed the start button, 0 when the dialog was ended.
int runOptionsDialog();
int startDisplay3D();
int startDisplay2D();
void presentFrame();
void releaseDisplay3D();
void releaseDisplay();
// The screen's primary surface while a mode is active, else none.
Surface* primarySurface();
