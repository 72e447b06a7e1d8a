/*
 * Parses WAVE files written by the test fixture with the RIFF reader and checks what it finds.
 * `parse` walks the reader in the order a wave loader needs: the RIFF form, then `fmt ` inside it,
 * an ascent past `fmt `, and then `data`. It stops at the first failure, so each flag in `Parsed`
 * also says how far the walk got. The broken-file cases then fix which flags must hold for each
 * malformed input.
 */
#include <gtest/gtest.h>

#include "audio/wav_fixture.h"
#include "platform/sound/riff.h"
#include "support/temp_folder.h"

using namespace platform;

namespace {

// Flags are set in walk order, so a false flag leaves every later field at its default.
struct Parsed {
    bool riff = false, fmt = false, data = false;
    uint32_t dataSize = 0;
    std::string first4;
};

Parsed parse(const std::string& path) {
    Parsed p;
    RiffFile file(std::fopen(path.c_str(), "rb"));
    RiffChunk riff, fmt, data;
    p.riff = file.findRiff(fourCc("WAVE"), riff);
    if (!p.riff) return p;
    p.fmt = file.findChunk(fourCc("fmt "), riff, fmt);
    if (!p.fmt) return p;
    // Ascending moves the read position past the end of `fmt `, so that the search for `data`
    // starts at the next chunk rather than inside `fmt `.
    file.ascend(fmt);
    p.data = file.findChunk(fourCc("data"), riff, data);
    if (!p.data) return p;
    p.dataSize = data.size;
    // Zero-filled, so a short read leaves zero bytes instead of garbage in `first4`.
    char four[4] = {};
    file.read(four, 4);
    p.first4.assign(four, 4);
    return p;
}

TEST(RiffTest, FindsChunksPastOthersAndPadBytes) {
    TempFolder folder;
    wavfix::Wave wave;
    std::string odd = "LIST";
    wavfix::put32(odd, 3);
    odd += "abc";
    odd += '\0';  // pad byte after an odd-sized chunk
    wave.before = odd;
    wave.data = "WXYZ1234";
    ASSERT_TRUE(wavfix::writeFile(folder.file("a.wav"), wave.bytes()));
    Parsed p = parse(folder.file("a.wav"));
    EXPECT_TRUE(p.data);
    EXPECT_EQ(p.dataSize, 8u);
    EXPECT_EQ(p.first4, "WXYZ");
}

TEST(RiffTest, BrokenFilesFailWithoutReadingAstray) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        bool riff, fmt, data;
    };
    wavfix::Wave good;
    good.data = "abcd";
    std::string notWave = good.bytes();
    // Bytes 8 to 11 are the form type that follows "RIFF" and its size, so only the form changes
    // here.
    notWave.replace(8, 4, "AVI ");
    // Keeps the 12-byte RIFF header and the next 24 bytes, which still hold `fmt `, but nothing of
    // `data`.
    std::string noData = good.bytes().substr(0, 12 + 24);
    std::string hugeChunk = good.bytes();
    hugeChunk.replace(16, 4, "\xF0\xFF\xFF\xFF");  // fmt claims nearly 4 GB
    const Case cases[] = {
        {"empty", "", false, false, false},
        {"text", "hello, this is not a wave file", false, false, false},
        {"other form", notWave, false, false, false},
        {"no data chunk", noData, true, true, false},
        {"chunk larger than file", hugeChunk, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(wavfix::writeFile(folder.file("b.wav"), c.bytes));
        Parsed p = parse(folder.file("b.wav"));
        EXPECT_EQ(p.riff, c.riff);
        EXPECT_EQ(p.fmt, c.fmt);
        EXPECT_EQ(p.data, c.data);
    }
    // A reader built from a null file handle must refuse the search instead of reading.
    RiffFile none(nullptr);
    RiffChunk chunk;
    EXPECT_FALSE(none.findRiff(fourCc("WAVE"), chunk));
}

}  // namespace
