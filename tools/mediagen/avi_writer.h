// The opening movie's file: an AVI with one video stream of 8-bit palette pictures in
// Microsoft RLE8 (every frame a key frame) and one PCM sound stream, with an index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mediagen/bmp_writer.h"

namespace mediagen {

// Up to `colours` colours (0x00RRGGBB) for a set of pictures, by median cut over their
// pixels; the darkest becomes pure black and the table is padded to 256 entries.
std::vector<uint32_t> buildPalette(const std::vector<RgbImage>& frames, int colours = 256);
// The median cut itself: at most `colours` entries, each the mean of its pixels.
std::vector<uint32_t> medianCut(const std::vector<RgbImage>& frames, int colours);

// Nearest palette entry for every pixel (through a 15-bit colour lookup).
class Quantizer {
public:
    explicit Quantizer(const std::vector<uint32_t>& palette);
    std::vector<uint8_t> map(const RgbImage& image) const;

private:
    std::vector<uint8_t> lookup_;  // 32768 entries
};

// One picture of palette indices (rows top first) as BI_RLE8 data, rows bottom-up.
std::string encodeRle8(const std::vector<uint8_t>& indices, int width, int height);
// The reverse, for checks; indices of pixels the data leaves out are 0.
std::vector<uint8_t> decodeRle8(const std::string& data, int width, int height);

struct AviMovie {
    int width = 0, height = 0;
    int framesPerSecond = 12;
    std::vector<uint32_t> palette;       // 256 entries
    std::vector<std::string> frames;     // RLE8 data per frame
    int soundRate = 44100;               // 16-bit stereo
    std::vector<int16_t> sound;          // interleaved
};

std::string encodeAvi(const AviMovie& movie);

}  // namespace mediagen
