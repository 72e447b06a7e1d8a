// The 2D parts of the race screen: the black frames before the countdown, the pause menu
// over the race picture and the time-over picture.
#pragma once

void fillScreenBlack();

// The pause menu picture ("sys06.bmp"): loaded when the menu opens (false when it cannot
// be), drawn with the selected row (0 go on, 1 quit) straight onto the visible screen, and
// released when it closes.
bool openPauseMenu();
void drawPauseMenu(int selection);
void closePauseMenu();

// "S012.bmp" on the back buffer, presented; nothing when it cannot be drawn.
void showTimeOverPicture();
