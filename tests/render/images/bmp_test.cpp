// The BMP reader and the pictures drawn from it.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "support/alloc_counter.h"
#include "support/temp_folder.h"

namespace {

// Writes v little-endian, low byte first, as BMP headers store it.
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
    // The defaults describe a 4 x 3, 24-bit, bottom-up picture with no colour table.
    int width = 4, height = 3, bits = 24;
    bool topDown = false;
    uint32_t coloursUsed = 0;
    // Written regardless of coloursUsed or the depth, so a file can announce a different table
    // length than it holds.
    int paletteEntries = 0;  // entries actually written
    uint32_t compression = 0;
    std::string magic = "BM";
};

template <typename Pixel>
std::string makeBmp(const BmpSpec& spec, Pixel pixel, const std::vector<uint32_t>& palette = {}) {
    // Each row is rounded up to a whole number of 4-byte words. For example, 11 pixels at 1 bit
    // give (11 + 31) / 32 * 4 = 4 bytes, and 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes.
    size_t stride = ((static_cast<size_t>(spec.width) * spec.bits + 31) / 32) * 4;
    size_t tableBytes = 4 * static_cast<size_t>(spec.paletteEntries);
    std::string b(14 + 40 + tableBytes + stride * spec.height, '\0');
    b[0] = spec.magic[0];
    b[1] = spec.magic[1];
    put32(b, 2, 12345);  // a wrong size: the reader must not trust it
    put32(b, 10, 0);     // a wrong offset: the reader must not use it
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(spec.width));
    // A negative height marks a top-down file; the cast stores it in two's complement.
    put32(b, 22, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
    put16(b, 26, 1);
    put16(b, 28, static_cast<uint32_t>(spec.bits));
    put32(b, 30, spec.compression);
    put32(b, 46, spec.coloursUsed);
    for (int i = 0; i < spec.paletteEntries; ++i) {
        uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        put32(b, 54 + 4 * i, c);  // B, G, R, 0 in memory
    }
    // The pixel rows follow the header and the table with no gap, at 54 + 4 * paletteEntries.
    size_t bits = 54 + tableBytes;
    for (int y = 0; y < spec.height; ++y) {
        // y counts from the top, so a bottom-up file stores the top row last.
        int fileRow = spec.topDown ? y : spec.height - 1 - y;
        size_t row = bits + stride * fileRow;
        for (int x = 0; x < spec.width; ++x) {
            uint32_t v = pixel(x, y);
            switch (spec.bits) {
                // Pixels are ORed into the zeroed buffer, most significant bit first: pixel 0 of a
                // byte is bit 7 and pixel 7 is bit 0.
                case 1: b[row + x / 8] = static_cast<char>(b[row + x / 8] | (v & 1) << (7 - x % 8)); break;
                // An even x takes the high nibble and an odd x the low one.
                case 4: b[row + x / 2] = static_cast<char>(b[row + x / 2] | (v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: b[row + x] = static_cast<char>(v); break;
                case 24:
                    // 0x00RRGGBB is stored low byte first, giving blue, green, red in the file.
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

// A BMP laid out piece by piece, for the layouts makeBmp does not write: any info header
// size, bit masks, a colour table of any length, a gap before the pixels and the pixel
// offset of the file header (0 leaves it unset).
struct RawBmp {
    int width = 4, height = 3, bits = 8;
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> masks;     // inside a larger header, else right after the header
    std::vector<uint32_t> palette;   // written as it is
    size_t gap = 0;                  // junk bytes between the table and the pixels
    std::string pixels;              // rows as stored
    int64_t offset = -1;             // -1: where the pixels really start; else this value

    // The 14-byte file header and an info header of headerSize bytes come first; the masks, colour
    // table and gap follow in tail, then the pixels.
    std::string bytes() const {
        std::string b(14 + headerSize, '\0');
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 14, headerSize);
        put32(b, 18, static_cast<uint32_t>(width));
        put32(b, 22, static_cast<uint32_t>(height));
        put16(b, 26, 1);
        put16(b, 28, static_cast<uint32_t>(bits));
        put32(b, 30, compression);
        put32(b, 46, coloursUsed);
        std::string tail;
        for (size_t k = 0; k < masks.size(); ++k) {
            // Masks go inside the header when it has room for them after its first 40 bytes (a
            // 124-byte header holds three at offset 54). With a 40-byte header they follow it,
            // ahead of the colour table.
            if (headerSize >= 40 + 4 * masks.size()) {
                put32(b, 54 + 4 * k, masks[k]);
            } else {
                tail.resize(tail.size() + 4);
                put32(tail, tail.size() - 4, masks[k]);
            }
        }
        for (uint32_t c : palette) {
            tail.resize(tail.size() + 4);
            put32(tail, tail.size() - 4, c);
        }
        tail += std::string(gap, '\xA5');
        b += tail;
        // Set last so the default offset is the true start of the pixels. For example, 256 table
        // entries and a 100-byte gap give 14 + 40 + 1024 + 100 = 1178.
        put32(b, 10, offset >= 0 ? static_cast<uint32_t>(offset) : static_cast<uint32_t>(b.size()));
        // Pixels are appended as given; nothing pads the rows.
        return b + pixels;
    }
};

// Gives each position its own colour with blue 0x80; red and green stay below 256 while x ≤ 6 and
// y ≤ 4. For example, (3, 1) gives red 130 and green 65, which is 0x824180.
uint32_t distinct(int x, int y) { return (uint32_t(40 * x + 10) << 16) | (uint32_t(60 * y + 5) << 8) | 0x80; }

// SetUp points the program folder at the temporary folder and starts a 32-bit display without a
// flip chain; TearDown releases it. The host and folder members are built before SetUp runs.
class BmpTest : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        ASSERT_EQ(startDirectDraw(32, 0), 1);
    }
    void TearDown() override { releaseDisplay(); }

    // Returns the full path for the loaders; the result of the write itself is not checked.
    std::string write(const std::string& name, const std::string& bytes) {
        writeFileBytes(folder.file(name), bytes);
        return folder.file(name);
    }
    // Turns the surface's native pixel into 0xRRGGBB for comparison with distinct() and palette
    // values.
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
    // A 24-bit picture has no table, so the pixels sit right after the 54 header bytes even though
    // the file's offset field says 0.
    EXPECT_EQ(image->colourCount, 0);
    EXPECT_EQ(image->bitsOffset, 54u);
    // The size field now holds the real size.
    const uint8_t* f = image->file.data();
    // Reads the low three bytes of the size field, which the loader has replaced: makeBmp wrote
    // 12345 there.
    EXPECT_EQ(f[2] | f[3] << 8 | f[4] << 16, static_cast<int>(image->file.size()));
    freeDib(image);
}

TEST_F(BmpTest, EightBitWithoutColoursUsedHasAFullTable) {
    BmpSpec spec;
    spec.bits = 8;
    spec.paletteEntries = 256;
    std::vector<uint32_t> palette(256);
    // A grey ramp: entry i is i * 0x010101, so the index at (3, 2), 3 + 16 * 2 = 35, reads as
    // 0x232323.
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i * 0x010101);
    auto path = write("p.bmp", makeBmp(spec, [](int x, int y) { return uint32_t(x + 16 * y); }, palette));
    DibImage* image = loadDib(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->colourCount, 256);
    // The pixels follow 256 four-byte entries: 54 + 1024.
    EXPECT_EQ(image->bitsOffset, 54u + 1024u);
    EXPECT_EQ(image->colourAt(3, 2), 35u * 0x010101u);
    freeDib(image);
}

TEST_F(BmpTest, FilesThatAreNotBitmapsAreRefused) {
    BmpSpec notBm;
    notBm.magic = "MB";
    BmpSpec jpeg;
    jpeg.bits = 24;
    jpeg.compression = 4;  // a JPEG inside
    BmpSpec rle24;
    rle24.bits = 24;
    rle24.compression = 1;  // run-length is for 8 and 4 bits only
    BmpSpec tooManyColours;
    tooManyColours.bits = 4;
    tooManyColours.coloursUsed = 17;
    tooManyColours.paletteEntries = 17;
    std::string truncated = makeBmp(BmpSpec{}, distinct);
    truncated.resize(truncated.size() - 8);
    // Announces 200 colours but writes no table; the file is 54 + 12 bytes long, far short of the
    // 800 table bytes.
    std::string hugeTable = makeBmp(BmpSpec{.bits = 8, .coloursUsed = 200, .paletteEntries = 0}, distinct);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not BM", makeBmp(notBm, distinct)},
        {"JPEG inside", makeBmp(jpeg, distinct)},
        {"run-length with 24 bits", makeBmp(rle24, distinct)},
        {"more colours than the depth has", makeBmp(tooManyColours, distinct)},
        {"pixel rows cut short", truncated},
        {"colour table past the end", hugeTable},
        {"header only", std::string("BM") + std::string(20, '\0')},
        {"empty", std::string()},
    };
    // None of the refused loads may leave a live image behind.
    int before = liveDibImages;
    for (const auto& c : cases) {
        auto path = write("bad.bmp", c.bytes);
        EXPECT_EQ(loadDib(path.c_str()), nullptr) << c.name;
        Surface* s = createSurface(4, 4, 1);
        // Drawing from a refused file reports 0 and, like loadBmpSurface, yields nothing.
        EXPECT_EQ(drawBmpFile(path.c_str(), s, 0, 0, 0, 0, 0, 0), 0) << c.name;
        EXPECT_EQ(loadBmpSurface(path.c_str()), nullptr) << c.name;
        releaseSurface(s);
    }
    EXPECT_EQ(loadDib(folder.file("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(liveDibImages, before);
}

// The pixels start where the file header says: after a gap, after a colour table longer
// than the depth can use, after one shorter than the header announces.
TEST_F(BmpTest, PixelOffsetIsHonoured) {
    std::vector<uint32_t> grey(256);
    for (int i = 0; i < 256; ++i) grey[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 0x010101);
    // Stored bottom-up, so file row 0 holds picture row y = 2 and its values 10 * y + x + 1; for
    // example, its first byte is 21.
    std::string indices;  // 4 x 3, rows bottom-up, each padded to 4 bytes already
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x) indices += static_cast<char>(10 * (2 - row) + x + 1);
    auto expected = [](int x, int y) { return static_cast<uint32_t>(10 * y + x + 1) * 0x010101u; };
    std::vector<uint32_t> long300 = grey;
    // Entries 256 to 299 are magenta but never chosen, since the indices only reach 24; the pixels
    // start after all 1200 table bytes.
    long300.resize(300, 0xFF00FF);
    // The table holds 32 entries while 256 are announced; the offset points right after the 32,
    // and every index (at most 24) stays inside them.
    std::vector<uint32_t> short32(grey.begin(), grey.begin() + 32);
    std::string rgb;
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x) rgb += std::string{char(0x10 * x), char(0x20), char(0x30 * row)};
    const struct {
        const char* what;
        RawBmp bmp;
        bool grey;
    } cases[] = {
        {"gap after the colour table", {.palette = grey, .gap = 100, .pixels = indices}, true},
        {"table longer than the depth", {.coloursUsed = 300, .palette = long300, .pixels = indices}, true},
        {"table shorter than announced", {.coloursUsed = 256, .palette = short32, .pixels = indices}, true},
        {"gap before 24-bit pixels", {.bits = 24, .gap = 6, .pixels = rgb}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DibImage* image = loadDib(write("o.bmp", c.bmp.bytes()).c_str());
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // For example, (1, 0) comes from file row 2: red 0x60, green 0x20, blue 0x10,
                // giving 0x602010.
                uint32_t want = c.grey ? expected(x, y) : (0x30u * (2 - y)) << 16 | 0x2000u | 0x10u * x;
                EXPECT_EQ(image->colourAt(x, y), want) << x << "," << y;
            }
        freeDib(image);
    }
    const struct {
        const char* what;
        RawBmp bmp;
    } refused[] = {
        {"offset past the end", {.palette = grey, .pixels = indices, .offset = 5000}},
        {"offset inside the header", {.palette = grey, .pixels = indices, .offset = 30}},
        {"rows past the end from the offset", {.palette = grey, .pixels = indices, .offset = 54 + 1024 + 4}},
    };
    int before = liveDibImages;
    for (const auto& c : refused) EXPECT_EQ(loadDib(write("o.bmp", c.bmp.bytes()).c_str()), nullptr) << c.what;
    EXPECT_EQ(liveDibImages, before);
}

// 16- and 32-bit pictures whose channels are given by bit masks, after a 40-byte header or
// inside a larger one.
TEST_F(BmpTest, BitFieldPicturesReadThroughTheirMasks) {
    // Each 16-bit value is stored low byte first.
    auto pixels16 = [](std::initializer_list<uint16_t> values) {
        std::string s;
        for (uint16_t v : values) s += std::string{char(v & 0xFF), char(v >> 8)};
        return s;
    };
    auto pixels32 = [](std::initializer_list<uint32_t> values) {
        std::string s(4 * values.size(), '\0');
        size_t at = 0;
        for (uint32_t v : values) put32(s, (at++) * 4, v);
        return s;
    };
    // Channels are scaled up to 8 bits from their mask width. For example, under 4-4-4 the pixel
    // 0x0F08 has red 0xF, which becomes 0xFF, and blue 0x8, which becomes 0x88.
    const struct {
        const char* what;
        RawBmp bmp;
        uint32_t left, right;  // the two pixels of the one row
    } cases[] = {
        {"16-bit 5-6-5", {.width = 2, .height = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                          .pixels = pixels16({0xF800, 0x07FF})}, 0xFF0000, 0x00FFFF},
        {"16-bit 4-4-4", {.width = 2, .height = 1, .bits = 16, .compression = 3, .masks = {0x0F00, 0x00F0, 0x000F},
                          .pixels = pixels16({0x0F08, 0x00F0})}, 0xFF0088, 0x00FF00},
        {"32-bit, red in the low byte", {.width = 2, .height = 1, .bits = 32, .compression = 3,
                                         .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
                                         .pixels = pixels32({0x00332211, 0x00FF0000})}, 0x112233, 0x0000FF},
        {"32-bit with alpha mask", {.width = 2, .height = 1, .bits = 32, .compression = 6,
                                    .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                    .pixels = pixels32({0x80123456, 0xFF654321})}, 0x123456, 0x654321},
        {"masks inside a 124-byte header", {.width = 2, .height = 1, .bits = 16, .compression = 3, .headerSize = 124,
                                            .masks = {0x7C00, 0x03E0, 0x001F}, .pixels = pixels16({0x7C00, 0x001F})},
         0xFF0000, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawBmp bmp = c.bmp;
        // Rounds the single row up to whole 4-byte words; these two-pixel rows of 4 or 8 bytes
        // already are.
        bmp.pixels.resize((bmp.pixels.size() + 3) / 4 * 4, '\0');
        Surface* s = loadBmpSurface(write("m.bmp", bmp.bytes()).c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(rgbAt(s, 0, 0), c.left);
        EXPECT_EQ(rgbAt(s, 1, 0), c.right);
        releaseSurface(s);
    }
}

// Run-length pictures of 8 and 4 bits: runs, pixels stored as they are (padded to whole
// words), moves, row ends and the end of the picture; pixels the data skips are index 0.
TEST_F(BmpTest, RunLengthPicturesAreUnpacked) {
    // Index 0 is black, which is what pixels skipped by the data show.
    const std::vector<uint32_t> palette = {0x000000, 0x110000, 0x002200, 0x000033, 0x440000, 0x005500, 0x000066};
    // 6 x 3, from the top row: the expected indices.
    const int expected[3][6] = {{2, 2, 2, 2, 2, 2}, {0, 0, 5, 5, 0, 0}, {1, 1, 1, 2, 3, 4}};
    auto bytes = [](std::initializer_list<int> values) {
        std::string s;
        for (int v : values) s += static_cast<char>(v);
        return s;
    };
    // Trace of the 8-bit data for the bottom row: 3,1 is three pixels of index 1; 0,3 lists 2, 3,
    // 4 plus one pad byte; 0,0 ends the row. The middle row: 0,2,2,0 moves two right, 2,5 is two
    // of index 5, and 0,0 leaves the rest at 0. The top row: 6,2 gives six of index 2, then 0,1
    // ends the picture.
    const struct {
        const char* what;
        int bits;
        uint32_t compression;
        std::string data;
    } cases[] = {
        {"8 bits", 8, 1,
         bytes({3, 1, 0, 3, 2, 3, 4, 0, /* row end */ 0, 0, /* move 2 right */ 0, 2, 2, 0, 2, 5, 0, 0, 6, 2, 0, 1})},
        {"4 bits", 4, 2,
         bytes({3, 0x11, 0, 3, 0x23, 0x40, /* row end */ 0, 0, 0, 2, 2, 0, 2, 0x55, 0, 0, 6, 0x22, 0, 1})},
    };
    // Compression 1 is used with 8 bits and 2 with 4 bits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawBmp bmp{.width = 6, .height = 3, .bits = c.bits, .compression = c.compression,
                   .coloursUsed = static_cast<uint32_t>(palette.size()), .palette = palette, .pixels = c.data};
        Surface* s = loadBmpSurface(write("r.bmp", bmp.bytes()).c_str());
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(rgbAt(s, x, y), palette[static_cast<size_t>(expected[y][x])]) << x << "," << y;
        releaseSurface(s);
    }
    // Damaged run-length data stays inside the picture and the file.
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        std::string data(1 + random() % 64, '\0');
        for (char& b : data) b = static_cast<char>(random() % 8 < 3 ? random() % 3 : random());
        // Odd rounds use 4 bits with compression 2 and even rounds 8 bits with compression 1, each
        // with the same seven-entry table.
        RawBmp bmp{.width = 5, .height = 4, .bits = round % 2 ? 4 : 8, .compression = round % 2 ? 2u : 1u,
                   .palette = palette, .pixels = data};
        if (DibImage* image = loadDib(write("r.bmp", bmp.bytes()).c_str())) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) (void)image->colourAt(x, y);
            freeDib(image);
        }
    }
}

// A picture larger than the game can use is refused from its header: the rest of the
// file is never read into memory.
TEST_F(BmpTest, OversizedPicturesAreRefusedFromTheirHeader) {
    // One pixel wider than the limit, with every pixel row present, so only the header can be the
    // reason for the refusal.
    RawBmp wide{.width = kMaxPictureSide + 1, .height = 600, .bits = 8, .palette = std::vector<uint32_t>(256)};
    wide.pixels.assign(static_cast<size_t>(wide.width + 3) / 4 * 4 * 600, '\x01');
    const std::string path = write("wide.bmp", wide.bytes());
    // Under 64 KiB allocated shows the loader stopped before reading the full pixel data into
    // memory.
    const long long before = allocatedBytes();
    EXPECT_EQ(loadDib(path.c_str()), nullptr);
    EXPECT_LT(allocatedBytes() - before, 64 * 1024);
    // The negative height makes it top-down, and its size is one above the limit; each 6-byte row
    // is padded to 8.
    RawBmp tall{.width = 2, .height = -(kMaxPictureSide + 1), .bits = 24};
    tall.pixels.assign(8u * (kMaxPictureSide + 1), '\0');
    EXPECT_EQ(loadDib(write("tall.bmp", tall.bytes()).c_str()), nullptr);
    // A width of exactly the limit is accepted, and its far corner reads back the 0x40 bytes as
    // grey.
    RawBmp largest{.width = kMaxPictureSide, .height = 2, .bits = 24};
    largest.pixels.assign(3u * kMaxPictureSide * 2, '\x40');
    DibImage* image = loadDib(write("largest.bmp", largest.bytes()).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->colourAt(kMaxPictureSide - 1, 1), 0x404040u);
    freeDib(image);
}

TEST_F(BmpTest, LastRowMayLackItsPadding) {
    std::string bytes = makeBmp(BmpSpec{.width = 3, .height = 2, .bits = 24}, distinct);
    // Three pixels at 24 bits make 9 bytes padded to 12; the last stored row (the top one,
    // bottom-up) loses its 3 padding bytes.
    bytes.resize(bytes.size() - 3);  // 3 x 3 bytes of pixels, then 3 bytes of padding
    auto path = write("short.bmp", bytes);
    DibImage* image = loadDib(path.c_str());
    ASSERT_NE(image, nullptr);
    freeDib(image);
}

// The arguments are the destination x and y, the source x and y, then the width and height. A
// width of 0 here still draws all four columns, as the check at x = 4 shows.
TEST_F(BmpTest, DrawTakesRowsCountedFromTheTop) {
    for (bool topDown : {false, true}) {
        BmpSpec spec{.width = 4, .height = 6, .bits = 24, .topDown = topDown};
        auto path = write("rows.bmp", makeBmp(spec, distinct));
        Surface* s = createSurface(8, 8, 1);
        // sourceY 0 and height 2: the top two rows of the image.
        ASSERT_EQ(drawBmpFile(path.c_str(), s, 1, 1, 0, 0, 0, 2), 1);
        // Destination (1, 1) receives image (0, 0), so (4, 2) shows image (3, 1), counted from the
        // top whether the file is stored top-down or bottom-up.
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

// Each depth is loaded into a surface of the 32-bit display format. The widths make rows end
// inside a byte (11 one-bit pixels, 7 four-bit pixels) and end on an odd nibble.
TEST_F(BmpTest, EveryDepthConvertsToTheSurfaceFormat) {
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    auto index = [](int x, int y) { return uint32_t((x + y) % 2); };
    auto index5 = [](int x, int y) { return uint32_t((x + 2 * y) % 5); };
    struct Case {
        BmpSpec spec;
        std::function<uint32_t(int, int)> pixel;
        std::function<uint32_t(int, int)> expected;
    };
    // Turns an index function into one giving that entry's colour, for the expected values.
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
    // Only 2 colours are announced, so index 200 lies beyond the table.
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
    // Zero sizes take the whole image; placed at (-2, -2) it is clipped so surface (0, 0) shows
    // image (2, 2).
    EXPECT_EQ(drawBmpFile(path.c_str(), s, -2, -2, 0, 0, 0, 0), 1);
    EXPECT_EQ(rgbAt(s, 0, 0), distinct(2, 2));
    EXPECT_EQ(rgbAt(s, 1, 1), distinct(3, 3));
    // From source (3, 3) only one pixel is left in the 4 x 4 image, so the 5 x 5 request draws
    // just that pixel.
    EXPECT_EQ(drawBmpFile(path.c_str(), s, 0, 0, 3, 3, 5, 5), 1);
    EXPECT_EQ(rgbAt(s, 0, 0), distinct(3, 3));
    releaseSurface(s);
}

// Each successful load adds one and each free removes one; freeing null changes nothing.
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

// The file is written as Title.BMP and found as TITLE.bmp.
TEST_F(BmpTest, FileNamesMatchWithoutRegardToCase) {
    write("Title.BMP", makeBmp(BmpSpec{}, distinct));
    Surface* s = loadBmpSurface(folder.file("TITLE.bmp").c_str());
    ASSERT_NE(s, nullptr);
    releaseSurface(s);
}

// Damaged files: random header bytes and random lengths. Each load either works or is
// refused; none may read outside the file (run under AddressSanitizer to see it).
TEST_F(BmpTest, DamagedFilesAreReadSafely) {
    // makeBmp keeps x * y to its low 4 bits, so every index stays inside the 16-entry table.
    BmpSpec spec{.width = 9, .height = 5, .bits = 4, .coloursUsed = 16, .paletteEntries = 16};
    const std::string good = makeBmp(spec, [](int x, int y) { return uint32_t(x * y); });
    std::mt19937 random(7);
    Surface* target = createSurface(16, 16, 1);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            // Bytes 14 to 61: the 40-byte info header and the first two colour-table entries.
            size_t at = 14 + random() % 48;  // inside the info header
            bytes[at] = static_cast<char>(random());
        }
        // Every third round also cuts the file to a random length from 0 up to its full size.
        if (round % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
        auto path = write("damaged.bmp", bytes);
        if (DibImage* image = loadDib(path.c_str())) {
            ++loaded;
            // Zero sizes draw the whole image, clipped to the 16 x 16 target.
            drawDib(*image, target, 0, 0, 0, 0, 0, 0);
            freeDib(image);
        }
    }
    // At least one damaged file must still load, so the drawing path is exercised too.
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
        // At 16 bits red 0xFF becomes 0xF800 (5-6-5); at 24 and 32 bits the bytes are reordered,
        // so 0x563412 becomes 0x123456.
        EXPECT_EQ(colourToPixel(s, c.colour), c.pixel) << c.bits << " " << std::hex << c.colour;
        // The colour key becomes a one-value range: the converted pixel is both its low and high
        // end.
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
    // greenLow is the lowest green bit, bit 5 of the 5-6-5 layout.
    EXPECT_EQ(info.greenLow, 0x20u);
    EXPECT_EQ(info.rgbMask, 0xFFFFu);
    EXPECT_EQ(info.allOnes, 0xFFFFu);
    Surface* primary = primarySurface();
    ASSERT_NE(primary, nullptr);
    fillSurface(backBufferSurface(), 0x07E0);
    presentFrame();  // copies the back surface to the screen
    // 0x07E0 is every green bit in 5-6-5, which shows as full green on the screen.
    EXPECT_EQ(host.window().frames().back().at(320, 240), 0x00FF00u);
    releaseDisplay();
    EXPECT_EQ(primarySurface(), nullptr);
    // Once the display is released no mode is left, so surfaces cannot be created.
    EXPECT_EQ(createSurface(4, 4, 1), nullptr);  // no mode, no surfaces
    // describePixelFormat needs no display; 32 bits gives an all-ones value of 0xFFFFFFFF.
    EXPECT_EQ(describePixelFormat(32, 0xFF0000, 0xFF00, 0xFF).allOnes, 0xFFFFFFFFu);
}

TEST(Display2D, FlipChainPresentsByFlipping) {
    platform::TestHost host;
    ASSERT_EQ(startDirectDraw(24, 1), 1);
    fillSurface(backBufferSurface(), 0xFF0000);
    presentFrame();
    EXPECT_EQ(host.window().frames().back().at(0, 0), 0xFF0000u);
    // With a flip chain, presenting swaps the surfaces: the red fill is now on screen and the back
    // surface reads 0.
    EXPECT_EQ(platform::readPixel(backBufferSurface(), 0, 0), 0u);
    // An 8-bit request fails with 0.
    EXPECT_EQ(startDirectDraw(8, 0), 0);  // no 8-bit modes
    releaseDisplay();
}

}  // namespace
