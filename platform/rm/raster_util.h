// Small helpers shared by the rasterizers.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/rm/rm.h"

namespace platform::rm {

// Stores a 0x00RRGGBB colour as one pixel of the target's format.
inline void storePixel(uint8_t* p, PixelFormat format, uint32_t rgb) {
    switch (format) {
        case PixelFormat::Rgb565: {
            uint16_t v = static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) |
                                               ((rgb >> 3) & 0x001F));
            std::memcpy(p, &v, 2);
            break;
        }
        case PixelFormat::Rgb888:
            p[0] = static_cast<uint8_t>(rgb);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb >> 16);
            break;
        case PixelFormat::Xrgb8888: {
            uint32_t v = rgb & 0xFFFFFFu;
            std::memcpy(p, &v, 4);
            break;
        }
    }
}

// Copies 0x00RRGGBB rows (top first) into a rectangle of the target.
void storeRows(const RenderTarget& target, const Rect& rect, const uint32_t* rows, int rowPitchPixels);

}  // namespace platform::rm
