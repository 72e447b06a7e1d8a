// Code page 932 (Shift-JIS as Windows has it) through iconv's "CP932", which differs from
// "SHIFT_JIS" on a few dashes and tildes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Decodes bytes of code page 932 to UTF-16. A byte that does not start a valid character
// (a lead byte with a bad or missing trail byte, or a byte the code page leaves unused)
// becomes U+30FB, and decoding goes on with the next byte. False only when iconv offers no
// "CP932".
bool decodeCp932(std::string_view bytes, std::u16string& out);
// Encodes one character; false when the code page has no code for it.
bool encodeCp932(char32_t ch, std::string& out);

std::string utf16ToUtf8(std::u16string_view text);
std::u32string utf16ToCodePoints(std::u16string_view text);

}  // namespace platform
