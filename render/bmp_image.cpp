// The BMP reader and the conversion of its pixels into a surface's format.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "l10n/file_ops.h"
#include "platform/surface/surface.h"
#include "render/surfaces.h"

int liveDibImages = 0;

namespace {

constexpr int kMaxSide = 16384;
constexpr size_t kMaxFile = 256u << 20;  // larger than any picture a 640 x 480 game shows

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool readWholeFile(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = openGameFile(path);
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size >= 0 && static_cast<size_t>(size) <= kMaxFile && std::fseek(f, 0, SEEK_SET) == 0) {
            try {
                out.resize(static_cast<size_t>(size));
                ok = std::fread(out.data(), 1, out.size(), f) == out.size();
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
    }
    std::fclose(f);
    return ok;
}

}  // namespace

size_t DibImage::headerSize() const { return le32(file.data() + infoOffset); }

uint32_t DibImage::colourAt(int x, int y) const {
    int row = topDown ? y : height - 1 - y;
    const uint8_t* line = bits() + static_cast<size_t>(row) * rowStride;
    auto fromTable = [&](uint32_t index) -> uint32_t {
        if (index >= static_cast<uint32_t>(colourCount)) return 0;
        const uint8_t* entry = colourTable() + 4 * index;  // B, G, R, reserved
        return (uint32_t(entry[2]) << 16) | (uint32_t(entry[1]) << 8) | entry[0];
    };
    switch (bitCount) {
        case 1: return fromTable((line[x >> 3] >> (7 - (x & 7))) & 1);
        case 4: return fromTable((line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
        case 8: return fromTable(line[x]);
        case 16: {
            uint32_t v = le16(line + 2 * x);  // 5-5-5
            uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        }
        case 24: {
            const uint8_t* p = line + 3 * x;
            return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        default: return le32(line + 4 * x) & 0xFFFFFF;
    }
}

DibImage* loadDib(const char* path) {
    if (!path) return nullptr;
    auto* image = new (std::nothrow) DibImage;
    if (!image) return nullptr;
    auto refuse = [&]() -> DibImage* {
        delete image;
        return nullptr;
    };
    std::vector<uint8_t>& file = image->file;
    if (!readWholeFile(path, file)) return refuse();
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return refuse();
    // The stored size field is not trusted; the real size takes its place.
    uint32_t realSize = static_cast<uint32_t>(file.size());
    for (int k = 0; k < 4; ++k) file[2 + k] = static_cast<uint8_t>(realSize >> (8 * k));

    const uint8_t* info = file.data() + 14;
    uint32_t headerSize = le32(info);
    int32_t width = static_cast<int32_t>(le32(info + 4));
    int32_t height = static_cast<int32_t>(le32(info + 8));
    int bitCount = le16(info + 14);
    uint32_t compression = le32(info + 16);
    uint32_t coloursUsed = le32(info + 32);
    if (headerSize < 40 || headerSize > file.size() - 14) return refuse();
    if (compression != 0) return refuse();  // uncompressed rows only
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) {
        return refuse();
    }
    int colourCount = 0;
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
            colourCount = coloursUsed ? static_cast<int>(std::min<uint32_t>(coloursUsed, 1u << 16))
                                      : 1 << bitCount;
            if (colourCount > (1 << bitCount)) return refuse();
            break;
        case 24: colourCount = 0; break;
        case 16:
        case 32:
            // Direct colours; a colour table here is only a hint for palette displays.
            if (coloursUsed > 256) return refuse();
            colourCount = static_cast<int>(coloursUsed);
            break;
        default: return refuse();
    }
    image->infoOffset = 14;
    image->colourCount = colourCount;
    image->width = width;
    image->height = height < 0 ? -height : height;
    image->topDown = height < 0;
    image->bitCount = bitCount;
    image->rowStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    image->bitsOffset = 14 + static_cast<size_t>(headerSize) + 4 * static_cast<size_t>(colourCount);
    // Every row must be in the file; the last one may lack its padding.
    size_t lastRowBytes = (static_cast<size_t>(width) * bitCount + 7) / 8;
    size_t needed = image->bitsOffset + image->rowStride * (image->height - 1) + lastRowBytes;
    if (image->bitsOffset > file.size() || needed > file.size()) return refuse();
    ++liveDibImages;
    return image;
}

void freeDib(DibImage* image) {
    if (!image) return;
    --liveDibImages;
    delete image;
}

void drawDib(const DibImage& image, Surface* surface, int x, int y, int sourceX, int sourceY,
             int width, int height) {
    if (!surface) return;
    if (width == 0) width = image.width;
    if (height == 0) height = image.height;
    if (width < 0 || height < 0) return;
    uint8_t* base = platform::lockPixels(surface);
    if (!base) return;
    const int bytes = platform::bytesPerPixel(surface->format);
    for (int row = 0; row < height; ++row) {
        int sy = sourceY + row, dy = y + row;
        if (sy < 0 || sy >= image.height || dy < 0 || dy >= surface->height) continue;
        uint8_t* line = base + static_cast<size_t>(dy) * surface->pitch;
        for (int col = 0; col < width; ++col) {
            int sx = sourceX + col, dx = x + col;
            if (sx < 0 || sx >= image.width || dx < 0 || dx >= surface->width) continue;
            uint32_t rgb = image.colourAt(sx, sy);
            uint32_t pixel = platform::packRgb(surface->format, rgb >> 16, rgb >> 8, rgb);
            uint8_t* p = line + static_cast<size_t>(dx) * bytes;
            for (int k = 0; k < bytes; ++k) p[k] = static_cast<uint8_t>(pixel >> (8 * k));
        }
    }
    platform::unlockPixels(surface);
}

int drawBmpFile(const char* path, Surface* surface, int x, int y, int sourceX, int sourceY,
                int width, int height) {
    DibImage* image = loadDib(path);
    if (!image) return 0;
    drawDib(*image, surface, x, y, sourceX, sourceY, width, height);
    freeDib(image);
    return 1;
}

Surface* loadBmpSurface(const char* path) {
    DibImage* image = loadDib(path);
    if (!image) return nullptr;
    Surface* surface = createSurface(image->width, image->height, 1);
    if (surface) drawDib(*image, surface, 0, 0, 0, 0, image->width, image->height);
    freeDib(image);
    return surface;
}
