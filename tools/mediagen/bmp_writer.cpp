/*
 * Encodes RgbImage and IndexedImage pictures as BMP file bytes. headers writes the 14-byte file
 * header and 40-byte info header for a given depth and row stride. direct writes the 24- and
 * 16-bit pictures: it walks rows from the bottom up, lets a per-pixel lambda choose the byte
 * layout, and pads each row to its stride. encodeBmp8 does the same after writing a colour table
 * of four bytes an entry. fillRect paints a rectangle clipped to the picture.
 */
#include "tools/mediagen/bmp_writer.h"

#include "tools/mediagen/output.h"

namespace mediagen {

// Rows and columns outside the picture are skipped one by one, so negative corners or oversized
// rectangles are clipped; a width or height of zero or less draws nothing.
void RgbImage::fillRect(int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; ++j) {
        if (j < 0 || j >= height) continue;
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && i < width) at(i, j) = colour;
    }
}

namespace {

std::string headers(int width, int height, int bits, uint32_t colours, uint32_t tableEntries,
                    uint32_t rowBytes) {
    uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    // Pixel data starts after both headers and the colour table: 256 entries give 14 + 40 + 1024 =
    // 1078, and direct pictures with no table give 54.
    uint32_t offset = 14 + 40 + 4 * tableEntries;
    std::string out;
    out += "BM";
    putU32(out, offset + pixelBytes);
    putU32(out, 0);
    putU32(out, offset);
    putU32(out, 40);
    putI32(out, width);
    putI32(out, height);  // positive: bottom-up
    putU16(out, 1);
    putU16(out, static_cast<uint16_t>(bits));
    putU32(out, 0);  // BI_RGB
    putU32(out, pixelBytes);
    putI32(out, 2835);  // 72 dpi
    putI32(out, 2835);
    putU32(out, colours);
    putU32(out, 0);
    return out;
}

// Rows bottom-up, each padded to four bytes; `put` appends one pixel.
template <class Put>
std::string direct(const RgbImage& image, int bits, Put put) {
    // Bytes per row are rounded up to a multiple of four: width 5 at 24 bits is 15 bytes, stored
    // as 16.
    uint32_t rowBytes = (static_cast<uint32_t>(image.width) * static_cast<uint32_t>(bits / 8) + 3) & ~3u;
    std::string out = headers(image.width, image.height, bits, 0, 0, rowBytes);
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x) put(out, image.at(x, y));
        // Zero bytes pad the row out to its stride, e.g. three 16-bit pixels (6 bytes) become 8.
        out.resize(start + rowBytes, '\0');
    }
    return out;
}

}  // namespace

std::string encodeBmp24(const RgbImage& image) {
    return direct(image, 24, [](std::string& out, uint32_t p) {
        // 0x00RRGGBB is written as blue, green, red.
        out.push_back(static_cast<char>(p & 0xFF));
        out.push_back(static_cast<char>((p >> 8) & 0xFF));
        out.push_back(static_cast<char>((p >> 16) & 0xFF));
    });
}

std::string encodeBmp16(const RgbImage& image) {
    return direct(image, 16, [](std::string& out, uint32_t p) {
        // Each channel keeps its top five bits: 0xFF8000 gives red 31, green 16, blue 0, so 0x7C00
        // | 0x0200 = 0x7E00.
        putU16(out, static_cast<uint16_t>(((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31)));
    });
}

std::string encodeBmp8(const IndexedImage& image) {
    uint32_t entries = static_cast<uint32_t>(image.palette.size());
    // An empty palette, or one past 256 entries, yields an empty string instead of a picture.
    if (entries == 0 || entries > 256) return {};
    uint32_t rowBytes = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    std::string out = headers(image.width, image.height, 8, entries == 256 ? 0 : entries,
                              entries, rowBytes);
    // Table entries are stored blue, green, red, then a zero byte.
    for (uint32_t c : image.palette) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
        out.push_back(static_cast<char>((c >> 16) & 0xFF));
        out.push_back('\0');
    }
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            // indices are top row first, so counting y down from height - 1 writes the file
            // bottom-up.
            uint8_t index = image.indices[size_t(y) * size_t(image.width) + size_t(x)];
            // An index past the table would make readers look outside it.
            out.push_back(static_cast<char>(index < entries ? index : 0));
        }
        out.resize(start + rowBytes, '\0');
    }
    return out;
}

}  // namespace mediagen
