// Conversions between the text encodings the program meets: UTF-8 (the system's paths and
// strings), UTF-16 (the localization layer's paths and the screen's text) and code page 932
// (the game's own 8-bit text, through iconv's "CP932", which differs from "SHIFT_JIS" on a
// few dashes and tildes). Plain C++ and the C library's iconv, so any piece may build it in.
#pragma once

#include <string>
#include <string_view>

namespace platform::encoding {

// Appends the UTF-8 bytes of one code point.
void appendUtf8(char32_t c, std::string& out);

// Strict conversions for names the system will be handed: false (and `out` cut short) for
// anything that is not well formed: a lone surrogate, an overlong or truncated sequence, a
// value past U+10FFFF, or a NUL, which would end a system path early.
bool toUtf8(std::u16string_view in, std::string& out);
bool toUtf16(std::string_view in, std::u16string& out);

// Lenient conversions for text shown to the player: a lone surrogate becomes U+FFFD.
std::u32string utf16ToCodePoints(std::u16string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// What Windows shows for a broken double-byte code of code page 932.
inline constexpr char16_t kCp932BadByte = 0x30FB;

// Decodes bytes of code page 932 to UTF-16. With `badByte` 0 the decoding is strict: a byte
// that starts no valid character (a lead byte with a bad or missing trail byte, or a byte the
// code page leaves unused) or a NUL fails it. Otherwise such a byte becomes `badByte` and
// decoding goes on with the next byte, never past the input. False also when iconv offers no
// "CP932".
bool decodeCp932(std::string_view bytes, std::u16string& out, char16_t badByte);
// Encodes one character; false when the code page has no code for it.
bool encodeCp932(char32_t ch, std::string& out);

}  // namespace platform::encoding
