/*
 * Writes generated files only when their bytes differ from the disk, through a temporary file
 * renamed into place, and packs or reads little-endian integers for binary formats.
 */
#include "tools/mediagen/output.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace mediagen {

bool writeFileIfChanged(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    // Errors creating folders are ignored here and surface when the temporary file cannot be
    // opened.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Sizes are compared first, so a file of another length is rewritten unread; a matching file
    // is left untouched and keeps its time.
    if (fs::exists(p, ec) && fs::file_size(p, ec) == bytes.size()) {
        std::ifstream in(path, std::ios::binary);
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) return true;
    }
    // Write beside the target and rename, so a build stopped half-way never leaves a
    // truncated file that looks finished.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    // The stream was closed on leaving its scope, so all bytes are written before rename replaces
    // the target.
    fs::rename(temp, p, ec);
    return !ec;
}

void putU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putI32(std::string& out, int32_t v) { putU32(out, static_cast<uint32_t>(v)); }

uint16_t getU16(const std::string& in, size_t at) {
    // With fewer than two bytes left the result is 0, the same as a stored zero.
    if (at + 2 > in.size()) return 0;
    return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) |
                                 (static_cast<uint8_t>(in[at + 1]) << 8));
}

uint32_t getU32(const std::string& in, size_t at) {
    if (at + 4 > in.size()) return 0;
    uint32_t v = 0;
    // Built from the highest byte down: bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace mediagen
