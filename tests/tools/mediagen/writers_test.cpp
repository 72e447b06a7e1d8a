// The file writers: what they write reads back with the header fields and the pixels or
// samples that went in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tools/mediagen/bmp_writer.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/wav_writer.h"
#include "tools/mediagen/xfile_writer.h"
#include "xfile_check.h"

using namespace mediagen;

namespace {

// The pixel at (x, y), counted from the top, of a 24-bit BMP, as 0x00RRGGBB.
uint32_t bmp24Pixel(const std::string& f, int x, int y) {
    // Reads the width at offset 18 and the height at offset 22 of the standard 40-byte info
    // header, and the pixel offset at 10, so it relies on the writer's header rather than on fixed
    // sizes.
    int w = static_cast<int>(getU32(f, 18)), h = static_cast<int>(getU32(f, 22));
    // Each row holds three bytes a pixel, rounded up to a multiple of four: a width of 5 gives 15
    // bytes, padded to 16.
    size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    // Rows are stored bottom-up, so top-row y lives at stored row h - 1 - y.
    size_t at = getU32(f, 10) + static_cast<size_t>(h - 1 - y) * row + static_cast<size_t>(x) * 3;
    // The file keeps blue, green, red in that order; putting the first byte lowest rebuilds
    // 0x00RRGGBB.
    return static_cast<uint32_t>(static_cast<uint8_t>(f[at])) | static_cast<uint32_t>(static_cast<uint8_t>(f[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(f[at + 2])) << 16;
}

}  // namespace

// Widths 1 to 4 give row padding of 1, 2, 3 and 0 bytes, so every padding case is covered once;
// 640 is a full screen row.
TEST(BmpWriter, TwentyFourBitRowsAreBottomUpAndPadded) {
    for (int width : {1, 2, 3, 4, 5, 640}) {
        RgbImage img(width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) img.at(x, y) = static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>(y * 60) << 8 | 0x42;
        std::string f = encodeBmp24(img);
        SCOPED_TRACE(width);
        ASSERT_EQ(f.substr(0, 2), "BM");
        size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
        // Offset 2 holds the whole file size, which must equal the bytes produced.
        EXPECT_EQ(getU32(f, 2), f.size());
        EXPECT_EQ(getU32(f, 10), 54u);  // no colour table: pixels right after the 40-byte header
        EXPECT_EQ(getU32(f, 14), 40u);
        EXPECT_EQ(static_cast<int>(getU32(f, 18)), width);
        EXPECT_EQ(static_cast<int>(getU32(f, 22)), 3);  // positive height: bottom-up
        EXPECT_EQ(getU16(f, 28), 24);
        // Offset 30 is the compression field; 0 means uncompressed.
        EXPECT_EQ(getU32(f, 30), 0u);
        // For width 5: 54 + 16 * 3 = 102 bytes.
        EXPECT_EQ(f.size(), 54 + row * 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(bmp24Pixel(f, x, y), img.at(x, y)) << x << "," << y;
    }
}

// Each channel keeps its top five bits, red in bits 10-14, green in 5-9 and blue in 0-4: 0x80C010
// becomes red 16, green 24 and blue 2.
TEST(BmpWriter, SixteenBitPixelsKeepTheTopFiveBitsOfEachChannel) {
    RgbImage img(3, 2);  // odd width: rows of 6 bytes padded to 8
    img.pixels = {0xFFFFFF, 0x0F0F0F, 0x80C010, 0x000000, 0x7F7F7F, 0x08F800};
    std::string f = encodeBmp16(img);
    ASSERT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(getU16(f, 28), 16);
    EXPECT_EQ(getU32(f, 30), 0u);  // BI_RGB: 5-5-5
    EXPECT_EQ(f.size(), 54u + 8 * 2);
    // Bottom row first.
    EXPECT_EQ(getU16(f, 54 + 0), 0);
    // 0x7F shifted right by three is 15 in every channel.
    EXPECT_EQ(getU16(f, 54 + 2), (15 << 10) | (15 << 5) | 15);
    // 0x08F800: red 0x08 gives 1, green 0xF8 gives 31, blue gives 0.
    EXPECT_EQ(getU16(f, 54 + 4), (1 << 10) | (31 << 5));
    // The top row starts at 54 + 8, after the bottom row's six bytes and two bytes of padding;
    // 0xFFFFFF fills all fifteen bits.
    EXPECT_EQ(getU16(f, 54 + 8), 0x7FFF);
    EXPECT_EQ(getU16(f, 54 + 10), (1 << 10) | (1 << 5) | 1);
    EXPECT_EQ(getU16(f, 54 + 12), (16 << 10) | (24 << 5) | 2);
}

// Each case pairs a table size with the colours-used field at offset 46, which is 0 for a full
// 256-entry table and the entry count otherwise.
TEST(BmpWriter, EightBitColourTableAndIndices) {
    struct Case {
        size_t entries;
        uint32_t coloursUsed;
    };
    for (Case c : {Case{16, 16}, Case{256, 0}, Case{2, 2}}) {
        IndexedImage img;
        img.width = 3;
        img.height = 2;
        // Entry i is i * 0x010203, so each entry is distinct and entry 1 is 0x010203.
        for (size_t i = 0; i < c.entries; ++i) img.palette.push_back(static_cast<uint32_t>(i * 0x010203));
        // The top row is 0, 1, 1 and the bottom row is 1, 0 and the last table index.
        img.indices = {0, 1, 1, 1, 0, static_cast<uint8_t>(c.entries - 1)};
        std::string f = encodeBmp8(img);
        SCOPED_TRACE(c.entries);
        ASSERT_EQ(f.substr(0, 2), "BM");
        EXPECT_EQ(getU16(f, 28), 8);
        EXPECT_EQ(getU32(f, 46), c.coloursUsed);
        // The reader takes the pixels right after the table, whatever the offset field says;
        // both agree here.
        size_t bits = 54 + 4 * c.entries;
        EXPECT_EQ(getU32(f, 10), bits);
        // Stored as bytes 03 02 01 00, which read back little-endian as 0x00010203, the palette
        // value itself.
        EXPECT_EQ(getU32(f, 54 + 4), img.palette[1]);  // B, G, R, 0
        // Bottom row first, rows padded to 4 bytes.
        EXPECT_EQ(static_cast<uint8_t>(f[bits + 0]), 1);
        EXPECT_EQ(static_cast<uint8_t>(f[bits + 2]), c.entries - 1);
        // The bottom row's three bytes are padded to four, so the top row's first index sits at
        // bits + 4.
        EXPECT_EQ(static_cast<uint8_t>(f[bits + 4]), 0);
        EXPECT_EQ(f.size(), bits + 8);
    }
}

// Index 200 lies outside a two-entry table; the pixel byte after the 8-byte table must read 0.
TEST(BmpWriter, OutOfTableIndexIsNotWritten) {
    IndexedImage img;
    img.width = 1;
    img.height = 1;
    img.palette = {0x112233, 0x445566};
    img.indices = {200};
    std::string f = encodeBmp8(img);
    EXPECT_EQ(static_cast<uint8_t>(f[54 + 8]), 0);
}

// The cases cover both channel counts and both sample sizes at several rates.
TEST(WavWriter, FormatsReadBackWithTheirSamples) {
    struct Case {
        int rate, channels, bits;
    };
    for (Case c : {Case{11025, 1, 16}, Case{22050, 1, 8}, Case{44100, 2, 16}, Case{8000, 2, 8}, Case{22050, 1, 16}}) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.channels) + "/" + std::to_string(c.bits));
        std::vector<float> s;
        const size_t frames = 101;  // odd: 8-bit mono data needs a pad byte
        for (size_t i = 0; i < frames * static_cast<size_t>(c.channels); ++i) s.push_back(std::sin(static_cast<float>(i) * 0.1f) * 0.9f);
        // An out-of-range sample is appended after the full frames; the check after the loop
        // expects it read back as 1.0.
        s.push_back(2.0f);  // clipped, not wrapped
        if (c.channels == 2) s.push_back(-2.0f);
        std::string f = encodeWav({c.rate, c.channels, c.bits}, s);
        WavInfo info;
        ASSERT_TRUE(parseWav(f, info));
        // The RIFF size field at offset 4 counts everything after its own eight bytes.
        EXPECT_EQ(getU32(f, 4) + 8, f.size());
        EXPECT_EQ(getU32(f, 16), 16u);  // the plain PCM fmt chunk
        // Offset 20 is the format tag; 1 is integer PCM.
        EXPECT_EQ(getU16(f, 20), 1);
        EXPECT_EQ(info.format.rate, c.rate);
        EXPECT_EQ(info.format.channels, c.channels);
        EXPECT_EQ(info.format.bits, c.bits);
        // For 44100/2/16: blockAlign 4, byteRate 176400.
        EXPECT_EQ(info.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(info.byteRate, static_cast<uint32_t>(c.rate * c.channels * c.bits / 8));
        EXPECT_EQ(info.dataBytes, s.size() * static_cast<size_t>(c.bits / 8));
        EXPECT_EQ(f.size() % 2, 0u);
        // An 8-bit step is 1/128 of full scale and a 16-bit step 1/32768, so each tolerance sits a
        // little above one step.
        float tolerance = c.bits == 8 ? 1.0f / 120 : 1.0f / 30000;
        for (size_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_NEAR(wavSample(f, info, i, ch), s[i * static_cast<size_t>(c.channels) + static_cast<size_t>(ch)], tolerance);
        // Frame 101, channel 0, is the appended 2.0, expected back at full scale.
        EXPECT_NEAR(wavSample(f, info, frames, 0), 1.0f, tolerance);
    }
}

// 8-bit PCM samples are unsigned, so zero lands on 128 rather than 0.
TEST(WavWriter, EightBitSilenceIsTheMidpoint) {
    std::string f = encodeWav({22050, 1, 8}, {0.0f, 0.0f});
    WavInfo info;
    ASSERT_TRUE(parseWav(f, info));
    EXPECT_EQ(static_cast<uint8_t>(f[info.dataOffset]), 128);
}

// Negative zero and values too small to show print as "0", and whole numbers print with no
// fraction or exponent.
TEST(XFileWriter, NumbersArePlainDecimals) {
    struct Case {
        float v;
        const char* text;
    };
    for (Case c : {Case{0.0f, "0"}, Case{-0.0f, "0"}, Case{1.5f, "1.5"}, Case{-2.25f, "-2.25"}, Case{1e-7f, "0"},
                   Case{123456.0f, "123456"}, Case{0.000123f, "0.000123"}})
        EXPECT_EQ(formatNumber(c.v), c.text) << c.v;
}

// The same two-material mesh is placed in a child frame and in its parent, and one animation moves
// the child with rotation and position keys.
TEST(XFileWriter, WrittenFileReadsBackWithFramesMeshesAndKeys) {
    XFile file;
    XFrame outer;
    outer.name = "Frame0_outer";
    outer.hasMatrix = true;
    outer.matrix = translationMatrix({1, 2, 3});
    XMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.faces = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    mesh.faceMaterials = {0, 1};
    XMaterial red{"m_red", 1, 0, 0, 1, 0, ""}, green{"m_green", 0, 1, 0, 0.5f, 0, ""};
    mesh.materials = {red, green};
    XFrame inner;
    inner.name = "Frame1_inner";
    inner.meshes.push_back(mesh);
    outer.children.push_back(inner);
    outer.meshes.push_back(mesh);  // the second use of the materials becomes references
    file.frames.push_back(outer);
    XAnimationSet set;
    set.name = "set";
    XAnimation a;
    a.frame = "Frame1_inner";
    a.rotationKeys = {{0, axisQuaternion({0, 1, 0}, 90)}, {10, axisQuaternion({0, 1, 0}, 180)}};
    a.positionKeys = {{0, {0, 0, 0}}, {10, {0, 0, 5}}};
    set.animations.push_back(a);
    file.animationSets.push_back(set);

    std::string text = writeXFile(file);
    CheckedModel m = checkXFile(text);
    // The message reads errors[0] only when the assertion fails, that is when errors is not empty.
    ASSERT_TRUE(m.errors.empty()) << m.errors[0] << "\n" << text;
    // Frames are recorded as they are opened, so the outer frame comes first and the inner frame
    // second.
    ASSERT_EQ(m.frames.size(), 2u);
    EXPECT_EQ(m.frames[1].parent, "Frame0_outer");
    ASSERT_EQ(m.meshes.size(), 2u);
    EXPECT_EQ(m.meshes[0].faces[1], (std::vector<int>{3, 2, 1, 0}));
    // Only full Material blocks are counted; references in braces are not, so two means the second
    // mesh used references.
    EXPECT_EQ(m.materials, 2);
    ASSERT_EQ(m.animationSets.size(), 1u);
    // keyTimes is indexed by key type: 0 for rotation keys with four values, 2 for position keys
    // with three.
    EXPECT_EQ(m.animationSets[0][0].keyTimes[0], (std::vector<int>{0, 10}));
    EXPECT_EQ(m.animationSets[0][0].keyTimes[2], (std::vector<int>{0, 10}));
}

// The lambda rotates v by the unit quaternion stored as w, x, y, z, using v + 2w(u x v) + u x (2 u
// x v).
TEST(XFileWriter, RotationsFollowTheEngineSense) {
    // A quarter turn about y takes +z to +x; about x it takes +y to +z.
    auto rotate = [](std::array<float, 4> q, Vec3 v) {
        Vec3 u{q[1], q[2], q[3]};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * q[0] + cross(u, t);
    };
    Vec3 a = rotate(axisQuaternion({0, 1, 0}, 90), {0, 0, 1});
    EXPECT_NEAR(a.x, 1, 1e-5);
    EXPECT_NEAR(a.z, 0, 1e-5);
    Vec3 b = rotate(axisQuaternion({1, 0, 0}, 90), {0, 1, 0});
    EXPECT_NEAR(b.z, 1, 1e-5);
    // Spin about x first, then the yaw: the axle (+x) ends up turned by the yaw alone.
    auto q = combineQuaternions(axisQuaternion({1, 0, 0}, 40), axisQuaternion({0, 1, 0}, 90));
    Vec3 axle = rotate(q, {1, 0, 0});
    EXPECT_NEAR(axle.z, -1, 1e-5);
    // Elements 8 to 10 are the matrix's third row, the image of (0, 0, 1), which must be +x.
    auto m = yRotationMatrix(90, {0, 0, 0});
    // Row vector (0, 0, 1) times the matrix: the third row.
    EXPECT_NEAR(m[8], 1, 1e-6);
    EXPECT_NEAR(m[10], 0, 1e-6);
}

TEST(Output, RewritesOnlyChangedFilesAndLeavesNoTemporary) {
    namespace fs = std::filesystem;
    // The folder name carries the test run's random seed, so separate runs do not share a folder.
    fs::path dir = fs::temp_directory_path() / ("mediagen_out_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    std::string path = (dir / "a" / "b.bin").string();
    ASSERT_TRUE(writeFileIfChanged(path, "hello"));
    auto first = fs::last_write_time(path);
    // Setting the time back an hour means any rewrite would show as a changed time, even under a
    // coarse file clock.
    fs::last_write_time(path, first - std::chrono::hours(1));
    auto aged = fs::last_write_time(path);
    ASSERT_TRUE(writeFileIfChanged(path, "hello"));
    EXPECT_EQ(fs::last_write_time(path), aged);  // same bytes: untouched
    ASSERT_TRUE(writeFileIfChanged(path, "hello!"));
    EXPECT_EQ(fs::file_size(path), 6u);
    // The writer must leave nothing at the path with ".tmp" appended.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    fs::remove_all(dir);
}
