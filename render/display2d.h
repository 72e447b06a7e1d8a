// The screen's surfaces and pixel format while a display mode is active: the DirectDraw-style
// start-up that the 2D opening and the 3D mode share, the primary and back buffer, and the
// pixel-format description the 2D code works with.
#pragma once

#include <cstdint>

struct Surface;

struct PixelFormatInfo {
    int bitsPerPixel = 0;
    int bytesPerPixel = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    uint32_t rgbMask = 0;  // the union of the three masks
    int redBits = 0, greenBits = 0, blueBits = 0;           // set bits of each mask
    uint32_t redLow = 0, greenLow = 0, blueLow = 0;         // lowest set bit of each mask
    int redShift = 0, greenShift = 0, blueShift = 0;        // position of that bit
    uint32_t allOnes = 0;  // (1 << bits) - 1, every bit for 32 bits
};

// Valid while a mode is active; all zero otherwise.
const PixelFormatInfo& pixelFormatInfo();
// Fills a PixelFormatInfo from the three channel masks and the depth.
PixelFormatInfo describePixelFormat(int bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                                    uint32_t blueMask);

// The start-up both display modes run: a 640 x 480 primary in `bitDepth` (16, 24 or 32)
// bits with a back buffer that takes turns with it (`flipChain` 1) or a plain system-memory
// back surface (0). Any mode that was active is released first. 1 on success.
int startDirectDraw(int bitDepth, int flipChain);
int displayReady();
// The back buffer (the 3D target) while a mode is active, else none.
Surface* backBufferSurface();
// The screen's primary surface while a mode is active, else none.
Surface* primarySurface();

// The 2D mode: full screen 640 x 480 at 16 bits. 1 on success.
int startDisplay2D();
// Brings the finished frame on screen.
void presentFrame();
// Ends the display mode; its surfaces are gone.
void releaseDisplay();
