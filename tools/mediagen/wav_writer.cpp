/*
 * Turns interleaved float samples into a PCM WAVE byte string and reads such strings back.
 * encodeWav writes a fixed 44-byte header and then the samples. parseWav walks the chunks after
 * the 12-byte RIFF header, keeps the fmt fields and stops at the first data chunk that follows
 * them. wavSample then reads single samples through the offsets parseWav stored.
 */
#include "tools/mediagen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/mediagen/output.h"

namespace mediagen {

std::string encodeWav(const PcmFormat& format, const std::vector<float>& samples) {
    const int bytesPerSample = format.bits / 8;
    // For example, 1000 mono 16-bit samples give 2000 data bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * static_cast<uint32_t>(bytesPerSample);
    std::string out;
    out.reserve(44 + dataBytes + 1);
    out += "RIFF";
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8
    // for the data header make 36. Then come the data and its pad byte, so three 8-bit samples
    // give 36 + 3 + 1 = 40.
    putU32(out, 36 + dataBytes + (dataBytes & 1));
    out += "WAVE";
    out += "fmt ";
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, static_cast<uint16_t>(format.channels));
    putU32(out, static_cast<uint32_t>(format.rate));
    // At 22050 Hz, mono and 16 bits, this is 44100 bytes per second.
    putU32(out, static_cast<uint32_t>(format.rate * format.channels * bytesPerSample));
    putU16(out, static_cast<uint16_t>(format.channels * bytesPerSample));
    putU16(out, static_cast<uint16_t>(format.bits));
    out += "data";
    putU32(out, dataBytes);
    for (float s : samples) {
        float c = std::clamp(s, -1.0f, 1.0f);
        if (format.bits == 8) {
            // -1 maps to 1, 0 to 128 and 1 to 255.
            out.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(c * 127.0f) + 128)));
        } else {
            // Going through int16_t keeps the two's-complement bits, so -1.0 becomes -32767,
            // written as 0x8001.
            putU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
        }
    }
    if (dataBytes & 1) out.push_back('\0');  // chunks are padded to even sizes
    return out;
}

bool parseWav(const std::string& bytes, WavInfo& info) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    size_t at = 12;
    bool haveFmt = false;
    while (at + 8 <= bytes.size()) {
        uint32_t size = getU32(bytes, at + 4);
        std::string id = bytes.substr(at, 4);
        size_t body = at + 8;
        // A fmt chunk that is shorter than 16 bytes or cut off is skipped like any unknown chunk.
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            if (getU16(bytes, body) != 1) return false;
            info.format.channels = getU16(bytes, body + 2);
            info.format.rate = static_cast<int>(getU32(bytes, body + 4));
            info.byteRate = getU32(bytes, body + 8);
            info.blockAlign = getU16(bytes, body + 12);
            info.format.bits = getU16(bytes, body + 14);
            haveFmt = true;
        } else if (id == "data" && haveFmt) {
            if (body + size > bytes.size()) return false;
            info.dataOffset = body;
            info.dataBytes = size;
            // With a zero blockAlign every frame index would read the same bytes.
            return info.blockAlign != 0;
        }
        // Odd-sized chunks carry one pad byte before the next chunk header.
        at = body + size + (size & 1);
    }
    return false;
}

float wavSample(const std::string& bytes, const WavInfo& info, size_t frame, int channel) {
    size_t at = info.dataOffset + frame * info.blockAlign +
                static_cast<size_t>(channel) * static_cast<size_t>(info.format.bits / 8);
    // Reads past the end of the data chunk return silence.
    if (at + static_cast<size_t>(info.format.bits / 8) > info.dataOffset + info.dataBytes) return 0;
    if (info.format.bits == 8) return (static_cast<uint8_t>(bytes[at]) - 128) / 127.0f;
    return static_cast<int16_t>(getU16(bytes, at)) / 32767.0f;
}

}  // namespace mediagen
