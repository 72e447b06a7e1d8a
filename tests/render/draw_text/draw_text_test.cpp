// Outlined text: the cell, the outline colour and the picture it makes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "l10n/text_bridge.h"
#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "render/draw_text.h"

namespace {

using platform::PixelFormat;

// Decodes the PNG through libpng's simplified API as 8-bit RGB, three bytes per pixel, and packs
// each pixel into 0xRRGGBB so it compares directly with picture(). It returns false if either the
// header read or the pixel read fails, and width and height are set only after both succeed.
bool readPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    }
    return true;
}

// Reads the surface row by row from the top, turning each native pixel into 0xRRGGBB, so surfaces
// of different formats give comparable vectors.
std::vector<uint32_t> picture(Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) out.push_back(platform::unpackRgb(s->format, platform::readPixel(s, x, y)));
    }
    return out;
}

// A failed conversion is recorded as a test failure but does not stop the test; the caller still
// gets whatever text holds.
std::string gameText(const char* utf8) {
    std::string text;
    EXPECT_TRUE(toGameText(utf8, text)) << utf8;
    return text;
}

// The fixture: one line of mixed text on a small black surface.
Surface* drawFixture(PixelFormat format) {
    // A 200 x 32 surface with text of height 20 drawn at (6, 6); the golden picture has the same
    // size.
    Surface* s = platform::makeSurface(200, 32, format);
    drawText(s, 20, 6, 6, gameText("Velmor 你好，赛车!").c_str());
    return s;
}

TEST(DrawText, MatchesTheGoldenPictureOnEveryFormat) {
    const std::string golden = std::string(VELMOR_GOLDEN_DIR) + "/draw_text_20.png";
    Surface* reference = drawFixture(PixelFormat::Xrgb8888);
    // With VELMOR_UPDATE_GOLDEN set, the golden file is rewritten from the Xrgb8888 drawing before
    // it is read back, so that run compares the formats against the new picture.
    if (std::getenv("VELMOR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::writePng(golden, picture(reference).data(), 200, 32));
    }
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(golden, expected, w, h)) << golden;
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 32);
    for (auto format : {PixelFormat::Xrgb8888, PixelFormat::Rgb888, PixelFormat::Rgb565}) {
        Surface* s = drawFixture(format);
        std::vector<uint32_t> got = picture(s);
        // Anti-aliased edges may differ a little between FreeType versions and the 5-6-5
        // format loses low bits; the shapes must not.
        int tolerance = format == PixelFormat::Rgb565 ? 12 : 2;
        // Counts pixels with any channel more than the tolerance away; the break counts a pixel
        // once even if all three channels differ. At most 1% may differ: 6400 / 100 = 64 pixels.
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            for (int shift : {16, 8, 0}) {
                int a = static_cast<int>((got[i] >> shift) & 0xFF);
                int b = static_cast<int>((expected[i] >> shift) & 0xFF);
                if (std::abs(a - b) > tolerance) {
                    ++off;
                    break;
                }
            }
        }
        EXPECT_LE(off, static_cast<int>(got.size() / 100)) << "format " << static_cast<int>(format);
        platform::destroySurface(s);
    }
    platform::destroySurface(reference);
}

TEST(DrawText, WhiteTextInADarkBlueOutline) {
    Surface* s = drawFixture(PixelFormat::Xrgb8888);
    int white = 0, outline = 0, other = 0;
    for (uint32_t p : picture(s)) {
        // Exact white is the glyph body and exact 0x000050 the outline; black (0) is the untouched
        // background.
        if (p == 0xFFFFFF) {
            ++white;
        } else if (p == 0x000050) {
            ++outline;
        } else if (p != 0) {
            // Edges: blends of the outline with black or with white; never red or green
            // beyond the white's share.
            uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Blends of white and the outline keep red equal to green and blue no lower. Example:
            // half of 0xFFFFFF over 0x000050 gives about 0x7F7FA7.
            EXPECT_EQ(r, g) << std::hex << p;
            EXPECT_GE(b, r) << std::hex << p;
            ++other;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(outline, 100);
    platform::destroySurface(s);
}

TEST(DrawText, FixedPitchCellsOfHalfTheHeight) {
    for (int height : {16, 20, 24}) {
        Surface* s = platform::makeSurface(160, 40, PixelFormat::Xrgb8888);
        drawText(s, height, 10, 8, "MMMM");
        int left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (!platform::readPixel(s, x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // Four cells of height / 2, one pixel of outline either side.
        EXPECT_GE(left, 10 - 1) << height;
        // For height 20 each cell is 10 pixels, so four cells end at x = 50; the outline allows
        // 51, and right > 40 proves the fourth M left ink.
        EXPECT_LE(right, 10 + 4 * (height / 2) + 1) << height;
        EXPECT_GT(right, 10 + 3 * (height / 2)) << height;
        EXPECT_GE(top, 8 - 1) << height;
        EXPECT_LE(bottom, 8 + height + 1) << height;
        platform::destroySurface(s);
    }
}

TEST(DrawText, NothingForAnEmptyOrMissingText) {
    Surface* s = platform::makeSurface(40, 30, PixelFormat::Rgb565);
    drawText(s, 20, 0, 0, "");
    drawText(s, 20, 0, 0, nullptr);
    drawText(nullptr, 20, 0, 0, "A");
    // The two empty texts and the null surface must leave every byte of the 5-6-5 surface at zero.
    for (uint8_t byte : s->memory) ASSERT_EQ(byte, 0);
    // Text running off the surface is clipped.
    drawText(s, 20, 30, 20, "ABCDEFGH");
    platform::destroySurface(s);
}

}  // namespace

namespace {

TEST(DrawText, OnTheScreenTheFinishedTextShowsOnce) {
    platform::TestHost host;
    ASSERT_TRUE(platform::openScreen(PixelFormat::Rgb565, false));
    drawText(platform::screenPrimary(), 20, 10, 10, "Velmor");
    // Drawing straight onto the screen's primary surface presents exactly one frame, not one per
    // glyph or per outline pass.
    EXPECT_EQ(host.window().presentedCount(), 1u);
    platform::closeScreen();
}

}  // namespace
