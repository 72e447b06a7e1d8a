#include "render/cross_fade.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/surface/surface.h"
#include "render/blend_rows.h"
#include "render/display2d.h"
#include "render/surfaces.h"

namespace {

BlendPrimitives g_blend;

uint32_t weight(int level) {
    int clamped = std::clamp(level, 0, 100);
    return static_cast<uint32_t>(clamped) * 128 / 100;
}

// Surfaces of different formats (a picture made in another display mode) are blended
// pixel by pixel in the destination's format: every `step`th pixel of each row from the first.
void blendMixedFormats(Surface* dst, int x, int y, Surface* src, int sx, int sy, int w, int h,
                       uint32_t a, int step) {
    for (int i = 0; i < h; ++i) {
        for (int k = 0; k < w; k += step) {
            uint32_t s = platform::unpackRgb(src->format, platform::readPixel(src, sx + k, sy + i));
            uint32_t d = platform::unpackRgb(dst->format, platform::readPixel(dst, x + k, y + i));
            auto mix = [&](int shift) {
                uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                return (sc * a + dc * (128 - a)) >> 7;
            };
            platform::writePixel(dst, x + k, y + i,
                                 platform::packRgb(dst->format, mix(16), mix(8), mix(0)));
        }
    }
}

uint8_t* rowOf(Surface* s, uint8_t* base, int x, int y) {
    return base + static_cast<size_t>(y) * s->pitch +
           static_cast<size_t>(x) * platform::bytesPerPixel(s->format);
}

// One row of a checkerboard half: the rectangle's row `y` on the destination (from `x`) and
// `srcY` on the source (from `srcX`), `w` pixels, of which the half takes every second from
// `first`.
struct HalfRow {
    int x, y, srcX, srcY, w, first;
    uint8_t* dst;        // the row's first pixel on the locked destination
    const uint8_t* src;  // and on the locked source
};

// Hands every row of the clipped rectangle to `row`, with the surfaces locked. Which pixels a
// phase takes depends on rectangle coordinates, taken from where the rectangle started before
// clipping moved it: phase 0 the pixels whose x + y is odd, phase 1 the even ones.
template <class Row>
void forEachHalfRow(Surface* dst, int x, int y, Surface* src, int srcX, int srcY, int w, int h,
                    int phase, Row row) {
    const int x0 = x, y0 = y;
    if (!platform::clipCopyRect(dst, x, y, src, srcX, srcY, w, h)) return;
    uint8_t* d = platform::lockPixels(dst, {x, y, w, h});
    const uint8_t* s = platform::lockPixels(src, {});
    for (int i = 0; i < h; ++i) {
        const int first = ((x - x0 + y + i - y0 + (phase == 0 ? 1 : 0)) % 2 + 2) % 2;
        row(HalfRow{x, y + i, srcX, srcY + i, w, first, rowOf(dst, d, x, y + i),
                    rowOf(src, const_cast<uint8_t*>(s), srcX, srcY + i)});
    }
    platform::unlockPixels(src);
    platform::unlockPixels(dst);
}

}  // namespace

const BlendPrimitives& blendPrimitives() { return g_blend; }

void prepareBlends(int allowMmx) {
    g_blend = BlendPrimitives{};
    g_blend.mmx = allowMmx && blendrows::vectorUnit() ? 1 : 0;
    const PixelFormatInfo& info = pixelFormatInfo();
    g_blend.redMask = info.redMask;
    g_blend.greenMask = info.greenMask;
    g_blend.blueMask = info.blueMask;
    g_blend.redShift = info.redShift;
    g_blend.greenShift = info.greenShift;
    g_blend.blueShift = info.blueShift;
    switch (info.bitsPerPixel) {
        case 16:
        case 24:
        case 32:
            g_blend.blendRect = &blendRect;
            g_blend.blendHalf = &blendHalf;
            g_blend.copyHalf = &copyHalf;
            break;
        default: break;  // no fade on other depths
    }
}

void blendRect(Surface* dst, int x, int y, Surface* src, const SourceRect& srcRect, int level) {
    int sx = srcRect.x, sy = srcRect.y, w = srcRect.width, h = srcRect.height;
    if (!platform::clipCopyRect(dst, x, y, src, sx, sy, w, h)) return;
    uint32_t a = weight(level);
    uint8_t* d = platform::lockPixels(dst, {x, y, w, h});
    const uint8_t* s = platform::lockPixels(src, {});
    if (dst->format != src->format) {
        blendMixedFormats(dst, x, y, src, sx, sy, w, h, a, 1);
    } else {
        int bytes = platform::bytesPerPixel(dst->format);
        for (int i = 0; i < h; ++i) {
            blendrows::blendRow(bytes, rowOf(dst, d, x, y + i),
                                rowOf(src, const_cast<uint8_t*>(s), sx, sy + i), w, a);
        }
    }
    platform::unlockPixels(src);
    platform::unlockPixels(dst);
}

void blendHalf(Surface* dst, int x, int y, Surface* src, int srcX, int srcY, int w, int h,
               int level, int phase) {
    const uint32_t a = weight(level);
    if (a >= 128) {
        platform::copyRect(dst, x, y, src, srcX, srcY, w, h, false);
        return;
    }
    const int bytes = platform::bytesPerPixel(dst->format);
    forEachHalfRow(dst, x, y, src, srcX, srcY, w, h, phase, [&](const HalfRow& r) {
        if (dst->format != src->format)
            blendMixedFormats(dst, r.x + r.first, r.y, src, r.srcX + r.first, r.srcY, r.w - r.first,
                              1, a, 2);
        else
            blendrows::blendAlternate(bytes, r.dst, r.src, r.w, a, r.first);
    });
}

void copyHalf(Surface* dst, int x, int y, Surface* src, int srcX, int srcY, int w, int h,
              int phase) {
    const int bytes = platform::bytesPerPixel(dst->format);
    forEachHalfRow(dst, x, y, src, srcX, srcY, w, h, phase, [&](const HalfRow& r) {
        if (dst->format != src->format) {
            for (int k = r.first; k < r.w; k += 2) {
                const uint32_t rgb =
                    platform::unpackRgb(src->format, platform::readPixel(src, r.srcX + k, r.srcY));
                platform::writePixel(dst, r.x + k, r.y,
                                     platform::packRgb(dst->format, rgb >> 16, rgb >> 8, rgb));
            }
        } else {
            blendrows::copyAlternate(bytes, r.dst, r.src, r.w, r.first);
        }
    });
}

void crossFade(Surface* destination, int destX, int destY, Surface* source, int srcX, int srcY,
               int width, int height, int stepMs, int fullBlend) {
    if (!destination || !source || width <= 0 || height <= 0) return;
    platform::Clock& clock = platform::clock();
    const BlendPrimitives& blend = g_blend;
    if (!blend.blendRect || !blend.blendHalf || !blend.copyHalf) {
        // No fade on this display: the new picture simply replaces the old.
        platform::copyRect(destination, destX, destY, source, srcX, srcY, width, height, false);
        return;
    }
    OwnedSurface before(createSurface(width, height, 1));
    OwnedSurface work(createSurface(width, height, 1));
    if (!before || !work) return;
    platform::copyRect(before, 0, 0, destination, destX, destY, width, height, false);
    const SourceRect srcRect{srcX, srcY, width, height};
    const uint32_t step = static_cast<uint32_t>(std::max(stepMs, 0));

    if (blend.mmx && fullBlend) {
        for (int level = 2; level < 100; level += 8) {
            for (int k = 0; k < 2; ++k) {
                uint32_t deadline = clock.tickCount() + step;
                platform::copyRect(work, 0, 0, before, 0, 0, width, height, false);
                blend.blendRect(work, 0, 0, source, srcRect, level + 2 * k);
                platform::copyRect(destination, destX, destY, work, 0, 0, width, height, false);
                clock.waitUntil(deadline);
            }
        }
    } else {
        for (int level = 5; level < 100; level += 20) {
            uint32_t deadline = clock.tickCount() + 4 * step;
            platform::copyRect(work, 0, 0, before, 0, 0, width, height, false);
            blend.blendHalf(work, 0, 0, source, srcX, srcY, width, height, level, 0);
            blend.copyHalf(destination, destX, destY, work, 0, 0, width, height, 0);
            clock.waitUntil(deadline);

            // The phase-1 pixels of work still hold the old picture.
            deadline = clock.tickCount() + 4 * step;
            blend.blendHalf(work, 0, 0, source, srcX, srcY, width, height, level + 5, 1);
            blend.copyHalf(destination, destX, destY, work, 0, 0, width, height, 1);
            clock.waitUntil(deadline);
        }
    }
    platform::copyRect(destination, destX, destY, source, srcX, srcY, width, height, false);
}
