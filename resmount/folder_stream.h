// Reads the data of one cabinet folder stored plainly or compressed with MSZIP, block by
// block, with zlib's inflate. The cabinet reader's own inflate is several times slower, and
// the first start unpacks everything; other compressions stay with the cabinet reader.
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace resmount {

// Where a folder's blocks lie and how big their reserved areas are, read from the header.
struct CabinetLayout {
    struct Folder {
        uint32_t firstBlock = 0;  // file offset of the first data block
        uint16_t blockCount = 0;
        uint16_t compression = 0;  // low nibble: 0 none, 1 MSZIP
    };
    std::vector<Folder> folders;
    uint8_t blockReserve = 0;  // bytes reserved in every data block header
    uint64_t size = 0;
};

// Reads the header and folder table of the open archive; false when they do not add up.
bool readCabinetLayout(int archiveFd, CabinetLayout& layout);

// Whether a folder of this compression is read here rather than by the cabinet reader.
bool streamable(uint16_t compression);

class FolderStream {
public:
    FolderStream(int archiveFd, const CabinetLayout& layout);
    ~FolderStream();
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    // Writes the bytes [offset, offset + length) of folder `folder`'s data to `outFd`.
    // Sequential members of one folder continue where the last one stopped.
    bool extract(size_t folder, uint64_t offset, uint64_t length, int outFd);

private:
    bool restart(size_t folder);
    bool nextBlock();

    int archiveFd_;
    const CabinetLayout& layout_;
    z_stream inflater_{};
    bool inflaterReady_ = false;
    size_t folder_ = SIZE_MAX;
    unsigned blocksRead_ = 0;
    uint64_t blockFileOffset_ = 0;
    uint64_t blockStart_ = 0;  // folder offset of block_[0]
    std::vector<unsigned char> input_;
    std::vector<unsigned char> block_;    // the current block's output
    std::vector<unsigned char> history_;  // up to the last 32 KiB of output before it
};

}  // namespace resmount
