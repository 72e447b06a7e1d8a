/*
 * Writes an array of packed pixel words to a PNG file with libpng, one 8-bit row at a time. Each
 * word's red, green and blue bytes (and, when alpha is kept, its top byte) become the row's
 * channels. A libpng error long-jumps back to the setjmp, which frees the write structures and
 * returns false; the file is closed by its unique_ptr on every return.
 */
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/testhost/test_host.h"

namespace platform {

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, PngAlpha alpha) {
    if (!pixels || width <= 0 || height <= 0) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Three bytes per pixel, or four with PngAlpha::Kept; a width of 640 gives a 1920- or
    // 2560-byte row.
    std::vector<uint8_t> row(static_cast<size_t>(width) * (alpha == PngAlpha::Kept ? 4 : 3));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Taken from the row after setjmp, so a longjmp cannot leave it stale.
    const size_t channels = row.size() / static_cast<size_t>(width);
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            uint8_t* out = &row[channels * x];
            // The words are 0x00RRGGBB (or 0xAARRGGBB), so bits 16..23 are red: 0x00FF8000 writes
            // 255, 128, 0.
            out[0] = static_cast<uint8_t>(src[x] >> 16);
            out[1] = static_cast<uint8_t>(src[x] >> 8);
            out[2] = static_cast<uint8_t>(src[x]);
            if (channels == 4) out[3] = static_cast<uint8_t>(src[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace platform
