// 2D pictures: off-screen surfaces in the screen's pixel format and BMP files drawn into
// them.
#pragma once

#include <cstdint>

struct Surface;

Surface* createSurface(int width, int height, int systemMemory);
void releaseSurface(Surface* surface);  // none is accepted
// Fills the whole surface with a pixel value (black is 0).
int fillSurface(Surface* surface, uint32_t pixel);
int drawBmpFile(const char* path, Surface* surface, int x, int y, int sourceX, int sourceY,
                int width, int height);
