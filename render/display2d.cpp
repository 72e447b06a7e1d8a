/*
 * Holds the pixel-format description and a ready flag for the active display mode. startDirectDraw
 * releases any earlier mode, opens the platform screen at the requested depth, fills g_format from
 * the screen's channel masks and sets g_ready. releaseDisplay undoes both. presentFrame and the
 * two surface getters check g_ready, so before a successful start or after a release they do
 * nothing or return null.
 */
#include "render/display2d.h"

#include "core/game_state.h"
#include "platform/screen.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"

namespace {

PixelFormatInfo g_format;
bool g_ready = false;

int countBits(uint32_t mask) {
    int n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit. For example, 0x07E0
    // gives 6.
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

int lowestBit(uint32_t mask) {
    // An empty mask reports position 0 instead of looping forever. Otherwise zero bits are counted
    // from the bottom, so 0xF800 gives 11.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & (1u << shift))) ++shift;
    return shift;
}

}  // namespace

PixelFormatInfo describePixelFormat(int bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                                    uint32_t blueMask) {
    PixelFormatInfo info;
    info.bitsPerPixel = bitsPerPixel;
    // This is integer division: 24 bits gives 3 bytes and 16 bits gives 2.
    info.bytesPerPixel = bitsPerPixel / 8;
    info.redMask = redMask;
    info.greenMask = greenMask;
    info.blueMask = blueMask;
    info.rgbMask = redMask | greenMask | blueMask;
    info.redBits = countBits(redMask);
    info.greenBits = countBits(greenMask);
    info.blueBits = countBits(blueMask);
    info.redShift = lowestBit(redMask);
    info.greenShift = lowestBit(greenMask);
    info.blueShift = lowestBit(blueMask);
    // For a red mask of 0xF800 this is 1 << 11 = 0x0800. An empty mask gives 0, not 1.
    info.redLow = redMask ? 1u << info.redShift : 0;
    info.greenLow = greenMask ? 1u << info.greenShift : 0;
    info.blueLow = blueMask ? 1u << info.blueShift : 0;
    // The 32-bit case is handled apart because 1u << 32 is undefined. For 16 bits this gives
    // 0xFFFF.
    info.allOnes = bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << bitsPerPixel) - 1;
    return info;
}

const PixelFormatInfo& pixelFormatInfo() { return g_format; }

int startDirectDraw(int bitDepth, int flipChain) {
    // Any failure below returns 0 with the earlier mode already closed and g_ready false.
    releaseDisplay();
    platform::PixelFormat format;
    if (!platform::formatForBits(bitDepth, format)) return 0;
    if (!platform::openScreen(format, flipChain != 0)) return 0;
    // The screen is enlarged to the window as the smooth-display option says.
    platform::windowSystem().setSmoothScaling(game.smoothDisplayOption != 0);
    platform::ChannelMasks masks = platform::channelMasks(format);
    g_format = describePixelFormat(bitDepth, masks.red, masks.green, masks.blue);
    // The primary's source colour key is black, like every surface's.
    Surface* primary = platform::screenPrimary();
    primary->keyLow = primary->keyHigh = 0;
    g_ready = true;
    return 1;
}

int displayReady() { return g_ready ? 1 : 0; }

int startDisplay2D() { return startDirectDraw(16, 0); }

void presentFrame() {
    if (!g_ready) return;
    // With a flip chain, flipping is left to the platform. Otherwise the whole 640 x 480 back
    // surface is copied onto the primary.
    if (platform::screenFlips()) {
        platform::flipScreen();
        return;
    }
    platform::copyRect(platform::screenPrimary(), 0, 0, platform::screenBack(), 0, 0,
                       platform::kScreenWidth, platform::kScreenHeight, false);
}

void releaseDisplay() {
    platform::closeScreen();
    // Resetting the format here is what leaves pixelFormatInfo all zero outside a mode.
    g_format = PixelFormatInfo{};
    g_ready = false;
}

Surface* primarySurface() { return g_ready ? platform::screenPrimary() : nullptr; }
Surface* backBufferSurface() { return g_ready ? platform::screenBack() : nullptr; }
