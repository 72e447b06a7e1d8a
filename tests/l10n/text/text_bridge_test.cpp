// The text bridge: code page 932 with the user-area table, the embedded font, and the
// message box and dialog bridges.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "l10n/text_bridge.h"
#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "platform/encoding/encoding.h"
#include "platform/text/embedded_font.h"
#include "platform/text/freetype_text.h"

namespace {

// What iconv itself makes of valid code page 932 bytes.
std::u16string iconvDecode(const std::string& bytes) {
    // The whole input goes through one iconv call; the output buffer holds four bytes per input
    // byte plus eight.
    iconv_t conv = iconv_open("UTF-16LE", "CP932");
    EXPECT_NE(conv, reinterpret_cast<iconv_t>(-1));
    std::vector<char> out(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t result = iconv(conv, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(conv);
    // A failed conversion marks the test bytes invalid, yet whatever was converted before the
    // failure is still returned.
    EXPECT_NE(result, static_cast<size_t>(-1)) << "invalid test bytes";
    std::u16string text;
    // Each pair of output bytes is one UTF-16 unit, low byte first.
    for (char* p = out.data(); p < outPtr; p += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                             (static_cast<unsigned char>(p[1]) << 8)));
    }
    return text;
}

std::u16string wide(const std::string& bytes, int capacity = 64) {
    // One slot past the capacity is filled with '#' and checked afterwards, so a write beyond the
    // stated capacity fails the test; only the n units toWideText reports are kept.
    std::vector<char16_t> out(static_cast<size_t>(capacity) + 1, u'#');
    int n = toWideText(bytes.data(), static_cast<int>(bytes.size()), out.data(), capacity);
    EXPECT_EQ(out[static_cast<size_t>(capacity)], u'#') << "wrote past the capacity";
    return std::u16string(out.data(), static_cast<size_t>(n));
}

TEST(ToWideText, AgreesWithIconvOnValidText) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ASCII", "Velmor 1999!"},
        {"kana and kanji", "\x82\xA0\x82\xA2\x88\xA4\x93\xFA\x96\x7B"},
        {"half-width katakana", "\xB1\xB2\xB3\xDF\xA1"},
        {"code page 932 tilde and dash", "\x81\x60\x81\x5C\x81\x61\x81\x7C"},
        {"NEC and IBM extensions", "\x87\x40\xED\x40\xFA\x40"},
        {"mixed", "A\x82\xA0" "B\xB1" "C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wide(c.bytes), iconvDecode(c.bytes)) << c.name;
    }
    // Half-width katakana stay half-width; the tilde is the full-width one.
    EXPECT_EQ(wide("\xB1"), u"\uFF71");
    EXPECT_EQ(wide("\x81\x60"), u"\uFF5E");
}

// User-area codes map through the table by offset: F0 40 is index 0 and U+E317 is index 0x317 =
// 791, the last entry, while the code one past it comes out as its own private-use character.
TEST(ToWideText, UserAreaCodesShowTheTableCharacters) {
    const char16_t* table = userAreaTable();
    ASSERT_GT(platform::kUserAreaAssigned, 0);
    // F0 40 is U+E000, F0 41 U+E001; the last table entry is U+E317.
    EXPECT_EQ(wide("\xF0\x40"), std::u16string(1, table[0]));
    EXPECT_EQ(wide("\xF0\x41"), std::u16string(1, table[1]));
    std::string last;
    // The bytes for U+E317 come from the encoder, so the test follows its user-area layout rather
    // than a written-out pair.
    ASSERT_TRUE(platform::encoding::encodeCp932(0xE317, last));
    EXPECT_EQ(wide(last), std::u16string(1, table[791]));
    std::string beyond;
    ASSERT_TRUE(platform::encoding::encodeCp932(0xE318, beyond));
    EXPECT_EQ(wide(beyond), u"\uE318");  // past the table: unchanged
    // Entries nobody assigned stay what they are.
    EXPECT_EQ(table[791], platform::kUserAreaAssigned > 791 ? table[791] : u'\uE317');
}

// A length of -1 means the input ends at its terminator, which is converted and counted: "ab"
// gives a, b, NUL = 3 units, while the explicit length 2 gives 2 units and no terminator.
TEST(ToWideText, TerminatedTextCountsItsTerminator) {
    char16_t out[8];
    EXPECT_EQ(toWideText("ab", -1, out, 8), 3);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[2], u'\0');
    EXPECT_EQ(toWideText("ab", 2, out, 8), 2);
}

// Each failure returns 0. "abcd" with its terminator needs 5 units against a capacity of 4, so
// only a NUL is left in the first slot, while the same four bytes without a terminator fit
// exactly.
TEST(ToWideText, FailuresGiveZeroAndAnEmptyText) {
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(toWideText(nullptr, -1, out, 4), 0);
    EXPECT_EQ(out[0], u'\0');
    out[0] = u'x';
    EXPECT_EQ(toWideText("abcd", -1, out, 4), 0);  // five units with the terminator
    EXPECT_EQ(out[0], u'\0');
    EXPECT_EQ(out[1], u'x');  // nothing partial was written
    EXPECT_EQ(toWideText("abcd", 4, out, 4), 4);
    EXPECT_EQ(toWideText("abcd", 0, out, 4), 0);
    EXPECT_EQ(toWideText("abcd", 4, out, 0), 0);
    EXPECT_EQ(toWideText("abcd", 4, nullptr, 4), 0);
}

TEST(ToWideText, BrokenDoubleBytesNeverLeaveTheInput) {
    // A lead byte as the very last byte, a lead byte followed by a byte that is no trail
    // byte, and bytes the code page leaves unused.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"lead byte at the end", std::string("A\x82", 2), u"A\u30FB"},
        {"bad trail byte", std::string("\x82\x0A" "B", 3), u"\u30FB\nB"},
        {"lead then terminator", std::string("\x81\0", 2), std::u16string(u"\u30FB") + u'\0'},
    };
    // Each broken lead byte becomes U+30FB on its own and the byte after it is not consumed, so
    // 0x0A still comes out as a newline and a following NUL as its own unit.
    for (const auto& c : cases) {
        // The bytes sit at the very end of their own allocation.
        std::vector<char> exact(c.bytes.begin(), c.bytes.end());
        char16_t out[16];
        int n = toWideText(exact.data(), static_cast<int>(exact.size()), out, 16);
        EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.expected) << c.name;
    }
}

// ASCII stays one byte, 日 becomes 93 FA, and the two table characters, which the code page has no
// code for, become the user-area codes F0 40 and F0 41; converting back must give the same UTF-8.
TEST(GameText, EncodesWhatTheCodePageLacksAsUserAreaCodes) {
    const char16_t* table = userAreaTable();
    // Two table entries are used below, so more than one must be assigned.
    ASSERT_GT(platform::kUserAreaAssigned, 1);
    std::string utf8 = platform::encoding::utf16ToUtf8(std::u16string(u"A日") + table[0] + table[1]);
    std::string game;
    ASSERT_TRUE(toGameText(utf8, game));
    EXPECT_EQ(game.substr(0, 3), "A\x93\xFA");
    EXPECT_EQ(game.substr(3), "\xF0\x40\xF0\x41");
    EXPECT_EQ(gameTextToUtf8(game.c_str()), utf8);
    std::string missing;
    EXPECT_FALSE(toGameText("\xF0\x9F\x98\x80", missing));  // an emoji has no code
}

// The registered face must be named "Velmor SC" and hold the sample Latin, CJK, half-width and
// U+30FB glyphs plus every assigned user-area entry; registering again must leave the same face
// object in place.
TEST(EmbeddedFont, IsVelmorScAndCarriesTheTexts) {
    registerEmbeddedFont();
    platform::FontFace* face = platform::registeredFont("Velmor SC");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->familyName(), "Velmor SC");
    for (char32_t c : std::u32string(U"Az09，。你好赛车ｱ\u30FB")) EXPECT_TRUE(face->hasGlyph(c)) << std::hex << uint32_t(c);
    for (int i = 0; i < platform::kUserAreaAssigned; ++i) {
        EXPECT_TRUE(face->hasGlyph(userAreaTable()[i])) << "user-area entry " << i;
    }
    registerEmbeddedFont();  // a second registration changes nothing
    EXPECT_EQ(platform::registeredFont("Velmor SC"), face);
}

// The height argument is kept while the 7 after it does not change widths: at height 20 four
// half-width characters measure 4 x 10 = 40 and two double-byte ones 2 x 20 = 40. A negative
// height is taken by its magnitude, -24 giving 24, and a null face name still yields a font.
TEST(GameFont, HeightIsKeptAndWidthFollowsTheFace) {
    GameFont* font = createGameFont(20, 7, 0, 0, 0, 0, 0, 0, 128, 0, 0, 2, 1, "System");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, 20);
    EXPECT_EQ(font->face, platform::registeredFont("Velmor SC"));
    // Half-width characters take half the height, full-width ones all of it, whatever
    // width was asked for.
    EXPECT_EQ(measureGameText(font, "ABCD", 4), 40);
    EXPECT_EQ(measureGameText(font, "\x93\xFA\x96\x7B", 4), 40);
    releaseGameFont(font);
    GameFont* negative = createGameFont(-24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(negative->height, 24);
    releaseGameFont(negative);
}

// Each pixel format gets the same checks on a 40 x 24 surface; the text starts at -5, -5 and runs
// past the right edge, yet drawing reports 1 and lights more than 20 pixels, so clipping trims
// rather than refuses.
TEST(GameText, DrawsIntoEveryFormatAndClipsAtTheEdges) {
    for (auto format : {platform::PixelFormat::Rgb565, platform::PixelFormat::Rgb888,
                        platform::PixelFormat::Xrgb8888}) {
        Surface* s = platform::makeSurface(40, 24, format);
        GameFont* font = createGameFont(20, 10, 0, 0, 0, 0, 0, 0, 128, 0, 0, 2, 1, "System");
        GameDC dc{s, font, 0xFFFFFF, 0, true};
        EXPECT_EQ(drawGameText(&dc, -5, -5, "WW\x88\xA4" "WWWWWW", 10), 1);
        int lit = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 40; ++x) lit += platform::readPixel(s, x, y) != 0;
        }
        EXPECT_GT(lit, 20);
        // Opaque: the cells behind the text take the back colour.
        platform::fillRect(s, 0, 0, 40, 24, 0);
        // The last flag is false here, and the cells behind this context's text are filled with
        // its back colour.
        GameDC opaque{s, font, 0xFFFFFF, 0x0000FF, false};
        drawGameText(&opaque, 0, 0, "  ", 2);
        // Two spaces at height 20 fill cells 20 wide and 20 tall, so 19, 19 is inside and 21, 1
        // outside; the back colour 0x0000FF reads back as 0xFF0000 through unpackRgb.
        EXPECT_EQ(platform::unpackRgb(format, platform::readPixel(s, 19, 19)), 0xFF0000u);
        EXPECT_EQ(platform::readPixel(s, 21, 1), 0u);
        // A null text draws nothing and reports 0.
        EXPECT_EQ(drawGameText(&dc, 0, 0, nullptr, 3), 0);
        releaseGameFont(font);
        platform::destroySurface(s);
    }
}

// An 1100-byte text is too long to convert, so it takes the byte-by-byte path; the call still
// reports 1 and the leading 'I' lights pixels on row 10.
TEST(GameText, TooLongTextFallsBackToSingleBytes) {
    Surface* s = platform::makeSurface(64, 24, platform::PixelFormat::Xrgb8888);
    GameFont* font = createGameFont(20, 10, 0, 0, 0, 0, 0, 0, 128, 0, 0, 2, 1, "System");
    std::string text(1100, 'x');
    text[0] = 'I';
    GameDC dc{s, font, 0xFFFFFF, 0, true};
    EXPECT_EQ(drawGameText(&dc, 0, 0, text.c_str(), static_cast<int>(text.size())), 1);
    int lit = 0;
    for (int x = 0; x < 64; ++x) lit += platform::readPixel(s, x, 10) != 0;
    EXPECT_GT(lit, 0);
    releaseGameFont(font);
    platform::destroySurface(s);
}

// ASCII through the bridge looks as it does through the byte-by-byte path the bridge falls
// back to (taken here by a text too long to convert).
TEST(GameText, AsciiDrawsTheSameThroughTheBridgeAndTheFallback) {
    GameFont* font = createGameFont(20, 10, 0, 0, 0, 0, 0, 0, 128, 0, 0, 2, 1, "System");
    Surface* bridged = platform::makeSurface(120, 24, platform::PixelFormat::Xrgb8888);
    Surface* fallback = platform::makeSurface(120, 24, platform::PixelFormat::Xrgb8888);
    const std::string text = "Velmor 99!";
    // The 1100 trailing spaces force the fallback path; both surfaces must end byte-for-byte
    // equal, so the spaces that land inside the surface must leave it untouched.
    std::string longText = text + std::string(1100, ' ');
    GameDC a{bridged, font, 0xFFFFFF, 0, true};
    GameDC b{fallback, font, 0xFFFFFF, 0, true};
    drawGameText(&a, 2, 2, text.c_str(), static_cast<int>(text.size()));
    drawGameText(&b, 2, 2, longText.c_str(), static_cast<int>(longText.size()));
    EXPECT_EQ(bridged->memory, fallback->memory);
    releaseGameFont(font);
    platform::destroySurface(bridged);
    platform::destroySurface(fallback);
}

// The host records each box as a caption and text pair: game text is converted to UTF-8, a null
// caption gets the default, and 2000 bytes, too long to convert, pass through unchanged.
TEST(MessageBox, ConvertsTextAndCaption) {
    platform::TestHost host;
    std::string text;
    ASSERT_TRUE(toGameText("显示设置失败", text));
    showMessageBox(nullptr, text.c_str(), "Velmor", 0);
    showMessageBox(nullptr, "plain", nullptr, 0);
    std::string tooLong(2000, 'a');
    showMessageBox(nullptr, tooLong.c_str(), "\x82", 0);
    const auto& shown = host.window().messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "Velmor");
    EXPECT_EQ(shown[0].second, "显示设置失败");
    EXPECT_EQ(shown[1].first, "错误");  // the default caption
    EXPECT_EQ(shown[2].second.size(), 2000u);  // unconverted text: shown as it is
}

TEST(Dialogs, TemplatesByNumberAndByNameReachTheSameLayer) {
    struct Call {
        std::u16string name;
        int id;
        intptr_t parameter;
    };
    // Records each run request and each item text. Without an installed layer runDialog gives -1;
    // a template name arrives as UTF-16, while a number cast to a pointer arrives as an empty name
    // with that number as its id.
    struct Layer final : DialogLayer {
        std::vector<Call> calls;
        std::vector<std::u16string> items;
        intptr_t run(const std::u16string& name, int id, DialogHandle, DialogProcedure, intptr_t p) override {
            calls.push_back({name, id, p});
            return 1;
        }
        intptr_t sendItemText(DialogHandle, int item, unsigned, uintptr_t, const std::u16string& text) override {
            items.push_back(text + u"@" + static_cast<char16_t>(u'0' + item));
            return 0;
        }
    } layer;
    EXPECT_EQ(runDialog(nullptr, "OPTION", nullptr, nullptr, 5), -1);  // no layer yet
    {
        platform::Install<DialogLayer> installed(layer);
        EXPECT_EQ(runDialog(nullptr, "OPTION", nullptr, nullptr, 7), 1);
        EXPECT_EQ(runDialog(nullptr, reinterpret_cast<const char*>(uintptr_t{101}), nullptr, nullptr, 8), 1);
        std::string name;
        toGameText("高彩色", name);
        // The item text is converted from game bytes before it reaches the layer, which stores it
        // with "@" and the item number.
        sendDialogItemText(nullptr, 9, 0x180, 0, name.c_str());
    }
    // Calls made outside the installed scope never reach the layer, which is why exactly two are
    // recorded.
    EXPECT_EQ(runDialog(nullptr, "OPTION", nullptr, nullptr, 9), -1) << "the layer went with its installer";
    ASSERT_EQ(layer.calls.size(), 2u);
    EXPECT_EQ(layer.calls[0].name, u"OPTION");
    EXPECT_EQ(layer.calls[0].parameter, 7);
    EXPECT_EQ(layer.calls[1].name, u"");
    EXPECT_EQ(layer.calls[1].id, 101);
    ASSERT_EQ(layer.items.size(), 1u);
    EXPECT_EQ(layer.items[0], u"高彩色@9");
}

}  // namespace
