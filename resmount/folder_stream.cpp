/*
 * Reads a cabinet's header to learn where each folder's data blocks start, how many there are and
 * how they are compressed, then unpacks stored or MSZIP folders block by block with zlib and
 * copies a member's byte range to a descriptor. readCabinetLayout fills a CabinetLayout once, and
 * FolderStream keeps it together with the folder it last decoded, the current block and up to one
 * window of earlier output. Members asked for in ascending offset within one folder are served
 * without decoding that folder again, while another folder or an earlier offset restarts from the
 * folder's first block.
 */
#include "resmount/folder_stream.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace resmount {

namespace {
// The window MSZIP carries across blocks: history never holds more than this, and an MSZIP block
// may unpack to at most this many bytes.
constexpr size_t kWindow = 32768;
constexpr uint16_t kFlagPrevious = 0x0001;
constexpr uint16_t kFlagNext = 0x0002;
constexpr uint16_t kFlagReserve = 0x0004;

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Loops over short reads and fails on end of file (a read of 0) or error, so the whole range must
// exist.
bool readAt(int fd, unsigned char* buffer, size_t count, uint64_t offset) {
    while (count > 0) {
        ssize_t got = ::pread(fd, buffer, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        count -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Uses write, not pwrite, so pieces land one after another at the descriptor's own position.
bool writeAll(int fd, const unsigned char* data, size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Skips a terminated string of the header (the names of neighbouring cabinets).
bool skipString(int fd, uint64_t& offset, uint64_t size) {
    unsigned char c;
    // A string may take at most 256 bytes with its terminator; a longer one, or one running past
    // the file's size, fails the layout.
    for (int i = 0; i < 256; ++i) {
        if (offset >= size || !readAt(fd, &c, 1, offset)) return false;
        ++offset;
        if (c == 0) return true;
    }
    return false;
}
}  // namespace

// Only the low four bits name the method: 0x0000 gives 0 (stored) and 0x0001 gives 1, so both
// stream; 0x0003 gives 3 and goes to the library instead.
bool streamable(uint16_t compression) { return (compression & 0x0F) <= 1; }

bool readCabinetLayout(int archiveFd, CabinetLayout& layout) {
    struct stat info;
    if (::fstat(archiveFd, &info) != 0) return false;
    layout.size = static_cast<uint64_t>(info.st_size);
    unsigned char header[36];
    if (layout.size < sizeof(header) || !readAt(archiveFd, header, sizeof(header), 0)) return false;
    const uint16_t folderCount = get16(header + 26);
    const uint16_t flags = get16(header + 30);
    uint64_t offset = sizeof(header);
    uint8_t folderReserve = 0;
    // With the reserve flag, four more bytes follow: a 16-bit header reserve size, which is
    // skipped, then the per-folder and per-block reserve sizes.
    if (flags & kFlagReserve) {
        unsigned char reserve[4];
        if (!readAt(archiveFd, reserve, sizeof(reserve), offset)) return false;
        offset += sizeof(reserve) + get16(reserve);
        folderReserve = reserve[2];
        layout.blockReserve = reserve[3];
    }
    if (flags & kFlagPrevious) {
        if (!skipString(archiveFd, offset, layout.size) || !skipString(archiveFd, offset, layout.size)) return false;
    }
    if (flags & kFlagNext) {
        if (!skipString(archiveFd, offset, layout.size) || !skipString(archiveFd, offset, layout.size)) return false;
    }
    layout.folders.clear();
    // Each entry is 8 bytes, a 32-bit first block offset, a 16-bit block count and a 16-bit
    // compression, followed by the folder reserve.
    for (uint16_t i = 0; i < folderCount; ++i) {
        unsigned char entry[8];
        if (offset + sizeof(entry) > layout.size || !readAt(archiveFd, entry, sizeof(entry), offset)) return false;
        offset += sizeof(entry) + folderReserve;
        layout.folders.push_back({get32(entry), get16(entry + 4), get16(entry + 6)});
    }
    return true;
}

FolderStream::FolderStream(int archiveFd, const CabinetLayout& layout) : archiveFd_(archiveFd), layout_(layout) {
    // Negative window bits select raw deflate, since MSZIP blocks hold no zlib header; if this
    // fails, only stored folders can be streamed.
    inflaterReady_ = inflateInit2(&inflater_, -MAX_WBITS) == Z_OK;
    // A block's packed size is 16-bit, so this buffer holds any block.
    input_.resize(65536 + 8);
    block_.reserve(65536);
    history_.reserve(kWindow);
}

FolderStream::~FolderStream() {
    if (inflaterReady_) inflateEnd(&inflater_);
}

bool FolderStream::restart(size_t folder) {
    if (folder >= layout_.folders.size()) return false;
    folder_ = folder;
    blocksRead_ = 0;
    blockFileOffset_ = layout_.folders[folder].firstBlock;
    blockStart_ = 0;
    // An empty block with blockStart_ 0 makes extract's first offset reach blockEnd 0 and read the
    // first block.
    block_.clear();
    history_.clear();
    return true;
}

bool FolderStream::nextBlock() {
    const auto& folder = layout_.folders[folder_];
    if (blocksRead_ >= folder.blockCount) return false;
    // The last block's output becomes history for the next one (MSZIP keeps its window).
    if (!block_.empty()) {
        if (block_.size() >= kWindow) {
            history_.assign(block_.end() - kWindow, block_.end());
        } else {
            history_.insert(history_.end(), block_.begin(), block_.end());
            if (history_.size() > kWindow) history_.erase(history_.begin(), history_.end() - kWindow);
        }
    }
    // Keeps blockStart_ at the current block's offset in the unpacked folder: after blocks of
    // 32768 and 32768 bytes it is 32768.
    blockStart_ += block_.size();

    unsigned char header[8];
    if (blockFileOffset_ + sizeof(header) > layout_.size || !readAt(archiveFd_, header, sizeof(header), blockFileOffset_)) {
        return false;
    }
    // The first four bytes of the block header are not used here.
    const uint16_t packed = get16(header + 4);
    const uint16_t unpacked = get16(header + 6);
    const uint64_t dataAt = blockFileOffset_ + sizeof(header) + layout_.blockReserve;
    if (dataAt + packed > layout_.size || !readAt(archiveFd_, input_.data(), packed, dataAt)) return false;
    blockFileOffset_ = dataAt + packed;
    ++blocksRead_;

    block_.resize(unpacked);
    if ((folder.compression & 0x0F) == 0) {
        if (packed != unpacked) return false;
        std::memcpy(block_.data(), input_.data(), unpacked);
        return true;
    }
    // MSZIP: "CK", then one deflate stream that may refer back into the history.
    if (!inflaterReady_ || packed < 2 || input_[0] != 'C' || input_[1] != 'K' || unpacked > kWindow) return false;
    if (inflateReset(&inflater_) != Z_OK) return false;
    if (!history_.empty() && inflateSetDictionary(&inflater_, history_.data(), static_cast<uInt>(history_.size())) != Z_OK) {
        return false;
    }
    inflater_.next_in = input_.data() + 2;
    inflater_.avail_in = packed - 2u;
    inflater_.next_out = block_.data();
    inflater_.avail_out = unpacked;
    int result = inflate(&inflater_, Z_FINISH);
    // The deflate stream must end exactly when the block is full.
    return result == Z_STREAM_END && inflater_.avail_out == 0;
}

bool FolderStream::extract(size_t folder, uint64_t offset, uint64_t length, int outFd) {
    // Example: after a member ending inside block 0 (0..32767), a member at 40000 continues,
    // nextBlock loads block 1 at 32768, and copying starts at 7232.
    if (folder != folder_ || offset < blockStart_) {
        if (!restart(folder)) return false;
    }
    const uint64_t end = offset + length;
    while (offset < end) {
        const uint64_t blockEnd = blockStart_ + block_.size();
        if (offset >= blockEnd) {
            if (!nextBlock()) return false;
            continue;
        }
        const size_t from = static_cast<size_t>(offset - blockStart_);
        const size_t count = static_cast<size_t>(std::min<uint64_t>(end, blockEnd) - offset);
        if (!writeAll(outFd, block_.data() + from, count)) return false;
        offset += count;
    }
    return true;
}

}  // namespace resmount
