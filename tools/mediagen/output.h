// Writing generated files: whole files at once, skipped when the bytes on disk are already
// the same, so an unchanged media tree keeps its file times and nothing downstream rebuilds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

// Creates the folders of `path` as needed and writes `bytes` unless the file already holds
// exactly them. False when the file cannot be written.
bool writeFileIfChanged(const std::string& path, const std::string& bytes);

// Little-endian appenders used by the binary writers.
void putU16(std::string& out, uint16_t v);
void putU32(std::string& out, uint32_t v);
void putI32(std::string& out, int32_t v);

// Reading back little-endian values (tests and checks); 0 when outside the bytes.
uint16_t getU16(const std::string& in, size_t at);
uint32_t getU32(const std::string& in, size_t at);

}  // namespace mediagen
