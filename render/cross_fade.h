// Blended screen transitions: a timed cross-fade from what is on screen to a new picture,
// blended in software on system-memory surfaces and copied to the screen once per step.
#pragma once

#include <cstdint>

struct Surface;

struct SourceRect {
    int x = 0, y = 0, width = 0, height = 0;
};

using BlendRectRoutine = void (*)(Surface* dst, int x, int y, Surface* src,
                                  const SourceRect& srcRect, int level);
using BlendHalfRoutine = void (*)(Surface* dst, int x, int y, Surface* src, int srcX, int srcY,
                                  int w, int h, int level, int phase);
using CopyHalfRoutine = void (*)(Surface* dst, int x, int y, Surface* src, int srcX, int srcY,
                                 int w, int h, int phase);

// The blend set-up for the active display mode.
struct BlendPrimitives {
    int mmx = 0;  // 1 when the processor's vector unit blends whole rows
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    int redShift = 0, greenShift = 0, blueShift = 0;
    BlendRectRoutine blendRect = nullptr;
    BlendHalfRoutine blendHalf = nullptr;
    CopyHalfRoutine copyHalf = nullptr;
};

const BlendPrimitives& blendPrimitives();

// Reads the primary's pixel format and picks the routines for it. With allowMmx 1 the
// processor is asked whether it has a vector unit; otherwise the checkerboard form is used.
void prepareBlends(int allowMmx);
// Fades the destination rectangle from its content to the source rectangle, then leaves
// exactly the source picture there. Full form: 26 steps of at least stepMs; checkerboard
// form: 10 half-steps of at least 4 x stepMs.
void crossFade(Surface* destination, int destX, int destY, Surface* source, int srcX, int srcY,
               int width, int height, int stepMs, int fullBlend);

// The routines themselves, for every depth of the screen formats. Levels are percent.
void blendRect(Surface* dst, int x, int y, Surface* src, const SourceRect& srcRect, int level);
void blendHalf(Surface* dst, int x, int y, Surface* src, int srcX, int srcY, int w, int h,
               int level, int phase);
void copyHalf(Surface* dst, int x, int y, Surface* src, int srcX, int srcY, int w, int h,
              int phase);

// One channel of the blend: a = level x 128 / 100, c = (s x a + d x (128 - a)) / 128.
inline uint32_t blendChannel(uint32_t s, uint32_t d, int level) {
    uint32_t a = static_cast<uint32_t>(level) * 128 / 100;
    return (s * a + d * (128 - a)) / 128;
}
