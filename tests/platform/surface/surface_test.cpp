#include "platform/surface/surface.h"

#include <gtest/gtest.h>

#include "platform/testhost/test_host.h"

using platform::PixelFormat;

namespace {

struct FormatCase {
    PixelFormat format;
    const char* name;
};

const FormatCase kFormats[] = {
    {PixelFormat::Rgb565, "565"},
    {PixelFormat::Rgb888, "24bit"},
    {PixelFormat::Xrgb8888, "32bit"},
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    PixelFormat format() const { return GetParam().format; }
    uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) const { return platform::packRgb(format(), r, g, b); }
};

TEST_P(EveryFormat, KeyedCopyLeavesBlackSourcePixelsOut) {
    Surface* src = platform::makeSurface(4, 2, format());
    Surface* dst = platform::makeSurface(4, 2, format());
    ASSERT_TRUE(src && dst);
    const uint32_t red = rgb(255, 0, 0), grey = rgb(80, 80, 80), nearBlack = rgb(8, 4, 8);
    platform::fillRect(dst, 0, 0, 4, 2, grey);
    platform::writePixel(src, 1, 0, red);
    platform::writePixel(src, 3, 1, nearBlack);  // not black: must be copied
    ASSERT_TRUE(platform::copyRect(dst, 0, 0, src, 0, 0, 4, 2, true));
    EXPECT_EQ(platform::readPixel(dst, 0, 0), grey);
    EXPECT_EQ(platform::readPixel(dst, 1, 0), red);
    EXPECT_EQ(platform::readPixel(dst, 3, 1), nearBlack);
    EXPECT_EQ(platform::readPixel(dst, 2, 1), grey);
    // Unkeyed, black is copied like any colour.
    platform::copyRect(dst, 0, 0, src, 0, 0, 4, 2, false);
    EXPECT_EQ(platform::readPixel(dst, 0, 0), 0u);
    platform::destroySurface(src);
    platform::destroySurface(dst);
}

TEST_P(EveryFormat, CopyWithinOneSurfaceScrollsBothWays) {
    Surface* s = platform::makeSurface(3, 6, format());
    for (int y = 0; y < 6; ++y) platform::fillRect(s, 0, y, 3, 1, rgb(0, 0, 8 * (y + 1)));
    std::vector<uint32_t> rows;
    for (int y = 0; y < 6; ++y) rows.push_back(platform::readPixel(s, 1, y));
    // Up by two rows (the text window's scroll), then down by two.
    platform::copyRect(s, 0, 0, s, 0, 2, 3, 4, false);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(platform::readPixel(s, 2, y), rows[y + 2]) << y;
    platform::copyRect(s, 0, 2, s, 0, 0, 3, 4, false);
    for (int y = 2; y < 6; ++y) EXPECT_EQ(platform::readPixel(s, 0, y), rows[y]) << y;
    platform::destroySurface(s);
}

TEST_P(EveryFormat, RectanglesAreClippedToBothSurfaces) {
    Surface* src = platform::makeSurface(4, 4, format());
    Surface* dst = platform::makeSurface(4, 4, format());
    platform::fillRect(src, -10, -10, 100, 100, rgb(255, 255, 255));
    EXPECT_EQ(platform::readPixel(src, 3, 3), rgb(255, 255, 255));
    // Part of the source rectangle lies outside the source, part of the target outside dst:
    // source (0, 0) still lands on (2, 2).
    EXPECT_TRUE(platform::copyRect(dst, 1, 1, src, -1, -1, 8, 8, false));
    EXPECT_EQ(platform::readPixel(dst, 2, 2), rgb(255, 255, 255));
    EXPECT_EQ(platform::readPixel(dst, 3, 3), rgb(255, 255, 255));
    EXPECT_EQ(platform::readPixel(dst, 1, 1), 0u);
    EXPECT_FALSE(platform::copyRect(dst, 2, 2, src, -2, -2, 4, 4, false));
    EXPECT_FALSE(platform::copyRect(dst, 4, 0, src, 0, 0, 2, 2, false));
    EXPECT_FALSE(platform::copyRect(dst, 0, 0, src, 0, 0, 0, 2, false));
    EXPECT_FALSE(platform::fillRect(dst, 0, 0, -1, 3, 0));
    platform::destroySurface(src);
    platform::destroySurface(dst);
}

TEST_P(EveryFormat, RowsAreWidthTimesBytesApart) {
    Surface* s = platform::makeSurface(13, 3, format());
    EXPECT_EQ(s->pitch, 13 * platform::bytesPerPixel(format()));
    uint8_t* p = platform::lockPixels(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s->locks, 1);
    platform::unlockPixels(s);
    EXPECT_EQ(s->locks, 0);
    platform::destroySurface(s);
}

TEST_P(EveryFormat, CoverageBlendsTowardsTheColour) {
    Surface* s = platform::makeSurface(3, 1, format());
    const uint8_t coverage[3] = {0, 128, 255};
    platform::blendCoverage(s, 0, 0, coverage, 3, 1, 3, 0xFFFFFF);
    EXPECT_EQ(platform::readPixel(s, 0, 0), 0u);
    EXPECT_EQ(platform::readPixel(s, 2, 0), rgb(255, 255, 255));
    uint32_t middle = platform::unpackRgb(format(), platform::readPixel(s, 1, 0));
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 128, 8);
    platform::destroySurface(s);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Surface, MixedFormatCopyConverts) {
    Surface* s16 = platform::makeSurface(2, 1, PixelFormat::Rgb565);
    Surface* s32 = platform::makeSurface(2, 1, PixelFormat::Xrgb8888);
    platform::writePixel(s32, 0, 0, 0xFF8000);
    platform::copyRect(s16, 0, 0, s32, 0, 0, 2, 1, false);
    EXPECT_EQ(platform::readPixel(s16, 0, 0), platform::packRgb(PixelFormat::Rgb565, 255, 128, 0));
    platform::destroySurface(s16);
    platform::destroySurface(s32);
}

TEST(Surface, RefusesUnusableSizes) {
    EXPECT_EQ(platform::makeSurface(0, 10, PixelFormat::Rgb565), nullptr);
    EXPECT_EQ(platform::makeSurface(10, -1, PixelFormat::Rgb565), nullptr);
    EXPECT_EQ(platform::makeSurface(100000, 10, PixelFormat::Rgb565), nullptr);
    platform::destroySurface(nullptr);
}

TEST(Surface, FiveSixFiveTruncatesAndWidens) {
    EXPECT_EQ(platform::packRgb(PixelFormat::Rgb565, 255, 255, 255), 0xFFFFu);
    EXPECT_EQ(platform::packRgb(PixelFormat::Rgb565, 7, 3, 7), 0u);
    EXPECT_EQ(platform::unpackRgb(PixelFormat::Rgb565, 0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(platform::unpackRgb(PixelFormat::Rgb565, 0xF800), 0xFF0000u);
}

TEST(Screen, ChangesToThePrimaryShowAtOnce) {
    platform::TestHost host;
    ASSERT_TRUE(platform::openScreen(PixelFormat::Rgb565, false));
    Surface* primary = platform::screenPrimary();
    Surface* back = platform::screenBack();
    ASSERT_TRUE(primary && back);
    platform::fillRect(back, 0, 0, 640, 480, 0x001F);
    EXPECT_EQ(host.window().presentedCount(), 0u);  // the back buffer is not on screen
    platform::copyRect(primary, 0, 0, back, 0, 0, 640, 480, false);
    ASSERT_EQ(host.window().presentedCount(), 1u);
    EXPECT_EQ(host.window().frames().back().at(5, 5), 0x0000FFu);
    platform::lockPixels(primary);
    platform::unlockPixels(primary);
    EXPECT_EQ(host.window().presentedCount(), 2u);
    platform::flipScreen();  // no flip chain: nothing happens
    EXPECT_EQ(host.window().presentedCount(), 2u);
    platform::closeScreen();
    EXPECT_EQ(platform::screenPrimary(), nullptr);
}

TEST(Screen, FlipSwapsTheBuffers) {
    platform::TestHost host;
    ASSERT_TRUE(platform::openScreen(PixelFormat::Xrgb8888, true));
    Surface* primary = platform::screenPrimary();
    Surface* back = platform::screenBack();
    platform::fillRect(back, 0, 0, 640, 480, 0x00FF00);
    platform::flipScreen();
    EXPECT_EQ(platform::screenPrimary(), primary);
    EXPECT_EQ(platform::readPixel(primary, 10, 10), 0x00FF00u);
    EXPECT_EQ(platform::readPixel(back, 10, 10), 0u);  // the old front buffer
    EXPECT_EQ(host.window().frames().back().at(639, 479), 0x00FF00u);
    platform::closeScreen();
}

}  // namespace
