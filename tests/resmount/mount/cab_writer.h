// Writes small cabinets byte by byte, so tests can make ones no packer would: hostile
// member names, a file count that disagrees, a multi-volume flag. Members are stored
// uncompressed in one folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CabMember {
    std::string name;  // stored as given (backslashes as separators)
    std::string data;
    uint16_t folderIndex = 0;  // anything but 0 points at a folder that does not exist
};

struct CabOptions {
    bool nextVolume = false;  // flags the cabinet as part of a set
};

std::string makeCabinet(const std::vector<CabMember>& members, const CabOptions& options = {});
