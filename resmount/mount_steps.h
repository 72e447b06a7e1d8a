// The pieces of the resource mount, kept apart from the one export so tests can reach them.
// Every path here is relative to an open folder (the program folder), '/'-separated, UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/encoding/encoding.h"

namespace resmount {

// Relative paths longer than this (terminator included) are refused, as on the original
// system, so the same archive behaves the same everywhere.
inline constexpr size_t kMaxRelativeUnits = 260;

// Accepts "GRP\..", "SYS\..", "XXX\.." or "XXZ\.." followed by components of
// [A-Za-z0-9_.-] separated by single backslashes, none empty, none starting or ending in '.'.
bool checkMemberName(std::u16string_view name);

// Creates the folder; an existing one only counts when it is a real folder, not a link.
bool createFolderChecked(int baseFd, const std::string& path);

// True when nothing is at `path`, or a regular file that is not a link. Anything else
// (folder, link, fifo, device, or a path whose parent is missing) is refused.
bool isPlainFileOrAbsent(int baseFd, const std::string& path);

// Size bounds, "MSCF", SHA-256 over the whole open archive compared with `digest` (32
// bytes). Returns the cabinet's file count from the header, 0 on any failure.
unsigned verifyArchive(int archiveFd, const unsigned char* digest);

// Unpacks every member of the open archive below `destination` (relative, ending in '/'),
// deciding per member. Returns how many members were extracted, or -1 when the unpack
// failed (a refused name or path, an extraction error, a multi-volume cabinet, the
// cabinet reader unavailable).
long unpackArchive(int baseFd, int archiveFd, const std::string& destination);

// UTF-16 <-> UTF-8; false on a lone surrogate or malformed input. The platform's own
// conversions, whose source is built into this library (it links no library of the game).
using platform::encoding::toUtf8;
using platform::encoding::toUtf16;

}  // namespace resmount
