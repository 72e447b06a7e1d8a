/*
 * Turns RGB frames into an 8-bit run-length AVI. buildPalette runs a median cut over all frames'
 * pixels reduced to 15-bit colour, then a Quantizer built from that palette picks a palette index
 * for each pixel through a precomputed table. encodeRle8 packs each index picture bottom row
 * first, and decodeRle8 reads such a stream back into top-down indices. encodeAvi expects frames
 * that are already encoded. It wraps them, with the palette and any interleaved 16-bit stereo
 * sound, in RIFF chunks ending with an idx1 index.
 */
#include "tools/mediagen/avi_writer.h"

#include <algorithm>
#include <array>

#include "tools/mediagen/output.h"

namespace mediagen {

namespace {

// With colours held as 0x00RRGGBB, shift 16 gives red, 8 green and 0 blue.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
// Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, so 31 << 10 | 16 << 5 | 8
// = 32264.
int bin15(uint32_t c) { return ((channel(c, 16) >> 3) << 10) | ((channel(c, 8) >> 3) << 5) | (channel(c, 0) >> 3); }

struct Box {
    // Only colours that occur are held, each with its pixel count.
    std::vector<std::pair<int, uint32_t>> bins;  // (15-bit colour, count)
};

}  // namespace

// Counts every pixel of every frame by its 15-bit colour; with no pixels the one box stays empty
// and the palette comes back empty.
std::vector<uint32_t> medianCut(const std::vector<RgbImage>& frames, int colours) {
    std::vector<uint32_t> counts(32768, 0);
    for (const RgbImage& f : frames)
        for (uint32_t p : f.pixels) ++counts[static_cast<size_t>(bin15(p))];
    std::vector<Box> boxes(1);
    for (int b = 0; b < 32768; ++b)
        if (counts[static_cast<size_t>(b)]) boxes[0].bins.push_back({b, counts[static_cast<size_t>(b)]});
    // Split the box with the widest channel range (weighted by how many pixels it holds)
    // at its median until there are enough boxes.
    while (static_cast<int>(boxes.size()) < colours) {
        int best = -1, bestAxis = 0;
        double bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A box with a single colour can't be split; when no box can be split, the loop stops
            // with fewer colours than asked.
            if (boxes[i].bins.size() < 2) continue;
            std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
            uint64_t total = 0;
            for (auto [b, n] : boxes[i].bins) {
                for (int a = 0; a < 3; ++a) {
                    int v = (b >> (10 - 5 * a)) & 31;
                    lo[static_cast<size_t>(a)] = std::min(lo[static_cast<size_t>(a)], v);
                    hi[static_cast<size_t>(a)] = std::max(hi[static_cast<size_t>(a)], v);
                }
                total += n;
            }
            for (int a = 0; a < 3; ++a) {
                // The score is the channel's range times (1 + pixels / 1000): a range of 10 over
                // 2000 pixels scores 30.
                double score = static_cast<double>(hi[static_cast<size_t>(a)] - lo[static_cast<size_t>(a)]) *
                               (1.0 + static_cast<double>(total) / 1000.0);
                if (score > bestScore) {
                    bestScore = score;
                    best = static_cast<int>(i);
                    bestAxis = a;
                }
            }
        }
        if (best < 0) break;
        Box& box = boxes[static_cast<size_t>(best)];
        // Axis 0 is red at shift 10, axis 1 green at 5 and axis 2 blue at 0.
        int shift = 10 - 5 * bestAxis;
        std::sort(box.bins.begin(), box.bins.end(), [&](const auto& x, const auto& y) {
            int vx = (x.first >> shift) & 31, vy = (y.first >> shift) & 31;
            // Ties on the chosen channel are broken by the whole colour, so the sort order is
            // always the same.
            return vx != vy ? vx < vy : x.first < y.first;
        });
        uint64_t total = 0, half = 0;
        for (auto& e : box.bins) total += e.second;
        size_t cut = 1;
        // The cut comes after the first colour at which the running count reaches half the total,
        // and never after the last. For counts 5, 1, 1, 1 the total is 8 and 5 * 2 >= 8, so cut =
        // 1. Both halves always keep at least one colour.
        for (size_t i = 0; i + 1 < box.bins.size(); ++i) {
            half += box.bins[i].second;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        Box other;
        other.bins.assign(box.bins.begin() + static_cast<long>(cut), box.bins.end());
        box.bins.resize(cut);
        boxes.push_back(std::move(other));
    }
    std::vector<uint32_t> palette;
    for (const Box& box : boxes) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        for (auto [bin, count] : box.bins) {
            // Each bin stands for the centre of its range: value 31 becomes 31 * 8 + 4 = 252.
            r += static_cast<uint64_t>(((bin >> 10) & 31) * 8 + 4) * count;
            g += static_cast<uint64_t>(((bin >> 5) & 31) * 8 + 4) * count;
            b += static_cast<uint64_t>((bin & 31) * 8 + 4) * count;
            n += count;
        }
        // Only the first box can be empty, when there were no pixels.
        if (n == 0) continue;
        // The count-weighted mean of the box's colours, packed as 0x00RRGGBB.
        palette.push_back(static_cast<uint32_t>((r / n) << 16 | (g / n) << 8 | (b / n)));
    }
    return palette;
}

std::vector<uint32_t> buildPalette(const std::vector<RgbImage>& frames, int colours) {
    std::vector<uint32_t> palette = medianCut(frames, colours);
    // Pure black stays exact: the night is mostly black.
    if (!palette.empty()) {
        // Darkest by the sum of its channels; that entry becomes exact black.
        auto darkest = std::min_element(palette.begin(), palette.end(), [](uint32_t a, uint32_t b) {
            return channel(a, 16) + channel(a, 8) + channel(a, 0) < channel(b, 16) + channel(b, 8) + channel(b, 0);
        });
        *darkest = 0;
    }
    // The result always has exactly 256 entries: padded with black, or cut short if more colours
    // were asked for.
    palette.resize(256, 0);
    return palette;
}

// Each of the 32768 15-bit colours gets its nearest palette entry, judged at the bin's centre.
// Green differences weigh most and blue least. Ties keep the lower index, and an empty palette
// maps everything to 0.
Quantizer::Quantizer(const std::vector<uint32_t>& palette) : lookup_(32768) {
    for (int b = 0; b < 32768; ++b) {
        int r = ((b >> 10) & 31) * 8 + 4, g = ((b >> 5) & 31) * 8 + 4, bl = (b & 31) * 8 + 4;
        int best = 0, bestD = 1 << 30;
        for (size_t i = 0; i < palette.size(); ++i) {
            int dr = channel(palette[i], 16) - r, dg = channel(palette[i], 8) - g, db = channel(palette[i], 0) - bl;
            int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < bestD) {
                bestD = d;
                best = static_cast<int>(i);
            }
        }
        lookup_[static_cast<size_t>(b)] = static_cast<uint8_t>(best);
    }
}

std::vector<uint8_t> Quantizer::map(const RgbImage& image) const {
    std::vector<uint8_t> out(image.pixels.size());
    // One index per pixel, in the same order as the image's pixels.
    for (size_t i = 0; i < out.size(); ++i) out[i] = lookup_[static_cast<size_t>(bin15(image.pixels[i]))];
    return out;
}

// Expects idx to hold width * height indices, top row first. Rows are written bottom row first, as
// in a BMP with positive height.
std::string encodeRle8(const std::vector<uint8_t>& idx, int width, int height) {
    std::string out;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = idx.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 3 || width - x < 3) {
                // Encoded mode: a count and one index (short tails too: absolute mode needs 3).
                out.push_back(static_cast<char>(run));
                out.push_back(static_cast<char>(row[x]));
                x += run;
                continue;
            }
            // Absolute mode: a stretch of pixels without runs of three.
            int n = 0;
            while (x + n < width && n < 255) {
                // The stretch ends before a run of three equal pixels, so that run can be encoded
                // on the next pass.
                if (x + n + 2 < width && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]) break;
                ++n;
            }
            // Absolute mode needs at least 3 pixels, since counts 0, 1 and 2 after a zero byte are
            // escapes; one or two pixels are written as runs of one.
            if (n < 3) {
                for (int i = 0; i < n; ++i) {
                    out.push_back(1);
                    out.push_back(static_cast<char>(row[x + i]));
                }
            } else {
                out.push_back(0);
                out.push_back(static_cast<char>(n));
                for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(row[x + i]));
                if (n & 1) out.push_back(0);  // absolute runs are padded to a word
            }
            x += n;
        }
        // A zero byte then 0 ends a line; a zero byte then 1 ends the picture.
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);  // end of line, or end of picture after the top row
    }
    return out;
}

// Reads the escapes the encoder writes, plus the delta escape. Pixels that land outside width x
// height are skipped, not written, and the stream may end early.
std::vector<uint8_t> decodeRle8(const std::string& data, int width, int height) {
    std::vector<uint8_t> idx(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    int x = 0, row = 0;  // row counts from the bottom
    size_t i = 0;
    auto put = [&](uint8_t v) {
        if (x < width && row < height)
            idx[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) + static_cast<size_t>(x)] = v;
        ++x;
    };
    // Codes come in byte pairs; a lone trailing byte is ignored.
    while (i + 1 < data.size()) {
        uint8_t a = static_cast<uint8_t>(data[i]), b = static_cast<uint8_t>(data[i + 1]);
        i += 2;
        if (a > 0) {
            for (int k = 0; k < a; ++k) put(b);
        } else if (b == 0) {
            x = 0;
            ++row;
        } else if (b == 1) {
            break;
        } else if (b == 2) {
            if (i + 1 >= data.size()) break;
            x += static_cast<uint8_t>(data[i]);
            row += static_cast<uint8_t>(data[i + 1]);
            i += 2;
        } else {
            for (int k = 0; k < b && i < data.size(); ++k) put(static_cast<uint8_t>(data[i++]));
            // Odd absolute runs carry a pad byte, which is skipped.
            if (b & 1) ++i;
        }
    }
    return idx;
}

namespace {

// A RIFF chunk: four-character id, body size, body, and one pad byte after odd sizes; the stored
// size leaves the pad out.
void chunk(std::string& out, const char* id, const std::string& body) {
    out += std::string(id, 4);
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (body.size() & 1) out.push_back('\0');
}

// Only the type is prefixed; callers wrap the result in a LIST chunk.
std::string list(const char* type, const std::string& body) { return std::string(type, 4) + body; }

}  // namespace

std::string encodeAvi(const AviMovie& m) {
    const uint32_t frames = static_cast<uint32_t>(m.frames.size());
    // Microseconds per frame: 25 frames a second gives 40 000; the max keeps a rate of 0 from
    // dividing by zero.
    const uint32_t usPerFrame = static_cast<uint32_t>(1000000 / std::max(1, m.framesPerSecond));
    size_t biggest = 0;
    for (const std::string& f : m.frames) biggest = std::max(biggest, f.size());
    // Stereo 16-bit sound takes 4 bytes per sample frame: 22050 Hz gives 88200 bytes a second.
    const uint32_t soundBytesPerSec = static_cast<uint32_t>(m.soundRate * 4);
    const size_t soundFrames = m.sound.size() / 2;

    std::string avih;
    putU32(avih, usPerFrame);
    // The maximum data rate is estimated as the biggest frame times the frame rate, plus the
    // sound's bytes a second.
    putU32(avih, static_cast<uint32_t>(biggest) * static_cast<uint32_t>(m.framesPerSecond) + soundBytesPerSec);
    putU32(avih, 0);
    putU32(avih, 0x10 | 0x100);  // has an index, interleaved
    putU32(avih, frames);
    putU32(avih, 0);
    // The stream count: video, plus audio when there is sound.
    putU32(avih, m.sound.empty() ? 1 : 2);
    putU32(avih, static_cast<uint32_t>(biggest));
    putU32(avih, static_cast<uint32_t>(m.width));
    putU32(avih, static_cast<uint32_t>(m.height));
    for (int i = 0; i < 4; ++i) putU32(avih, 0);

    // A video stream header for the "mrle" handler, with scale 1 and rate = frames a second.
    std::string vstrh = "vidsmrle";
    putU32(vstrh, 0);
    putU16(vstrh, 0);
    putU16(vstrh, 0);
    putU32(vstrh, 0);
    putU32(vstrh, 1);
    putU32(vstrh, static_cast<uint32_t>(m.framesPerSecond));
    putU32(vstrh, 0);
    putU32(vstrh, frames);
    putU32(vstrh, static_cast<uint32_t>(biggest));
    putU32(vstrh, 0xFFFFFFFFu);
    putU32(vstrh, 0);
    putU16(vstrh, 0);
    putU16(vstrh, 0);
    putU16(vstrh, static_cast<uint16_t>(m.width));
    putU16(vstrh, static_cast<uint16_t>(m.height));

    std::string vstrf;
    // A 40-byte bitmap header with positive height, so rows run bottom-up as encodeRle8 writes
    // them.
    putU32(vstrf, 40);
    putI32(vstrf, m.width);
    putI32(vstrf, m.height);
    putU16(vstrf, 1);
    putU16(vstrf, 8);
    putU32(vstrf, 1);  // BI_RLE8
    putU32(vstrf, static_cast<uint32_t>(m.width * m.height));
    putI32(vstrf, 0);
    putI32(vstrf, 0);
    putU32(vstrf, 256);
    putU32(vstrf, 0);
    // Palette entries are stored blue, green, red, 0; missing entries are black.
    for (size_t i = 0; i < 256; ++i) {
        uint32_t c = i < m.palette.size() ? m.palette[i] : 0;
        vstrf.push_back(static_cast<char>(c & 0xFF));
        vstrf.push_back(static_cast<char>((c >> 8) & 0xFF));
        vstrf.push_back(static_cast<char>((c >> 16) & 0xFF));
        vstrf.push_back('\0');
    }
    std::string vstrl;
    chunk(vstrl, "strh", vstrh);
    chunk(vstrl, "strf", vstrf);
    std::string hdrl;
    chunk(hdrl, "avih", avih);
    chunk(hdrl, "LIST", list("strl", vstrl));

    if (!m.sound.empty()) {
        std::string astrh = "auds";
        putU32(astrh, 0);
        putU32(astrh, 0);
        putU16(astrh, 0);
        putU16(astrh, 0);
        putU32(astrh, 0);
        // Scale 4 and rate = bytes a second make rate / scale the sample frames per second.
        putU32(astrh, 4);                 // scale: one block
        putU32(astrh, soundBytesPerSec);  // rate: bytes a second
        putU32(astrh, 0);
        putU32(astrh, static_cast<uint32_t>(soundFrames));
        putU32(astrh, soundBytesPerSec);
        putU32(astrh, 0xFFFFFFFFu);
        putU32(astrh, 4);
        putU16(astrh, 0);
        putU16(astrh, 0);
        putU16(astrh, 0);
        putU16(astrh, 0);
        std::string astrf;
        // PCM, 2 channels, 16 bits and a 4-byte block, matching soundBytesPerSec.
        putU16(astrf, 1);
        putU16(astrf, 2);
        putU32(astrf, static_cast<uint32_t>(m.soundRate));
        putU32(astrf, soundBytesPerSec);
        putU16(astrf, 4);
        putU16(astrf, 16);
        putU16(astrf, 0);
        std::string astrl;
        chunk(astrl, "strh", astrh);
        chunk(astrl, "strf", astrf);
        chunk(hdrl, "LIST", list("strl", astrl));
    }

    // The movie data: per frame its picture and the sound that plays during it.
    std::string movi = "movi";
    std::string idx1;
    size_t soundAt = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        // Index offsets count from the start of the "movi" type field, which movi begins with.
        // Flag 0x10 marks every chunk as a key frame.
        auto add = [&](const char* id, const std::string& body, uint32_t flags) {
            idx1 += std::string(id, 4);
            putU32(idx1, flags);
            putU32(idx1, static_cast<uint32_t>(movi.size()));  // from the "movi" type
            putU32(idx1, static_cast<uint32_t>(body.size()));
            chunk(movi, id, body);
        };
        add("00dc", m.frames[f], 0x10);
        if (!m.sound.empty()) {
            // Sound is cut by running totals of sample frames. At 22050 Hz and 15 frames a second,
            // frame 0 gets sample frames up to 1470. The last frame takes whatever remains.
            size_t until = f + 1 == frames ? soundFrames
                                           : std::min(soundFrames, (static_cast<size_t>(f) + 1) * static_cast<size_t>(m.soundRate) /
                                                                       static_cast<size_t>(m.framesPerSecond));
            // No audio chunk is written for a frame whose share rounds to nothing.
            if (until > soundAt) {
                std::string pcm;
                // The sound holds left and right values interleaved, so each sample frame is two
                // 16-bit values.
                for (size_t i = soundAt * 2; i < until * 2; ++i) putU16(pcm, static_cast<uint16_t>(m.sound[i]));
                add("01wb", pcm, 0x10);
                soundAt = until;
            }
        }
    }
    // The file is RIFF "AVI " holding the hdrl list, then the movi list, then idx1.
    std::string body = "AVI ";
    chunk(body, "LIST", list("hdrl", hdrl));
    chunk(body, "LIST", movi);
    chunk(body, "idx1", idx1);
    std::string out;
    chunk(out, "RIFF", body);
    return out;
}

}  // namespace mediagen
