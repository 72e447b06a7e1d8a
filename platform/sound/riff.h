// Reading RIFF files chunk by chunk: find the "RIFF" chunk of a form type, descend into the
// chunks inside it, ascend past a chunk's end. Sizes are never trusted further than the
// file and the enclosing chunk reach.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/sound/sound_device.h"

namespace platform {

struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;         // as the header says
    uint32_t form = 0;         // RIFF and LIST chunks: the form type
    uint64_t dataOffset = 0;   // first byte after the header (after the form type for RIFF)
    uint64_t start = 0;        // offset of the header
    uint64_t end() const { return start + 8 + size + (size & 1); }
};

constexpr uint32_t fourCc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// The wave format record at the start of a "fmt " chunk: its first 16 bytes, little-endian.
PcmFormat pcmFormatOf(const unsigned char* record);

class RiffFile {
public:
    RiffFile() = default;
    explicit RiffFile(std::FILE* file) { adopt(file); }
    ~RiffFile() { close(); }
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Takes over an open file (closed by this object). False for none.
    bool adopt(std::FILE* file);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // From the start of the file, the top-level "RIFF" chunk of this form; the position is
    // left at its first inner chunk.
    bool findRiff(uint32_t form, RiffChunk& out);
    // From the current position, the chunk `id` inside `parent`; the position is left at its
    // data.
    bool findChunk(uint32_t id, const RiffChunk& parent, RiffChunk& out);
    // Moves to the end of a chunk (with its pad byte).
    bool ascend(const RiffChunk& chunk);

    size_t read(void* destination, size_t bytes);
    bool seek(uint64_t offset);
    uint64_t tell() const;
    uint64_t size() const { return size_; }

private:
    bool readHeader(uint32_t& id, uint32_t& size);
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

// Reads the format record of the "fmt " chunk `fmt` from the current position (its data):
// `minimum` bytes at least (read on past a shorter chunk, as the game does) and false when
// fewer arrive. A WAVE_FORMAT_EXTENSIBLE record whose sub-format is PCM is plain PCM and
// comes out with format tag 1; other sub-formats keep the extensible tag.
bool readWaveFormat(RiffFile& file, const RiffChunk& fmt, size_t minimum, PcmFormat& out);

}  // namespace platform
