// The BMP reader and the conversion of its pixels into a surface's format.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "l10n/file_ops.h"
#include "platform/surface/surface.h"
#include "render/surfaces.h"

int liveDibImages = 0;

namespace {

// The largest picture, at 32 bits per pixel, and room for headers, a colour table and a gap.
constexpr size_t kMaxFile = size_t(kMaxPictureSide) * kMaxPictureSide * 4 + (1u << 20);

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The file header and the info header's size fields are read first: a picture that cannot
// be used is refused before the rest of the file is read into memory.
bool readFile(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = openGameFile(path);
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        constexpr size_t kHead = 14 + 16;  // through the info header's bit count
        if (size >= static_cast<long>(kHead) && static_cast<size_t>(size) <= kMaxFile && std::fseek(f, 0, SEEK_SET) == 0) {
            uint8_t head[kHead];
            if (std::fread(head, 1, kHead, f) == kHead) {
                const int64_t width = static_cast<int32_t>(le32(head + 18));
                const int64_t height = static_cast<int32_t>(le32(head + 22));
                const int64_t rows = height < 0 ? -height : height;
                if (width <= kMaxPictureSide && rows <= kMaxPictureSide) {
                    try {
                        out.resize(static_cast<size_t>(size));
                        std::memcpy(out.data(), head, kHead);
                        ok = std::fread(out.data() + kHead, 1, out.size() - kHead, f) == out.size() - kHead;
                    } catch (const std::bad_alloc&) {
                        ok = false;
                    }
                }
            }
        }
    }
    std::fclose(f);
    return ok;
}

// One channel of a bit-field pixel as 0..255.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift, value = (pixel & mask) >> shift;
    return static_cast<uint32_t>((uint64_t(value) * 255 + top / 2) / top);
}

// Unpacks BI_RLE8 / BI_RLE4 data into one index per pixel, rows bottom-up. Pixels the data
// skips (with a move or an early end) stay index 0; runs past a row's end are cut.
void unpackRunLength(const uint8_t* data, size_t size, bool fourBits, int width, int height,
                     std::vector<uint8_t>& out) {
    out.assign(static_cast<size_t>(width) * height, 0);
    int x = 0, y = 0;
    size_t at = 0;
    auto put = [&](uint8_t index) {
        if (x < width && y < height) out[static_cast<size_t>(y) * width + x] = index;
        ++x;
    };
    while (at + 2 <= size && y < height) {
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of one value (two alternating nibbles for 4 bits)
            for (int i = 0; i < count; ++i) put(fourBits ? ((i & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {  // end of the row
            x = 0;
            ++y;
        } else if (value == 1) {  // end of the picture
            break;
        } else if (value == 2) {  // a move right and up
            if (at + 2 > size) break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // `value` pixels stored as they are, padded to whole 16-bit words
            const size_t bytes = fourBits ? (value + 1u) / 2 : value;
            if (at + bytes > size) break;
            for (int i = 0; i < value; ++i) {
                const uint8_t b = data[at + (fourBits ? i / 2 : i)];
                put(fourBits ? ((i & 1) ? b & 15 : b >> 4) : b);
            }
            at += bytes + (bytes & 1);
        }
    }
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
    auto fromMasks = [&](uint32_t v) {
        return (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
    };
    switch (bitCount) {
        case 1: return fromTable((line[x >> 3] >> (7 - (x & 7))) & 1);
        case 4: return fromTable((line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
        case 8: return fromTable(line[x]);
        case 16: {
            uint32_t v = le16(line + 2 * x);
            if (bitFields) return fromMasks(v);
            uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;  // 5-5-5
            return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        }
        case 24: {
            const uint8_t* p = line + 3 * x;
            return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        default: return bitFields ? fromMasks(le32(line + 4 * x)) : le32(line + 4 * x) & 0xFFFFFF;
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
    if (!readFile(path, file)) return refuse();
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return refuse();
    // The stored size field is not trusted; the real size takes its place.
    uint32_t realSize = static_cast<uint32_t>(file.size());
    for (int k = 0; k < 4; ++k) file[2 + k] = static_cast<uint8_t>(realSize >> (8 * k));

    const uint8_t* info = file.data() + 14;
    const uint32_t pixelOffset = le32(file.data() + 10);
    uint32_t headerSize = le32(info);
    int32_t width = static_cast<int32_t>(le32(info + 4));
    int32_t height = static_cast<int32_t>(le32(info + 8));
    int bitCount = le16(info + 14);
    uint32_t compression = le32(info + 16);
    uint32_t coloursUsed = le32(info + 32);
    if (headerSize < 40 || headerSize > file.size() - 14) return refuse();
    if (width <= 0 || width > kMaxPictureSide || height == 0 || height < -kMaxPictureSide ||
        height > kMaxPictureSide) {
        return refuse();
    }
    const bool runLength = (compression == kRle8 && bitCount == 8) || (compression == kRle4 && bitCount == 4);
    const bool masked = (compression == kBitFields || compression == kAlphaBitFields) && (bitCount == 16 || bitCount == 32);
    if (compression != kRgb && !runLength && !masked) return refuse();
    if (runLength && height < 0) return refuse();  // run-length rows are always bottom-up

    // Bit masks: inside a larger header, or right after a 40-byte one.
    size_t tableOffset = 14 + static_cast<size_t>(headerSize);
    if (masked) {
        const size_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
        const uint8_t* masks = info + 40;
        if (headerSize < 40 + maskBytes) {
            if (tableOffset + maskBytes > file.size()) return refuse();
            tableOffset += maskBytes;
        }
        for (int k = 0; k < 3; ++k) image->masks[k] = le32(masks + 4 * k);
        image->bitFields = true;
    }

    int colourCount = 0;
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
            colourCount = coloursUsed ? static_cast<int>(std::min<uint32_t>(coloursUsed, 1u << 16))
                                      : 1 << bitCount;
            // More colours than the depth can name: only a file that says where its pixels
            // start (after the longer table) is read, using the colours it can name.
            if (colourCount > (1 << bitCount)) {
                if (pixelOffset == 0) return refuse();
                colourCount = 1 << bitCount;
            }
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
    // The pixels start where the file header says; a writer that left it 0 means right after
    // the colour table, where the game's own pictures have them. A table the offset cuts
    // short keeps only the entries before it.
    size_t bitsOffset = tableOffset + 4 * static_cast<size_t>(colourCount);
    if (pixelOffset != 0) {
        if (pixelOffset < tableOffset || pixelOffset > file.size()) return refuse();
        bitsOffset = pixelOffset;
        colourCount = std::min<int>(colourCount, static_cast<int>((bitsOffset - tableOffset) / 4));
    }
    image->infoOffset = 14;
    image->tableOffset = tableOffset;
    image->colourCount = colourCount;
    image->width = width;
    image->height = height < 0 ? -height : height;
    image->topDown = height < 0;
    image->bitCount = bitCount;
    image->bitsOffset = bitsOffset;
    if (bitsOffset > file.size()) return refuse();
    if (runLength) {
        unpackRunLength(file.data() + bitsOffset, file.size() - bitsOffset, compression == kRle4, width,
                        image->height, image->unpacked);
        image->bitCount = 8;
        image->rowStride = static_cast<size_t>(width);
    } else {
        image->rowStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
        // Every row must be in the file; the last one may lack its padding.
        size_t lastRowBytes = (static_cast<size_t>(width) * bitCount + 7) / 8;
        size_t needed = bitsOffset + image->rowStride * (image->height - 1) + lastRowBytes;
        if (needed > file.size()) return refuse();
    }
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
