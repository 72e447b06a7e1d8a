// Blended screen transitions.
#pragma once

struct Surface;

void prepareBlends(int allowMmx);
void crossFade(Surface* destination, int destX, int destY, Surface* source, int srcX, int srcY,
               int width, int height, int stepMs, int fullBlend);
