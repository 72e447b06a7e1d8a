// The BMP reader and the pictures drawn from it.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "support/temp_folder.h"

namespace {

void put32(std::string& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
}
void put16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}

// A BMP of `bits` per pixel whose pixel (x, y) counted from the top is `index(x, y)` (an
// index for palette images, 0x00RRGGBB otherwise).
struct BmpSpec {
    int width = 4, height = 3, bits = 24;
    bool topDown = false;
    uint32_t coloursUsed = 0;
    int paletteEntries = 0;  // entries actually written
    uint32_t compression = 0;
    std::string magic = "BM";
};

template <typename Pixel>
std::string makeBmp(const BmpSpec& spec, Pixel pixel, const std::vector<uint32_t>& palette = {}) {
    size_t stride = ((static_cast<size_t>(spec.width) * spec.bits + 31) / 32) * 4;
    size_t tableBytes = 4 * static_cast<size_t>(spec.paletteEntries);
    std::string b(14 + 40 + tableBytes + stride * spec.height, '\0');
    b[0] = spec.magic[0];
    b[1] = spec.magic[1];
    put32(b, 2, 12345);  // a wrong size: the reader must not trust it
    put32(b, 10, 0);     // a wrong offset: the reader must not use it
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(spec.width));
    put32(b, 22, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
    put16(b, 26, 1);
    put16(b, 28, static_cast<uint32_t>(spec.bits));
    put32(b, 30, spec.compression);
    put32(b, 46, spec.coloursUsed);
    for (int i = 0; i < spec.paletteEntries; ++i) {
        uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        put32(b, 54 + 4 * i, c);  // B, G, R, 0 in memory
    }
    size_t bits = 54 + tableBytes;
    for (int y = 0; y < spec.height; ++y) {
        int fileRow = spec.topDown ? y : spec.height - 1 - y;
        size_t row = bits + stride * fileRow;
        for (int x = 0; x < spec.width; ++x) {
            uint32_t v = pixel(x, y);
            switch (spec.bits) {
                case 1: b[row + x / 8] = static_cast<char>(b[row + x / 8] | (v & 1) << (7 - x % 8)); break;
                case 4: b[row + x / 2] = static_cast<char>(b[row + x / 2] | (v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: b[row + x] = static_cast<char>(v); break;
                case 24:
                    b[row + 3 * x] = static_cast<char>(v);
                    b[row + 3 * x + 1] = static_cast<char>(v >> 8);
                    b[row + 3 * x + 2] = static_cast<char>(v >> 16);
                    break;
                case 32: put32(b, row + 4 * x, v); break;
            }
        }
    }
    return b;
}

uint32_t distinct(int x, int y) { return (uint32_t(40 * x + 10) << 16) | (uint32_t(60 * y + 5) << 8) | 0x80; }

class BmpTest : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        ASSERT_EQ(startDirectDraw(32, 0), 1);
    }
    void TearDown() override { releaseDisplay(); }

    std::string write(const std::string& name, const std::string& bytes) {
        writeFileBytes(folder.file(name), bytes);
        return folder.file(name);
    }
    static uint32_t rgbAt(Surface* s, int x, int y) {
        return platform::unpackRgb(s->format, platform::readPixel(s, x, y));
    }

    platform::TestHost host;
    TempFolder folder;
};

TEST_F(BmpTest, TwentyFourBitRowsFollowTheHeaderDirectly) {
    BmpSpec spec;
    auto path = write("a.bmp", makeBmp(spec, distinct));
    DibImage* image = loadDib(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->colourCount, 0);
    EXPECT_EQ(image->bitsOffset, 54u);
    // The size field now holds the real size.
    const uint8_t* f = image->file.data();
    EXPECT_EQ(f[2] | f[3] << 8 | f[4] << 16, static_cast<int>(image->file.size()));
    freeDib(image);
}

TEST_F(BmpTest, EightBitWithoutColoursUsedHasAFullTable) {
    BmpSpec spec;
    spec.bits = 8;
    spec.paletteEntries = 256;
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i * 0x010101);
    auto path = write("p.bmp", makeBmp(spec, [](int x, int y) { return uint32_t(x + 16 * y); }, palette));
    DibImage* image = loadDib(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->colourCount, 256);
    EXPECT_EQ(image->bitsOffset, 54u + 1024u);
    EXPECT_EQ(image->colourAt(3, 2), 35u * 0x010101u);
    freeDib(image);
}

TEST_F(BmpTest, FilesThatAreNotBitmapsAreRefused) {
    BmpSpec notBm;
    notBm.magic = "MB";
    BmpSpec rle;
    rle.bits = 8;
    rle.compression = 1;
    rle.paletteEntries = 256;
    BmpSpec tooManyColours;
    tooManyColours.bits = 4;
    tooManyColours.coloursUsed = 17;
    tooManyColours.paletteEntries = 17;
    std::string truncated = makeBmp(BmpSpec{}, distinct);
    truncated.resize(truncated.size() - 8);
    std::string hugeTable = makeBmp(BmpSpec{.bits = 8, .coloursUsed = 200, .paletteEntries = 0}, distinct);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not BM", makeBmp(notBm, distinct)},
        {"compressed", makeBmp(rle, distinct)},
        {"more colours than the depth has", makeBmp(tooManyColours, distinct)},
        {"pixel rows cut short", truncated},
        {"colour table past the end", hugeTable},
        {"header only", std::string("BM") + std::string(20, '\0')},
        {"empty", std::string()},
    };
    int before = liveDibImages;
    for (const auto& c : cases) {
        auto path = write("bad.bmp", c.bytes);
        EXPECT_EQ(loadDib(path.c_str()), nullptr) << c.name;
        Surface* s = createSurface(4, 4, 1);
        EXPECT_EQ(drawBmpFile(path.c_str(), s, 0, 0, 0, 0, 0, 0), 0) << c.name;
        EXPECT_EQ(loadBmpSurface(path.c_str()), nullptr) << c.name;
        releaseSurface(s);
    }
    EXPECT_EQ(loadDib(folder.file("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(liveDibImages, before);
}

TEST_F(BmpTest, LastRowMayLackItsPadding) {
    std::string bytes = makeBmp(BmpSpec{.width = 3, .height = 2, .bits = 24}, distinct);
    bytes.resize(bytes.size() - 3);  // 3 x 3 bytes of pixels, then 3 bytes of padding
    auto path = write("short.bmp", bytes);
    DibImage* image = loadDib(path.c_str());
    ASSERT_NE(image, nullptr);
    freeDib(image);
}

TEST_F(BmpTest, DrawTakesRowsCountedFromTheTop) {
    for (bool topDown : {false, true}) {
        BmpSpec spec{.width = 4, .height = 6, .bits = 24, .topDown = topDown};
        auto path = write("rows.bmp", makeBmp(spec, distinct));
        Surface* s = createSurface(8, 8, 1);
        // sourceY 0 and height 2: the top two rows of the image.
        ASSERT_EQ(drawBmpFile(path.c_str(), s, 1, 1, 0, 0, 0, 2), 1);
        EXPECT_EQ(rgbAt(s, 1, 1), distinct(0, 0)) << topDown;
        EXPECT_EQ(rgbAt(s, 4, 2), distinct(3, 1)) << topDown;
        EXPECT_EQ(rgbAt(s, 1, 3), 0u) << topDown;  // row 2 not drawn
        // A rectangle from the middle: sourceX 2, sourceY 3.
        ASSERT_EQ(drawBmpFile(path.c_str(), s, 0, 5, 2, 3, 2, 2), 1);
        EXPECT_EQ(rgbAt(s, 0, 5), distinct(2, 3)) << topDown;
        EXPECT_EQ(rgbAt(s, 1, 6), distinct(3, 4)) << topDown;
        releaseSurface(s);
    }
}

TEST_F(BmpTest, EveryDepthConvertsToTheSurfaceFormat) {
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    auto index = [](int x, int y) { return uint32_t((x + y) % 2); };
    auto index5 = [](int x, int y) { return uint32_t((x + 2 * y) % 5); };
    struct Case {
        BmpSpec spec;
        std::function<uint32_t(int, int)> pixel;
        std::function<uint32_t(int, int)> expected;
    };
    auto fromPalette = [&](auto f) { return [=](int x, int y) { return palette[f(x, y)]; }; };
    const Case cases[] = {
        {{.width = 11, .height = 3, .bits = 1, .paletteEntries = 2}, index, fromPalette(index)},
        {{.width = 7, .height = 3, .bits = 4, .coloursUsed = 5, .paletteEntries = 5}, index5, fromPalette(index5)},
        {{.width = 5, .height = 3, .bits = 8, .coloursUsed = 5, .paletteEntries = 5}, index5, fromPalette(index5)},
        {{.width = 5, .height = 3, .bits = 24}, distinct, distinct},
        {{.width = 5, .height = 3, .bits = 32}, distinct, distinct},
    };
    for (const Case& c : cases) {
        auto path = write("d.bmp", makeBmp(c.spec, c.pixel, palette));
        Surface* s = loadBmpSurface(path.c_str());
        ASSERT_NE(s, nullptr) << c.spec.bits;
        EXPECT_EQ(surfaceSize(s).width, c.spec.width);
        EXPECT_EQ(surfaceSize(s).height, c.spec.height);
        for (int y = 0; y < c.spec.height; ++y) {
            for (int x = 0; x < c.spec.width; ++x) {
                ASSERT_EQ(rgbAt(s, x, y), c.expected(x, y)) << c.spec.bits << " bits at " << x << "," << y;
            }
        }
        releaseSurface(s);
    }
}

TEST_F(BmpTest, PaletteIndexBeyondTheTableIsBlack) {
    BmpSpec spec{.width = 2, .height = 1, .bits = 8, .coloursUsed = 2, .paletteEntries = 2};
    auto path = write("i.bmp", makeBmp(spec, [](int x, int) { return uint32_t(x ? 200 : 1); },
                                        {0x000000, 0x123456}));
    Surface* s = loadBmpSurface(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rgbAt(s, 0, 0), 0x123456u);
    EXPECT_EQ(rgbAt(s, 1, 0), 0u);
    releaseSurface(s);
}

TEST_F(BmpTest, DrawingIsClippedToImageAndSurface) {
    auto path = write("c.bmp", makeBmp(BmpSpec{.width = 4, .height = 4, .bits = 24}, distinct));
    Surface* s = createSurface(3, 3, 1);
    EXPECT_EQ(drawBmpFile(path.c_str(), s, -2, -2, 0, 0, 0, 0), 1);
    EXPECT_EQ(rgbAt(s, 0, 0), distinct(2, 2));
    EXPECT_EQ(rgbAt(s, 1, 1), distinct(3, 3));
    EXPECT_EQ(drawBmpFile(path.c_str(), s, 0, 0, 3, 3, 5, 5), 1);
    EXPECT_EQ(rgbAt(s, 0, 0), distinct(3, 3));
    releaseSurface(s);
}

TEST_F(BmpTest, LiveImagesAreCounted) {
    auto path = write("n.bmp", makeBmp(BmpSpec{}, distinct));
    int before = liveDibImages;
    DibImage* a = loadDib(path.c_str());
    DibImage* b = loadDib(path.c_str());
    EXPECT_EQ(liveDibImages, before + 2);
    freeDib(a);
    freeDib(b);
    freeDib(nullptr);
    EXPECT_EQ(liveDibImages, before);
}

TEST_F(BmpTest, FileNamesMatchWithoutRegardToCase) {
    write("Title.BMP", makeBmp(BmpSpec{}, distinct));
    Surface* s = loadBmpSurface(folder.file("TITLE.bmp").c_str());
    ASSERT_NE(s, nullptr);
    releaseSurface(s);
}

// Damaged files: random header bytes and random lengths. Each load either works or is
// refused; none may read outside the file (run under AddressSanitizer to see it).
TEST_F(BmpTest, DamagedFilesAreReadSafely) {
    BmpSpec spec{.width = 9, .height = 5, .bits = 4, .coloursUsed = 16, .paletteEntries = 16};
    const std::string good = makeBmp(spec, [](int x, int y) { return uint32_t(x * y); });
    std::mt19937 random(7);
    Surface* target = createSurface(16, 16, 1);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            size_t at = 14 + random() % 48;  // inside the info header
            bytes[at] = static_cast<char>(random());
        }
        if (round % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
        auto path = write("damaged.bmp", bytes);
        if (DibImage* image = loadDib(path.c_str())) {
            ++loaded;
            drawDib(*image, target, 0, 0, 0, 0, 0, 0);
            freeDib(image);
        }
    }
    EXPECT_GT(loaded, 0);
    releaseSurface(target);
}

struct PixelCase {
    int bits;
    uint32_t colour;  // 0x00BBGGRR
    uint32_t pixel;
};

TEST(ColourToPixel, GivesTheNativeValueOnEveryDepth) {
    platform::TestHost host;
    const PixelCase cases[] = {
        {16, 0x0000FF, 0xF800}, {16, 0x00FF00, 0x07E0}, {16, 0xFF0000, 0x001F}, {16, 0xFFFFFF, 0xFFFF},
        {16, 0x000000, 0},      {24, 0x563412, 0x123456}, {32, 0x563412, 0x123456}, {32, 0xFFFFFF, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(startDirectDraw(c.bits, 0), 1);
        Surface* s = createSurface(2, 2, 1);
        EXPECT_EQ(colourToPixel(s, c.colour), c.pixel) << c.bits << " " << std::hex << c.colour;
        setColourKey(s, c.colour);
        EXPECT_EQ(s->keyLow, c.pixel);
        EXPECT_EQ(s->keyHigh, c.pixel);
        releaseSurface(s);
    }
    releaseDisplay();
}

TEST(Display2D, StartsSixteenBitsWithASeparateBackSurface) {
    platform::TestHost host;
    ASSERT_EQ(startDisplay2D(), 1);
    const PixelFormatInfo& info = pixelFormatInfo();
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.bytesPerPixel, 2);
    EXPECT_EQ(info.redMask, 0xF800u);
    EXPECT_EQ(info.greenBits, 6);
    EXPECT_EQ(info.redShift, 11);
    EXPECT_EQ(info.greenLow, 0x20u);
    EXPECT_EQ(info.rgbMask, 0xFFFFu);
    EXPECT_EQ(info.allOnes, 0xFFFFu);
    Surface* primary = primarySurface();
    ASSERT_NE(primary, nullptr);
    fillSurface(backBufferSurface(), 0x07E0);
    presentFrame();  // copies the back surface to the screen
    EXPECT_EQ(host.window().frames().back().at(320, 240), 0x00FF00u);
    releaseDisplay();
    EXPECT_EQ(primarySurface(), nullptr);
    EXPECT_EQ(createSurface(4, 4, 1), nullptr);  // no mode, no surfaces
    EXPECT_EQ(describePixelFormat(32, 0xFF0000, 0xFF00, 0xFF).allOnes, 0xFFFFFFFFu);
}

TEST(Display2D, FlipChainPresentsByFlipping) {
    platform::TestHost host;
    ASSERT_EQ(startDirectDraw(24, 1), 1);
    fillSurface(backBufferSurface(), 0xFF0000);
    presentFrame();
    EXPECT_EQ(host.window().frames().back().at(0, 0), 0xFF0000u);
    EXPECT_EQ(platform::readPixel(backBufferSurface(), 0, 0), 0u);
    EXPECT_EQ(startDirectDraw(8, 0), 0);  // no 8-bit modes
    releaseDisplay();
}

}  // namespace
