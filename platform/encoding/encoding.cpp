/*
 * Converts text between UTF-8, UTF-16, code points and code page 932. The Unicode forms are
 * decoded and encoded by hand. Code page 932 goes through iconv, using one decoding handle and one
 * encoding handle per thread; each is wrapped by Converter and reset before every use, so no shift
 * state carries over between calls.
 */
#include "platform/encoding/encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace platform::encoding {

namespace {

// iconv is asked for the host's byte order, so its output can be appended to char16_t strings as
// it is.
const char* utf16Native() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// Owns one iconv handle. iconv_open's failure value, (iconv_t)-1, is kept, reported by ok and
// never closed. Copying is deleted so the handle is closed only once.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }
    // Calling iconv with null input returns the handle to its initial state.
    void reset() { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t handle_;
};

// One converter per thread: iconv handles carry state and must not be shared.
Converter& cp932Decoder() {
    thread_local Converter converter(utf16Native(), "CP932");
    return converter;
}

Converter& cp932Encoder() {
    // The input is UTF-32LE, and encodeCp932 lays each code point out byte by byte, low byte
    // first, so the host's byte order does not matter.
    thread_local Converter converter("CP932", "UTF-32LE");
    return converter;
}

}  // namespace

// For example, U+00E9 gives 0xC3 0xA9: 0xC0 | (0xE9 >> 6), then 0x80 | (0xE9 & 0x3F).
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool toUtf8(std::u16string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
            // A high and a low surrogate combine: D83D then DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0) {
            return false;
        }
        appendUtf8(c, out);
    }
    return true;
}

bool toUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        auto byte = static_cast<unsigned char>(in[i]);
        char32_t c;
        size_t extra;
        if (byte < 0x80) {
            c = byte;
            extra = 0;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // A lead byte needs all its continuation bytes before the end of the input: with 3 extra
        // bytes at index i, index i + 3 must exist.
        if (extra > 0 && i + extra >= in.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // For example, the overlong C0 80 decodes to 0 with one extra byte, which is below
        // kMinimum[1] = 0x80, so it is refused.
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) return false;
        // Values past U+FFFF are split into a surrogate pair, the reverse of the sum in toUtf8.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return true;
}

std::u32string utf16ToCodePoints(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;  // a lone surrogate
        }
        out.push_back(u);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (char32_t c : utf16ToCodePoints(text)) appendUtf8(c, out);
    return out;
}

bool decodeCp932(std::string_view bytes, std::u16string& out, char16_t badByte) {
    out.clear();
    // A badByte of 0 also switches on strict mode, so 0 can never stand in for a bad byte.
    const bool strict = badByte == 0;
    Converter& conv = cp932Decoder();
    if (!conv.ok()) return false;
    conv.reset();
    out.reserve(bytes.size());
    char16_t buffer[256];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        // iconv moves `in` past what it converted and writes at most 256 units. E2BIG only means
        // the buffer filled, so the loop goes round again with a fresh buffer.
        size_t result = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        // errno is read at once, before the append can change it.
        int error = errno;
        out.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char16_t));
        if (result != static_cast<size_t>(-1)) continue;
        if (error == E2BIG) continue;
        // EILSEQ (a byte that starts nothing valid) or EINVAL (a lead byte at the end).
        if (strict) return false;
        out.push_back(badByte);
        // Only the offending byte is skipped and the state is reset, so decoding resumes at the
        // next byte. When a lead byte has a bad trail byte, that trail byte is then decoded on its
        // own.
        ++in;
        --inLeft;
        conv.reset();
    }
    // iconv passes a NUL byte through as U+0000, so strict mode searches the result for it.
    if (strict && out.find(u'\0') != std::u16string::npos) return false;
    return true;
}

bool encodeCp932(char32_t ch, std::string& out) {
    Converter& conv = cp932Encoder();
    if (!conv.ok()) return false;
    conv.reset();
    unsigned char in32[4] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8),
                             static_cast<unsigned char>(ch >> 16), static_cast<unsigned char>(ch >> 24)};
    char* in = reinterpret_cast<char*>(in32);
    size_t inLeft = 4;
    // Eight bytes hold the code for any one character. `out` is appended to, not cleared.
    char buffer[8];
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    if (iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    out.append(buffer, sizeof(buffer) - outLeft);
    return true;
}

}  // namespace platform::encoding
