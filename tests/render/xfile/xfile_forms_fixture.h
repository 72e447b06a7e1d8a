// `.x` files in their binary and compressed forms, written token by token and block by
// block as DirectX's own writer lays them out, so the tests can make any of them.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace xfix {

// The binary token stream after a "xof 0302bin 0032" (or 0064) header.
class BinaryX {
public:
    explicit BinaryX(int floatBits = 32) : floatBits_(floatBits) {}

    BinaryX& name(const std::string& s) { return counted(1, s); }
    BinaryX& string(const std::string& s) {
        counted(2, s);
        return token(20);  // the terminating semicolon
    }
    BinaryX& integer(uint32_t v) {
        token(3);
        return u32(v);
    }
    BinaryX& guid() {
        token(5);
        bytes_.append(16, '\x11');
        return *this;
    }
    BinaryX& ints(std::initializer_list<uint32_t> values) {
        token(6);
        u32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values) u32(v);
        return *this;
    }
    BinaryX& floats(std::initializer_list<double> values) {
        token(7);
        u32(static_cast<uint32_t>(values.size()));
        for (double v : values) {
            if (floatBits_ == 64) {
                char b[8];
                std::memcpy(b, &v, 8);
                bytes_.append(b, 8);
            } else {
                float f = static_cast<float>(v);
                char b[4];
                std::memcpy(b, &f, 4);
                bytes_.append(b, 4);
            }
        }
        return *this;
    }
    BinaryX& open() { return token(10); }
    BinaryX& close() { return token(11); }
    BinaryX& semicolon() { return token(20); }
    BinaryX& templateWord() { return token(31); }
    BinaryX& type(int index) { return token(static_cast<uint16_t>(40 + index)); }  // WORD .. array
    BinaryX& token(uint16_t t) {
        bytes_ += static_cast<char>(t & 0xFF);
        bytes_ += static_cast<char>(t >> 8);
        return *this;
    }

    std::string file() const { return std::string("xof 0302bin ") + (floatBits_ == 64 ? "0064" : "0032") + bytes_; }
    const std::string& tokens() const { return bytes_; }

private:
    BinaryX& u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_ += static_cast<char>((v >> (8 * k)) & 0xFF);
        return *this;
    }
    BinaryX& counted(uint16_t t, const std::string& s) {
        token(t);
        u32(static_cast<uint32_t>(s.size()));
        bytes_ += s;
        return *this;
    }
    int floatBits_;
    std::string bytes_;
};

// A compressed file: `header` ("xof 0302tzip0032" or "...bzip..."), the inflated size with the
// header, then MSZIP blocks of at most `blockSize` bytes, each deflated with the data before
// it as its dictionary.
inline std::string compress(const std::string& header, const std::string& body, size_t blockSize = 32768) {
    std::string out = header;
    const uint32_t total = static_cast<uint32_t>(body.size() + 16);
    for (int k = 0; k < 4; ++k) out += static_cast<char>((total >> (8 * k)) & 0xFF);
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    for (size_t at = 0; at < body.size(); at += blockSize) {
        const size_t n = std::min(blockSize, body.size() - at);
        deflateReset(&stream);
        if (at > 0) {
            const size_t window = std::min<size_t>(at, 32768);
            deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(body.data() + at - window),
                                 static_cast<uInt>(window));
        }
        std::string block(deflateBound(&stream, static_cast<uLong>(n)) + 16, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
        stream.avail_in = static_cast<uInt>(n);
        stream.next_out = reinterpret_cast<Bytef*>(block.data());
        stream.avail_out = static_cast<uInt>(block.size());
        deflate(&stream, Z_FINISH);
        block.resize(block.size() - stream.avail_out);
        const uint16_t sizes[2] = {static_cast<uint16_t>(n), static_cast<uint16_t>(block.size() + 2)};
        for (uint16_t s : sizes) {
            out += static_cast<char>(s & 0xFF);
            out += static_cast<char>(s >> 8);
        }
        out += "CK" + block;
    }
    deflateEnd(&stream);
    return out;
}

}  // namespace xfix
