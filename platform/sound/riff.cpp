/*
 * Reads little-endian RIFF structure from a stdio file. RiffFile owns the FILE and records its
 * size when it adopts it, and every search is bounded by that size. findRiff scans top-level
 * chunks from offset 0 for a RIFF chunk of a given form. findChunk scans from the current position
 * within a parent, stopping at the parent's end or the file's end, and ascend seeks past a chunk
 * with its pad byte. readWaveFormat decodes the "fmt " record at the current position and maps an
 * extensible record with a PCM sub-format to tag 1.
 */
#include "platform/sound/riff.h"

#include <climits>
#include <cstring>

namespace platform {

namespace {
// Built from single bytes, so the result does not depend on host byte order.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

PcmFormat pcmFormatOf(const unsigned char* record) {
    PcmFormat format;
    format.formatTag = le16(record);
    format.channels = le16(record + 2);
    format.samplesPerSec = le32(record + 4);
    format.avgBytesPerSec = le32(record + 8);
    format.blockAlign = le16(record + 12);
    format.bitsPerSample = le16(record + 14);
    return format;
}

bool RiffFile::adopt(std::FILE* file) {
    close();
    if (!file) return false;
    file_ = file;
    // If the seek or ftell fails, size_ stays 0 from close, and every later search finds nothing.
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        long end = std::ftell(file_);
        size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    // Rewinds, so reading starts at the file's first header.
    std::fseek(file_, 0, SEEK_SET);
    return true;
}

void RiffFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
}

bool RiffFile::seek(uint64_t offset) {
    // fseek takes a long; larger offsets are refused rather than truncated.
    if (!file_ || offset > static_cast<uint64_t>(LONG_MAX)) return false;
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

uint64_t RiffFile::tell() const {
    if (!file_) return 0;
    long at = std::ftell(file_);
    // ftell returns -1 on failure; that and 0 both come out as 0.
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}

size_t RiffFile::read(void* destination, size_t bytes) {
    if (!file_ || bytes == 0) return 0;
    return std::fread(destination, 1, bytes, file_);
}

bool RiffFile::readHeader(uint32_t& id, uint32_t& size) {
    unsigned char header[8];
    if (read(header, 8) != 8) return false;
    id = le32(header);
    size = le32(header + 4);
    return true;
}

bool RiffFile::findRiff(uint32_t form, RiffChunk& out) {
    if (!seek(0)) return false;
    uint64_t at = 0;
    // A RIFF header is 12 bytes: id, size and form type.
    while (at + 12 <= size_) {
        if (!seek(at)) return false;
        uint32_t id, size;
        unsigned char type[4];
        if (!readHeader(id, size) || read(type, 4) != 4) return false;
        // The size counts the form type, so a RIFF chunk smaller than 4 cannot be one.
        if (id == fourCc("RIFF") && le32(type) == form && size >= 4) {
            // The reads have left the position at at + 12, the first inner chunk.
            out = RiffChunk{id, size, form, at + 12, at};
            return true;
        }
        // Chunks are padded to even length, and the sum is 64-bit so a size near 4 GiB cannot
        // wrap: size 5 at offset 0 puts the next header at 14.
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

bool RiffFile::findChunk(uint32_t id, const RiffChunk& parent, RiffChunk& out) {
    // End of the parent's data: its header plus its stated size, without the pad byte.
    const uint64_t limit = parent.start + 8 + parent.size;
    uint64_t at = tell();
    // A position before the parent's data, such as its own header, starts the scan at its first
    // inner chunk.
    if (at < parent.dataOffset) at = parent.dataOffset;
    // Checked against the file as well, so a parent claiming more than the file holds cannot lead
    // the scan past it.
    while (at + 8 <= limit && at + 8 <= size_) {
        if (!seek(at)) return false;
        uint32_t chunkId, size;
        if (!readHeader(chunkId, size)) return false;
        if (chunkId == id) {
            // readHeader has just consumed the header, so the position is at the chunk's data.
            out = RiffChunk{chunkId, size, 0, at + 8, at};
            return true;
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

bool readWaveFormat(RiffFile& file, const RiffChunk& fmt, size_t minimum, PcmFormat& out) {
    constexpr uint16_t kExtensible = 0xFFFE;
    constexpr size_t kExtensibleSize = 40;  // the record, cbSize 22, valid bits, mask, sub-format
    // KSDATAFORMAT_SUBTYPE_PCM: the tag 1 followed by the fixed tail of the wave-format GUIDs.
    static const unsigned char kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    unsigned char record[kExtensibleSize] = {};
    // The full 40 bytes only when the chunk holds them; otherwise just the minimum.
    const size_t wanted = fmt.size >= kExtensibleSize ? kExtensibleSize : minimum;
    // At least `minimum` is read even when the chunk is shorter, reading on into whatever follows
    // it.
    const size_t got = file.read(record, wanted < minimum ? minimum : wanted);
    if (got < minimum) return false;
    out = pcmFormatOf(record);
    // The extension is trusted only when cbSize, at offset 16, covers its 22 bytes and the
    // sub-format at offset 24 matches.
    if (out.formatTag == kExtensible && got >= kExtensibleSize && le16(record + 16) >= 22 &&
        std::memcmp(record + 24, kPcmSubFormat, sizeof kPcmSubFormat) == 0) {
        out.formatTag = 1;
    }
    return true;
}

// end() includes the pad byte, so the position lands on the next chunk's header.
bool RiffFile::ascend(const RiffChunk& chunk) { return seek(chunk.end()); }

}  // namespace platform
