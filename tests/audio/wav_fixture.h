// Wave files made by the tests: any PCM layout, optional extra chunks, and raw control over
// the header fields so broken files can be made too.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wavfix {

inline void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Wave {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;            // 16 or 18 (with cbSize)
    std::string data;                 // the sample bytes
    std::string before;               // chunks placed between fmt and data
    std::string after;                // bytes after the data chunk
    int64_t dataSizeOverride = -1;    // a lying data chunk size
    // WAVE_FORMAT_EXTENSIBLE: a 40-byte fmt chunk whose sub-format GUID starts with this tag.
    bool extensible = false;
    uint16_t subFormat = 1;

    std::string bytes() const {
        std::string body = "WAVE";
        body += "fmt ";
        put32(body, extensible ? 40 : fmtSize);
        put16(body, extensible ? 0xFFFE : formatTag);
        put16(body, channels);
        put32(body, rate);
        put32(body, rate * channels * bits / 8);
        put16(body, static_cast<uint16_t>(channels * bits / 8));
        put16(body, bits);
        if (extensible) {
            put16(body, 22);    // cbSize
            put16(body, bits);  // valid bits
            put32(body, channels == 1 ? 0x4 : 0x3);
            put16(body, subFormat);
            body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
        } else {
            if (fmtSize >= 18) put16(body, 0);
            for (uint32_t i = 18; i < fmtSize; ++i) body += '\0';
        }
        body += before;
        body += "data";
        put32(body, dataSizeOverride >= 0 ? static_cast<uint32_t>(dataSizeOverride)
                                          : static_cast<uint32_t>(data.size()));
        body += data;
        if (data.size() & 1) body += '\0';
        body += after;
        std::string out = "RIFF";
        put32(out, static_cast<uint32_t>(body.size()));
        return out + body;
    }
};

// Interleaved 16-bit frames made from a function of the frame index and channel.
template <typename F>
std::string frames16(size_t count, int channels, F sample) {
    std::string s;
    s.reserve(count * channels * 2);
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) put16(s, static_cast<uint16_t>(static_cast<int16_t>(sample(i, c))));
    }
    return s;
}

inline std::string sine16(size_t count, int channels, double hz, double rate, double amplitude) {
    return frames16(count, channels, [&](size_t i, int) {
        return static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    });
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Counts sign changes of one channel of interleaved stereo samples.
inline int zeroCrossings(const std::vector<int16_t>& stereo, size_t from, size_t to, int channel = 0) {
    int count = 0;
    int previous = 0;
    for (size_t i = from; i < to && 2 * i + channel < stereo.size(); ++i) {
        int v = stereo[2 * i + channel];
        int sign = v > 0 ? 1 : (v < 0 ? -1 : 0);
        if (sign != 0) {
            if (previous != 0 && sign != previous) ++count;
            previous = sign;
        }
    }
    return count;
}

inline int peak(const std::vector<int16_t>& stereo, size_t from, size_t to, int channel = 0) {
    int p = 0;
    for (size_t i = from; i < to && 2 * i + channel < stereo.size(); ++i) {
        p = std::max(p, std::abs(int(stereo[2 * i + channel])));
    }
    return p;
}

}  // namespace wavfix
