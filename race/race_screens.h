// The 2D parts of the race screen: the black frames before the countdown, the pause menu
// over the race picture and the time-over picture.
#pragma once

#include "race/race_services.h"

void fillScreenBlack();

// The pause menu picture ("sys06.bmp"): loaded when the menu opens (false when it cannot
// be), drawn with the selected row lit straight onto the visible screen, and
// released when it closes.
bool openPauseMenu();
void drawPauseMenu(PauseChoice selection);
void closePauseMenu();

// "S012.bmp" on the back buffer, presented; nothing when it cannot be drawn.
void showTimeOverPicture();
