/*
 * Inflates MSZIP data block by block through one raw-deflate zlib stream. The stream is reset for
 * each block and primed with the last 32 KiB of output, so a block can refer back into earlier
 * blocks. Inflater ends the stream on every early return. Empty data gives true with `out` empty.
 */
#include "platform/files/mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// zlib's stream, ended on every way out.
struct Inflater {
    z_stream stream{};
    bool ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};
}  // namespace

bool inflateMszipBlocks(const char* data, size_t size, size_t maxOut, std::vector<char>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    out.clear();
    Inflater inflater;
    if (!inflater.ready) return false;
    z_stream& stream = inflater.stream;
    size_t at = 0;
    while (at < size) {
        if (size - at < 4) return false;
        // A header is two little-endian 16-bit sizes. The compressed size counts the two "CK"
        // bytes, hence the minimum of 2 and the skip of 2 below.
        const size_t inflated = le16(p + at), compressed = le16(p + at + 2);
        at += 4;
        if (compressed < 2 || compressed > size - at || p[at] != 'C' || p[at + 1] != 'K' ||
            out.size() + inflated > maxOut) {
            return false;
        }
        inflateReset(&stream);
        if (!out.empty()) {
            const size_t window = std::min<size_t>(out.size(), 32768);
            inflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(out.data() + out.size() - window),
                                 static_cast<uInt>(window));
        }
        const size_t start = out.size();
        out.resize(start + inflated);
        stream.next_in = const_cast<Bytef*>(p + at + 2);
        stream.avail_in = static_cast<uInt>(compressed - 2);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
        stream.avail_out = static_cast<uInt>(inflated);
        // Z_FINISH must reach the end of the deflate stream exactly when the stated size is
        // filled. A stream that ends early leaves avail_out above zero, and one that needs more
        // room does not return Z_STREAM_END.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_out != 0) return false;
        at += compressed;
    }
    return true;
}

}  // namespace platform
