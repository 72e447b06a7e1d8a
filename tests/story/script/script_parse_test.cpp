// How a script turns into display lines: the line breaking rule, commands riding on the line
// that follows them, the "#N" names, and files that leave the format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story/script_engine.h"

namespace {

// Each constant is one two-byte character, a lead byte then a trail byte. The break cases place
// these pairs across byte 58 to see whether the pair moves whole to the next line or, as a closing
// mark, stays on it.
const std::string kPeriod = "\x81\x42";    // 。 a closing mark
const std::string kKanji = "\x88\x9F";     // 亜 not a closing mark
const std::string kBracket = "\x81\x7A";   // 】 a closing mark

// Passes the string's own bytes as a begin and end pointer pair, so breakLine sees exactly
// text.size() bytes and no terminator.
LineBreak breakOf(const std::string& text) { return breakLine(text.data(), text.data() + text.size()); }

// One row of the break table: the name printed on failure, the input, and the kind and byte length
// breakLine must report.
struct BreakCase {
    const char* name;
    std::string text;
    BreakKind kind;
    int length;
};

TEST(BreakLine, CasesOfTheRule) {
    // The limit is 58 bytes. 70 'a' bytes stop at 58 as Text. A two-byte character at bytes 57 and
    // 58 moves whole (length 57), unless it is a closing mark, which stays and takes the line to
    // 59 or 60 bytes. 40 double-byte characters (80 bytes) stop after 29 of them, at 58. A command
    // at the start reports length 0, an unknown '#X' counts as text, and text that runs out
    // reports End.
    const BreakCase cases[] = {
        {"short line", "abc\r\nnext", BreakKind::Newline, 3},
        {"empty line", "\r\n\r\n", BreakKind::Newline, 0},
        {"70 bytes split after 58", std::string(70, 'a') + "\r\n", BreakKind::Text, 58},
        {"exactly 58 then CR LF", std::string(58, 'a') + "\r\n", BreakKind::Newline, 58},
        {"closing mark at 58 stays", std::string(58, 'a') + kPeriod + "b\r\n", BreakKind::Text, 60},
        {"double-byte at 57 moves", std::string(57, 'a') + kKanji + "\r\n", BreakKind::Text, 57},
        {"closing mark at 57 stays", std::string(57, 'a') + kBracket + "\r\n", BreakKind::Text, 59},
        {"double-byte characters only", [] { std::string s; for (int i = 0; i < 40; ++i) s += kKanji; return s; }(),
         BreakKind::Text, 58},
        {"end marker", "abc#E", BreakKind::End, 3},
        {"voice", "#P \"V.WAV\"\r\n", BreakKind::Voice, 0},
        {"music", "#B \"M.WAV\"\r\n", BreakKind::Music, 0},
        {"overlay", "#H \"O.bmp\"\r\n", BreakKind::Overlay, 0},
        {"picture", "#G \"P.bmp\"\r\n", BreakKind::Picture, 0},
        {"fade", "#F\r\n", BreakKind::Fade, 0},
        {"other marker is text", "#X\r\n", BreakKind::Newline, 2},
        {"text without an end", "abc", BreakKind::End, 3},
        {"lead byte as the last byte", "ab\x88", BreakKind::End, 3},
        {"nothing left", "", BreakKind::End, 0},
    };
    for (const auto& c : cases) {
        LineBreak b = breakOf(c.text);
        EXPECT_EQ(b.kind, c.kind) << c.name;
        EXPECT_EQ(b.length, c.length) << c.name;
    }
}

TEST(BreakLine, AnInvalidTrailByteNeverLeadsTheScanOutOfItsText) {
    // Lead bytes everywhere, the last one without its trail: the scan stays inside.
    std::string text(31, '\x81');
    // Copied into a vector of exact size because a std::string keeps a terminating byte after its
    // last byte, which a scan could read without leaving the allocation; the vector holds nothing
    // after byte 31.
    std::vector<char> exact(text.begin(), text.end());
    LineBreak b = breakLine(exact.data(), exact.data() + exact.size());
    EXPECT_EQ(b.kind, BreakKind::End);
    // 31 lead bytes pair up into 15 characters and leave one lead byte without a trail; whatever
    // the length counts, it must not pass the 31 bytes given.
    EXPECT_LE(b.length, 31);
}

// Keeps the script text alive beside its line table, because each ScriptLine's text points into
// that string.
struct Table {
    std::string text;
    // 64 entries, so a capacity passed to the constructor must not exceed 64, or buildLineTable
    // would be allowed past them.
    std::vector<ScriptLine> lines = std::vector<ScriptLine>(64);
    int count = 0;
    explicit Table(std::string t, int capacity = 64) : text(std::move(t)) {
        count = buildLineTable(text.data(), text.data() + text.size(), lines.data(), capacity);
    }
    // Copies length bytes from the line's pointer, since a line's text runs on into the rest of
    // the script with no terminator of its own.
    std::string line(int k) const { return std::string(lines[k].text, lines[k].length); }
};

TEST(LineTable, CommandsBelongToTheLineAfterThem) {
    Table t("first\r\n#G \"GCITY.bmp\"\r\n#P \"V1.WAV\"\r\nsecond\r\n#B \"BGM003.wav\"\r\n"
            "#H \"HCARS.bmp\"\r\n#F\r\nthird\r\n#E");
    // Four display lines, because the command lines make none of their own: '#G' and '#P' ride on
    // 'second', while '#B', '#H' and '#F' ride on 'third'.
    ASSERT_EQ(t.count, 4);
    EXPECT_EQ(t.line(0), "first");
    EXPECT_EQ(t.line(1), "second");
    EXPECT_EQ(t.line(2), "third");
    EXPECT_EQ(t.line(3), "");  // the line before "#E" is always stored
    EXPECT_EQ(t.lines[0].picturePending + t.lines[0].voicePending, 0);
    EXPECT_EQ(t.lines[1].picturePending, 1);
    EXPECT_STREQ(t.lines[1].pictureFile, "GCITY.bmp");
    EXPECT_EQ(t.lines[1].voicePending, 1);
    EXPECT_STREQ(t.lines[1].voiceFile, "V1.WAV");
    EXPECT_EQ(t.lines[2].musicPending, 1);
    EXPECT_STREQ(t.lines[2].musicFile, "BGM003.wav");
    EXPECT_EQ(t.lines[2].overlayPending, 1);
    EXPECT_STREQ(t.lines[2].overlayFile, "HCARS.bmp");
    EXPECT_EQ(t.lines[2].fadePending, 1);
    EXPECT_EQ(t.lines[3].musicPending + t.lines[3].fadePending, 0);
}

TEST(LineTable, BytesBeforeTheQuoteAreSkipped) {
    // The file name is taken from between the quotes; the ' 1, ' before the first quote is
    // ignored.
    Table t("#G 1, \"S001.bmp\"\r\nx\r\n#E");
    ASSERT_EQ(t.count, 2);
    EXPECT_STREQ(t.lines[0].pictureFile, "S001.bmp");
    EXPECT_EQ(t.line(0), "x");
}

TEST(LineTable, EmptyLinesAndBrokenLinesAreDisplayLines) {
    Table t("a\r\n\r\n" + std::string(70, 'b') + "\r\n#E");
    // Five lines: 'a', the empty line, 70 'b' bytes broken into 58 and 12, and the empty line
    // before '#E'.
    ASSERT_EQ(t.count, 5);
    EXPECT_EQ(t.line(0), "a");
    EXPECT_EQ(t.line(1), "");
    EXPECT_EQ(t.line(2), std::string(58, 'b'));
    EXPECT_EQ(t.line(3), std::string(12, 'b'));
    EXPECT_EQ(t.line(4), "");
}

TEST(LineTable, CommandsThatCannotBeReadAreDropped) {
    // An argument of 32 bytes does not fit its field; one without quotes names nothing.
    Table t("#P \"" + std::string(32, 'v') + "\"\r\n#G no quotes\r\n#B \"\"\r\nline\r\n#E");
    // Only 'line' and the empty last line remain. The three failed commands make no display line
    // and none of them sets a flag, the empty quoted name included.
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.line(0), "line");
    EXPECT_EQ(t.lines[0].voicePending, 0);
    EXPECT_EQ(t.lines[0].picturePending, 0);
    EXPECT_EQ(t.lines[0].musicPending, 0);
    // 31 bytes is the longest argument kept whole.
    Table longest("#P \"" + std::string(31, 'v') + "\"\r\nline\r\n#E");
    EXPECT_EQ(longest.lines[0].voicePending, 1);
    EXPECT_EQ(std::string(longest.lines[0].voiceFile), std::string(31, 'v'));
}

TEST(LineTable, AFileWithoutEndMarkerEndsWithItsBytes) {
    Table t("a\r\nb");
    // Without '#E' the last bytes 'b' still form the second line; an unclosed quote likewise sets
    // no picture.
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.line(1), "b");
    Table quote("a\r\n#G \"unclosed");
    EXPECT_EQ(quote.count, 2);
    EXPECT_EQ(quote.lines[1].picturePending, 0);
}

TEST(LineTable, ACommandInsideTextBreaksTheLineBeforeIt) {
    Table t("ab#P \"V.WAV\"\r\nc\r\n#E");
    // 'ab' ends where '#P' starts, and the voice goes with 'c', the line after the command.
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.line(0), "ab");
    EXPECT_EQ(t.line(1), "c");
    EXPECT_EQ(t.lines[1].voicePending, 1);
}

TEST(LineTable, ATableStopsAtItsCapacity) {
    std::string many;
    for (int i = 0; i < 100; ++i) many += "x\r\n";
    Table t(many + "#E", 10);
    // 100 lines are offered, but buildLineTable stops at the capacity of 10 and returns it.
    EXPECT_EQ(t.count, 10);
}

struct NameCase {
    int type;
    std::string name;
};

TEST(ExpandScript, NamesByType) {
    // Types 0 and 9 both put two zero bytes in place of each '#N'; the others put a name of 2 or 4
    // bytes.
    const NameCase cases[] = {
        {1, "\xFB\x9E"},          {2, "\x88\xA2\x9E\x5E"}, {3, "\x8C\x5C"},
        {4, "\x8B\xF3\x97\xC7"}, {5, "\x96\x83\x94\xFC"}, {0, std::string(2, '\0')},
        {9, std::string(2, '\0')},
    };
    const std::string file = "A#NB#N";
    for (const auto& c : cases) {
        LoadedScript s = expandScript(file.data(), file.size(), c.type);
        // For every type in the table the buffer is twice the file's size, whatever the name's
        // length: 6 bytes give 12.
        EXPECT_EQ(s.size, 2 * file.size());
        EXPECT_EQ(std::string(s.begin(), s.end()), "A" + c.name + "B" + c.name) << c.type;
    }
}

TEST(ExpandScript, ANameTypeZeroLineEndsAtTheMarker) {
    const std::string file = "#T\r\nsee #N here\r\n#E";
    // With type 0 each '#N' becomes two zero bytes; the table starts after the 4 bytes of
    // '#T\r\n'.
    LoadedScript s = expandScript(file.data(), file.size(), 0);
    std::vector<ScriptLine> lines(4);
    int n = buildLineTable(s.begin() + 4, s.end(), lines.data(), 4);
    // The first line compares equal to 'see ' up to its first zero byte, and the table holds two
    // lines.
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(std::string(lines[0].text, lines[0].length).c_str(), "see ");
}

TEST(ExpandScript, TheLongestNamesFillTheBufferExactly) {
    const std::string file = "#N#N#N";
    LoadedScript s = expandScript(file.data(), file.size(), 4);
    // Three type-4 names of 4 bytes each make 12 bytes, exactly the 2 × 6 the buffer holds, so
    // length reaches size.
    EXPECT_EQ(s.length, s.size);
}

}  // namespace
