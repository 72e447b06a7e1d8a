// The one set of text conversions: strict where a path is made, lenient where text is shown.
#include <gtest/gtest.h>

#include <string>

#include "platform/encoding/encoding.h"

namespace enc = platform::encoding;

namespace {

// One UTF-16 input, whether strict conversion accepts it, and the UTF-8 expected from it.
struct Utf16Case {
    const char* label;
    std::u16string wide;
    bool strictOk;
    std::string utf8;  // the strict result when it succeeds, else the lenient one
};

// Strict toUtf8 refuses lone surrogates and NUL, while lenient utf16ToUtf8 puts one fixed
// three-byte mark in place of each bad unit and keeps NUL as a zero byte.
TEST(Encoding, Utf16ToUtf8StrictRefusesWhatLenientMarks) {
    const Utf16Case cases[] = {
        {"ascii", u"abc", true, "abc"},
        {"two bytes", u"\u00e9", true, "\xc3\xa9"},
        {"three bytes", u"\u65e5", true, "\xe6\x97\xa5"},
        {"pair", u"\U0001F600", true, "\xf0\x9f\x98\x80"},
        {"lone high", std::u16string(1, char16_t(0xD800)) + u"a", false, "\xef\xbf\xbd" "a"},
        {"lone low", std::u16string(1, char16_t(0xDC00)), false, "\xef\xbf\xbd"},
        {"high at end", u"a" + std::u16string(1, char16_t(0xDBFF)), false, "a\xef\xbf\xbd"},
        {"nul", std::u16string(1, u'\0'), false, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        // Strict output is compared only when strict succeeds. On failure, nothing is promised
        // about its contents.
        std::string strict;
        EXPECT_EQ(enc::toUtf8(c.wide, strict), c.strictOk) << c.label;
        if (c.strictOk) {
            EXPECT_EQ(strict, c.utf8) << c.label;
        }
        EXPECT_EQ(enc::utf16ToUtf8(c.wide), c.utf8) << c.label;
    }
}

TEST(Encoding, Utf8ToUtf16RefusesMalformedInput) {
    struct Case {
        const char* label;
        std::string utf8;
        bool ok;
    };
    // Each malformed case is a different kind of bad UTF-8: an overlong form, an encoded
    // surrogate, a value past the Unicode range, a truncated sequence, a bad or stray continuation
    // byte, and NUL.
    const Case cases[] = {
        {"ascii", "abc", true},
        {"pair", "\xf0\x9f\x98\x80", true},
        {"overlong slash", "\xc0\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "\xe6\x97", false},
        {"bad trail", "\xe6\x41\x41", false},
        {"stray trail", "\x80", false},
        {"nul", std::string(1, '\0'), false},
    };
    for (const auto& c : cases) {
        std::u16string wide;
        EXPECT_EQ(enc::toUtf16(c.utf8, wide), c.ok) << c.label;
        // A refused input leaves nothing to round-trip.
        if (!c.ok) continue;
        std::string back;
        // Accepted input must convert back through strict toUtf8 to the very same bytes.
        ASSERT_TRUE(enc::toUtf8(wide, back)) << c.label;
        EXPECT_EQ(back, c.utf8) << c.label;
    }
}

// With 0 as the third argument the decoder is strict and fails on a bad byte. With kCp932BadByte
// it puts that mark in place of one byte and goes on. In "bad trail byte", only the lead byte is
// marked and the following space decodes on its own.
TEST(Encoding, Cp932StrictFailsWhereLenientMarksOneByte) {
    struct Case {
        const char* label;
        std::string bytes;
        bool strictOk;
        std::u16string lenient;
    };
    const Case cases[] = {
        {"ascii", "ab", true, u"ab"},
        {"kana", "\x82\xa0", true, u"\u3042"},
        {"wave dash as Windows has it", "\x81\x60", true, u"\uff5e"},
        {"lead byte at the end", "a\x82", false, u"a\u30fb"},
        {"bad trail byte", "\x82\x20z", false, u"\u30fb z"},
        {"unused byte", "\xa0", false, u"\u30fb"},
        {"nul", std::string("a\0b", 3), false, std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        std::u16string out;
        // out is reused across both calls; the strict result is checked only when strict succeeds.
        EXPECT_EQ(enc::decodeCp932(c.bytes, out, 0), c.strictOk) << c.label;
        if (c.strictOk) {
            EXPECT_EQ(out, c.lenient) << c.label;
        }
        // Lenient decoding succeeds even where strict fails, NUL included, which it keeps.
        ASSERT_TRUE(enc::decodeCp932(c.bytes, out, enc::kCp932BadByte)) << c.label;
        EXPECT_EQ(out, c.lenient) << c.label;
    }
}

TEST(Encoding, Cp932EncodesWhatItDecodes) {
    std::string bytes;
    // Encoding takes one char32_t and must give back the two bytes that decode to it above.
    ASSERT_TRUE(enc::encodeCp932(U'\u3042', bytes));
    EXPECT_EQ(bytes, "\x82\xa0");
    // A character with no code page 932 form is refused.
    EXPECT_FALSE(enc::encodeCp932(U'\U0001F600', bytes));
}

}  // namespace
