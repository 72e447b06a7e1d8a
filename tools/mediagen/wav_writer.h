// PCM WAVE files: RIFF "WAVE", a 16-byte "fmt " chunk (format tag 1) and a "data" chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

struct PcmFormat {
    int rate = 22050;
    int channels = 1;  // 1 or 2
    int bits = 16;     // 8 or 16
};

// Samples are interleaved floats in [-1, 1] (clipped); 8-bit output is unsigned with 128
// as silence, 16-bit is signed little-endian. The frame count is samples / channels.
std::string encodeWav(const PcmFormat& format, const std::vector<float>& samples);

// Reads the fields back (tests and checks): false when the bytes are not such a file.
struct WavInfo {
    PcmFormat format;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    size_t dataOffset = 0;
    uint32_t dataBytes = 0;
};
bool parseWav(const std::string& bytes, WavInfo& info);

// One sample of a parsed file as a float in [-1, 1].
float wavSample(const std::string& bytes, const WavInfo& info, size_t frame, int channel);

}  // namespace mediagen
