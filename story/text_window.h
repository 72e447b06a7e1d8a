// The scenario text window's resources that live for the whole run.
#pragma once

// Creates and releases the two 640 x 480 work surfaces of the text display.
int createWorkSurfaces();
void releaseWorkSurfaces();
