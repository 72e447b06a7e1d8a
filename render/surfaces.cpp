// Surfaces of the game's 2D screens, in the pixel format of the active display mode.
#include "render/surfaces.h"

#include "platform/surface/surface.h"
#include "render/display2d.h"

namespace {
// Each new surface starts with this colour as its colour key.
constexpr uint32_t kColourKeyColour = 0x000000;  // black
}

// Gives no surface until the display is ready or when its bit depth has no matching platform
// format.
Surface* createSurface(int width, int height, int /*systemMemory: every surface is*/) {
    if (!displayReady()) return nullptr;
    platform::PixelFormat format;
    if (!platform::formatForBits(pixelFormatInfo().bitsPerPixel, format)) return nullptr;
    Surface* surface = platform::makeSurface(width, height, format);
    if (surface) setColourKey(surface, kColourKeyColour);
    return surface;
}

void releaseSurface(Surface* surface) { platform::destroySurface(surface); }

uint32_t colourToPixel(Surface* surface, uint32_t colour) {
    if (!surface) return 0;
    // The colour's low byte is passed first, then the next two bytes. The top byte is dropped.
    uint32_t pixel = platform::packRgb(surface->format, colour & 0xFF, (colour >> 8) & 0xFF,
                                       (colour >> 16) & 0xFF);
    int bits = platform::bitsPerPixel(surface->format);
    // Bits above the format's depth are masked off. Example: 16 bits keeps pixel & 0xFFFF. At 32
    // bits no mask is built, because 1u << 32 would overflow the shift.
    return bits >= 32 ? pixel : pixel & ((1u << bits) - 1);
}

void setColourKey(Surface* surface, uint32_t colour) {
    if (!surface) return;
    // Low and high are the same pixel, so exactly one colour is treated as transparent.
    surface->keyLow = surface->keyHigh = colourToPixel(surface, colour);
}

SurfaceSize surfaceSize(Surface* surface) {
    if (!surface) return {};
    return {surface->width, surface->height};
}

uint8_t* lockSurface(Surface* surface) { return platform::lockPixels(surface); }
void unlockSurface(Surface* surface) { platform::unlockPixels(surface); }
int surfacePitch(Surface* surface) { return surface ? surface->pitch : 0; }

int fillSurface(Surface* surface, uint32_t pixel) {
    if (!surface) return 0;
    // Fills the whole surface. The result is 1 on success and 0 on failure or with no surface.
    return platform::fillRect(surface, 0, 0, surface->width, surface->height, pixel) ? 1 : 0;
}

int fillSurfaceRect(Surface* surface, int x, int y, int width, int height, uint32_t pixel) {
    return platform::fillRect(surface, x, y, width, height, pixel) ? 1 : 0;
}

int copySurfaceRect(Surface* destination, int x, int y, Surface* source, int sourceX,
                    int sourceY, int width, int height, int keyed) {
    return platform::copyRect(destination, x, y, source, sourceX, sourceY, width, height,
                              keyed != 0)
               ? 1
               : 0;
}

int copySurface(Surface* destination, int x, int y, Surface* source, int keyed) {
    // A missing source returns 0 before its size is read. Otherwise the whole source is copied.
    if (!source) return 0;
    return copySurfaceRect(destination, x, y, source, 0, 0, source->width, source->height, keyed);
}
