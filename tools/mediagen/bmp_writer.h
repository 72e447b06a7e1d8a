// Windows BMP pictures as the game reads them: 14-byte file header, 40-byte info header,
// colour table directly after it (8-bit only), rows bottom-up padded to four bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

// A picture in 0x00RRGGBB pixels, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    RgbImage() = default;
    RgbImage(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void fillRect(int x, int y, int w, int h, uint32_t colour);
};

// A palette picture: indices into up to 256 colours (0x00RRGGBB), rows top to bottom.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
};

std::string encodeBmp24(const RgbImage& image);
// 16 bits a pixel, 5-5-5 (the BI_RGB layout of 16-bit pictures): each channel keeps its top
// five bits.
std::string encodeBmp16(const RgbImage& image);
// The colour table holds exactly palette.size() entries and the header's colours-used field
// says so, unless the palette has all 256 entries (then colours-used is 0, as is usual).
std::string encodeBmp8(const IndexedImage& image);

}  // namespace mediagen
