// Outlined text: the routine every menu, information screen and the story text use.
#pragma once

struct Surface;

// Draws the game text (code page 932, ended by its zero) with its top-left at (x, y) in a
// fixed-pitch font whose cell is height x height / 2: first eight times in RGB(0, 0, 80),
// offset by one pixel in every direction, then once in white on top.
void drawText(Surface* surface, int height, int x, int y, const char* string);
