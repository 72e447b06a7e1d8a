/*
 * Builds a cabinet in memory: the members' data is joined into one payload, then the header,
 * optional next-volume strings, one folder entry, one entry per member and the payload in stored
 * blocks are appended in that order. Fields that depend on later layout are first written as zero
 * and patched with set32 once their offsets are known. All multi-byte values are little-endian.
 */
#include "resmount/mount/cab_writer.h"

namespace {
// Low byte first, so 0xABCD is appended as 0xCD then 0xAB.
void put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}
void put32(std::string& out, uint32_t value) {
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}
// Overwrites four bytes already present, so the placeholder at that position must have been
// appended first.
void set32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
}  // namespace

std::string makeCabinet(const std::vector<CabMember>& members, const CabOptions& options) {
    std::string payload;
    for (const auto& member : members) payload += member.data;
    constexpr size_t kBlock = 32768;
    // Rounds up, so a 70000-byte payload gives (70000 + 32767) / 32768 = 3 blocks; an empty
    // payload still gets one empty block.
    const size_t blocks = payload.empty() ? 1 : (payload.size() + kBlock - 1) / kBlock;

    std::string cab = "MSCF";
    put32(cab, 0);
    put32(cab, 0);  // total size, set below
    put32(cab, 0);
    put32(cab, 0);  // offset of the first file entry, set below
    put32(cab, 0);
    cab += '\x03';
    cab += '\x01';
    put16(cab, 1);
    put16(cab, static_cast<uint16_t>(members.size()));
    put16(cab, options.nextVolume ? 0x0002 : 0x0000);
    put16(cab, 0x1234);
    put16(cab, 0);
    if (options.nextVolume) {
        cab += std::string("NEXT.CAB") + '\0';
        cab += std::string("Disk 2") + '\0';
    }
    // Remembered so the folder's first-block field can be patched once the length of the file
    // entries is known.
    const size_t folderAt = cab.size();
    put32(cab, 0);  // first data block, set below
    put16(cab, static_cast<uint16_t>(blocks));
    put16(cab, 0);  // stored
    // The file entries start right after the folder entry, so the current size is their offset.
    set32(cab, 16, static_cast<uint32_t>(cab.size()));

    // Each member's start within the joined payload: members of 10 and 5 bytes get offsets 0 and
    // 10.
    uint32_t offset = 0;
    for (const auto& member : members) {
        put32(cab, static_cast<uint32_t>(member.data.size()));
        put32(cab, offset);
        put16(cab, member.folderIndex);
        put16(cab, 0x5D91);  // a plain date and time
        put16(cab, 0x4F60);
        put16(cab, 0x20);
        cab += member.name;
        cab += '\0';
        offset += static_cast<uint32_t>(member.data.size());
    }
    // The data blocks start right after the last file entry.
    set32(cab, folderAt, static_cast<uint32_t>(cab.size()));
    for (size_t block = 0; block < blocks; ++block) {
        // substr clamps the last chunk, so 70000 bytes split into 32768, 32768 and 4464; both size
        // fields match because nothing is compressed.
        std::string chunk = payload.substr(block * kBlock, kBlock);
        put32(cab, 0);  // no checksum
        put16(cab, static_cast<uint16_t>(chunk.size()));
        put16(cab, static_cast<uint16_t>(chunk.size()));
        cab += chunk;
    }
    // Patched last, once every byte has been appended.
    set32(cab, 8, static_cast<uint32_t>(cab.size()));
    return cab;
}
