// The opening movie's format: RLE8 pictures that decode to what was drawn, an AVI that the
// game's movie reader plays with its sound, and the palette that keeps the night black.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/movie/movie_reader.h"
#include "tools/mediagen/avi_writer.h"
#include "tools/mediagen/output.h"

using namespace mediagen;

// Each case fills a picture from a short pattern, encodes it and requires the decoder to give back
// the same indices. A 600-wide single-colour row is longer than one RLE8 run count can hold, so
// the encoder must split it into several runs.
TEST(Rle8, DecodesBackToTheSameIndices) {
    struct Case {
        int width, height;
        const char* pattern;  // repeated to fill the picture
    };
    for (Case c : {Case{1, 1, "a"}, Case{2, 3, "ab"}, Case{3, 2, "aab"}, Case{7, 5, "abcdefg"}, Case{300, 4, "aaaaaaaab"},
                   Case{17, 9, "abcaaaabbbbcd"}, Case{600, 2, "x"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.pattern);
        std::vector<uint8_t> idx(static_cast<size_t>(c.width * c.height));
        size_t n = std::strlen(c.pattern);
        // The index (i * 7 / 5) % n walks the pattern unevenly, mixing repeats with changes: for
        // "ab", i = 0..4 gives 0, 1, 2, 4, 5, that is a, b, a, a, b.
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(c.pattern[(i * 7 / 5) % n]);
        std::string rle = encodeRle8(idx, c.width, c.height);
        EXPECT_EQ(decodeRle8(rle, c.width, c.height), idx);
        // Ends with the end-of-picture mark; absolute runs keep the data word-aligned.
        ASSERT_GE(rle.size(), 2u);
        EXPECT_EQ(rle[rle.size() - 2], 0);
        EXPECT_EQ(rle[rle.size() - 1], 1);
        EXPECT_EQ(rle.size() % 2, 0u);
    }
}

// One 16 x 16 picture: red in the top-left quarter, a dark grey in the bottom-right quarter, black
// elsewhere. The bottom-left pixel, idx[15 * 16 + 0], lies in neither rectangle, so it must map to
// exactly black. The red and grey pixels may land on any entry within 8 per channel.
TEST(Palette, KeepsBlackAndFindsTheColoursUsed) {
    RgbImage a(16, 16, 0x000000);
    a.fillRect(0, 0, 8, 8, 0xFF0000);
    a.fillRect(8, 8, 8, 8, 0x2E2E34);
    std::vector<uint32_t> palette = buildPalette({a}, 256);
    ASSERT_EQ(palette.size(), 256u);
    Quantizer q(palette);
    std::vector<uint8_t> idx = q.map(a);
    EXPECT_EQ(palette[idx[15 * 16 + 0]], 0x000000u);
    auto near = [](uint32_t x, uint32_t y) {
        for (int s : {0, 8, 16})
            if (std::abs(static_cast<int>((x >> s) & 0xFF) - static_cast<int>((y >> s) & 0xFF)) > 8) return false;
        return true;
    };
    EXPECT_TRUE(near(palette[idx[0]], 0xFF0000));
    EXPECT_TRUE(near(palette[idx[15 * 16 + 15]], 0x2E2E34));
}

TEST(Avi, TheMovieReaderPlaysItWithSound) {
    AviMovie m;
    m.width = 64;
    m.height = 48;
    m.framesPerSecond = 12;
    m.palette.assign(256, 0);
    m.palette[1] = 0xFF0000;
    m.palette[2] = 0x00FF00;
    m.palette[3] = 0x0000FF;
    for (int f = 0; f < 6; ++f) {
        std::vector<uint8_t> idx(64 * 48, static_cast<uint8_t>(1 + f % 3));
        for (int x = 0; x < 64; ++x) idx[static_cast<size_t>(x)] = 0;  // a black top row
        m.frames.push_back(encodeRle8(idx, 64, 48));
    }
    // 44100 samples, written in pairs with equal values (i / 2). The check after playback counts
    // pairs and expects about 22050.
    m.sound.resize(44100 / 2 * 2);
    for (size_t i = 0; i < m.sound.size(); ++i) m.sound[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i / 2) * 0.05));
    std::string avi = encodeAvi(m);
    ASSERT_EQ(avi.substr(0, 4), "RIFF");
    // The RIFF size field at offset 4 counts everything after the 8-byte header.
    EXPECT_EQ(getU32(avi, 4) + 8, avi.size());
    EXPECT_EQ(avi.substr(8, 4), "AVI ");
    EXPECT_NE(avi.find("idx1"), std::string::npos);

    // MovieReader reads from a path, so the bytes go to a temporary file, which is removed once
    // playback has been checked.
    std::string path = (std::filesystem::temp_directory_path() / "mediagen_test_movie.avi").string();
    ASSERT_TRUE(writeFileIfChanged(path, avi));
    platform::MovieReader reader;
    ASSERT_TRUE(reader.open(path, 64, 48));
    platform::MovieFrame frame;
    const uint32_t want[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    int n = 0;
    while (reader.nextFrame(frame)) {
        ASSERT_EQ(frame.width, 64);
        // Frame n was filled with palette index 1 + n % 3, so its centre must show want[n % 3]
        // within 12 per channel.
        uint32_t centre = frame.pixels[24 * 64 + 32];
        for (int s : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((centre >> s) & 0xFF), static_cast<int>((want[n % 3] >> s) & 0xFF), 12) << n;
        // The top-left pixel lies in the row drawn black, so this checks that rows come out top
        // first; a red frame read upside down would fail here.
        EXPECT_LT(frame.pixels[0] & 0xFFFFFF, 0x101010u) << n;
        ++n;
    }
    EXPECT_EQ(n, 6);
    std::vector<int16_t> sound;
    reader.takeSound(sound);
    EXPECT_TRUE(reader.hasSound());
    EXPECT_NEAR(static_cast<double>(sound.size() / 2), 22050.0, 2000.0);
    std::filesystem::remove(path);
}
