/*
 * Turns the binary and MSZIP-compressed forms of `.x` files into the text form the scanner reads.
 * readHeader sorts a buffer by the form name at bytes 8–11 and the float size at bytes 12–15.
 * inflateBlocks skips the leading size field and inflates the blocks under the kMaxInflated cap.
 * binaryToText walks the little-endian token stream, checking the bytes left before each read. It
 * writes every token as text followed by a separator, so names, numbers and punctuation come apart
 * as the scanner expects.
 */
#include "render/xfile_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/files/mszip.h"

namespace xforms {

namespace {

// Little-endian reads; callers check first that enough bytes remain.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Tokens of the binary form.
enum : uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    // Token 10 maps to the first character of kPunctuation and token 20 to the last, so '{' is 10
    // and ';' is 20.
    kFirstPunctuation = 10,  // { } ( ) [ ] < > . , ;
    kLastPunctuation = 20,
    kTemplate = 31,
    // The 13 type tokens map in order onto kTypes: 40 is "WORD" and 52 is "array".
    kFirstType = 40,  // WORD .. array
    kLastType = 52,
};

constexpr char kPunctuation[] = "{}()[]<>.,;";
const char* const kTypes[] = {"WORD", "DWORD", "FLOAT", "DOUBLE", "CHAR",    "UCHAR",  "SWORD",
                              "SDWORD", "VOID", "STRING", "UNICODE", "CSTRING", "array"};

void append(std::vector<char>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// A number the scanner reads back whole: no exponent and at most 19 characters.
void appendFloat(std::vector<char>& out, double value) {
    if (!std::isfinite(value)) value = 0;
    // Clamping keeps the whole part to at most nine digits.
    value = std::clamp(value, -999999999.0, 999999999.0);
    char text[32];
    const double magnitude = std::fabs(value);
    // The count of whole digits: for 123.45, floor(log10) is 2, so `whole` is 3 and precision is
    // min(9, 14) = 9. At the clamp limit 999999999, `whole` is 9 and precision is 8, giving 18
    // characters plus a sign.
    const int whole = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    const int precision = std::min(9, 17 - whole);
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    // Should formatting fail, a plain 0 keeps the number list in step.
    if (error != std::errc()) {
        text[0] = '0';
        end = text + 1;
    }
    out.insert(out.end(), text, end);
    out.push_back(';');
}

void appendInteger(std::vector<char>& out, uint32_t value, char after) {
    char text[16];
    // A 32-bit value has at most ten digits, so the 16-byte buffer always holds it.
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    (void)error;
    out.insert(out.end(), text, end);
    out.push_back(after);
}

// Names and strings keep their bytes, except those that would end them early for the
// scanner; the same name is always changed the same way, so references still match.
void appendWord(std::vector<char>& out, const unsigned char* p, size_t n, bool quoted) {
    if (quoted) out.push_back('"');
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = p[i];
        // A quote and control bytes always break the word; in an unquoted name, blanks, braces,
        // ';' and ',' do too. For example, "a b" becomes "a_b".
        bool breaks = c < 0x20 || c == '"' || (!quoted && (c == ' ' || c == '{' || c == '}' || c == ';' || c == ','));
        out.push_back(breaks ? '_' : static_cast<char>(c));
    }
    if (quoted) out.push_back('"');
    // The trailing blank keeps this word from running into the next token.
    out.push_back(' ');
}

}  // namespace

Header readHeader(const std::vector<char>& buffer) {
    Header header;
    // The game's reader takes any file as text and skips its header line; only the forms
    // that are not text are told apart here.
    if (buffer.size() < 16 || std::memcmp(buffer.data(), "xof ", 4) != 0) return header;
    const char* type = buffer.data() + 8;
    if (std::memcmp(type, "bin ", 4) == 0)
        header.form = Form::Binary;
    else if (std::memcmp(type, "tzip", 4) == 0)
        header.form = Form::CompressedText;
    else if (std::memcmp(type, "bzip", 4) == 0)
        header.form = Form::CompressedBinary;
    const char* floats = buffer.data() + 12;
    // For the text forms, an unknown float size is harmless: their numbers are read as text.
    if (std::memcmp(floats, "0032", 4) == 0) {
        header.floatBytes = 4;
    } else if (std::memcmp(floats, "0064", 4) == 0) {
        header.floatBytes = 8;
    } else if (header.form == Form::Binary || header.form == Form::CompressedBinary) {
        header.form = Form::Unknown;  // binary numbers cannot be read without their size
    }
    return header;
}

bool inflateBlocks(const char* data, size_t size, std::vector<char>& out) {
    // The four-byte size of the whole inflated file comes first; the blocks say what there is.
    if (size < 4) return false;
    // The size field is skipped; each block states its own sizes.
    return platform::inflateMszipBlocks(data + 4, size - 4, kMaxInflated, out);
}

bool binaryToText(const char* data, size_t size, int floatBytes, std::vector<char>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    out.clear();
    // Text output usually runs longer than its tokens, so room is reserved up front.
    out.reserve(size * 2);
    size_t at = 0;
    auto left = [&] { return size - at; };
    while (left() >= 2) {
        const uint16_t token = le16(p + at);
        at += 2;
        switch (token) {
            case kName:
            case kString: {
                if (left() < 4) return false;
                const uint32_t count = le32(p + at);
                at += 4;
                // A count larger than the remaining bytes means the file was cut short, so it is
                // refused before any read.
                if (count > left()) return false;
                appendWord(out, p + at, count, token == kString);
                at += count;
                break;
            }
            case kInteger:
                if (left() < 4) return false;
                appendInteger(out, le32(p + at), ' ');
                at += 4;
                break;
            case kGuid:
                if (left() < 16) return false;
                // The 16 GUID bytes are consumed, and only a separator is written in their place.
                at += 16;  // nothing the scanner reads
                out.push_back(' ');
                break;
            case kIntegerList:
            case kFloatList: {
                if (left() < 4) return false;
                const uint32_t count = le32(p + at);
                at += 4;
                const size_t each = token == kIntegerList ? 4 : static_cast<size_t>(floatBytes);
                // Dividing instead of multiplying avoids overflow: with 8-byte floats and 20 bytes
                // left, at most 2 values fit.
                if (count > left() / each) return false;
                for (uint32_t i = 0; i < count; ++i, at += each) {
                    if (token == kIntegerList) {
                        appendInteger(out, le32(p + at), ';');
                    } else if (each == 4) {
                        float f;
                        std::memcpy(&f, p + at, 4);
                        appendFloat(out, f);
                    } else {
                        double d;
                        std::memcpy(&d, p + at, 8);
                        appendFloat(out, d);
                    }
                }
                // The separator ends the last number's ';' run.
                out.push_back(' ');
                break;
            }
            case kTemplate: append(out, "template "); break;
            default:
                if (token >= kFirstPunctuation && token <= kLastPunctuation) {
                    out.push_back(kPunctuation[token - kFirstPunctuation]);
                    out.push_back(' ');
                } else if (token >= kFirstType && token <= kLastType) {
                    append(out, kTypes[token - kFirstType]);
                    out.push_back(' ');
                } else {
                    return false;
                }
        }
    }
    // One stray byte left over by the 2-byte loop leaves `at` short of `size`, so the result is
    // false.
    return at == size;  // half a token at the end is a file cut short
}

}  // namespace xforms
