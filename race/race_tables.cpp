/*
 * Builds the three engine power curves from 1-bit 512×256 bitmaps, and seeds the race record table
 * with default times when it is empty. buildEngineCurves reads each bitmap column from the top
 * down and stores the height of its first black pixel into the shared powerCurves array. Nothing
 * in this file fills powerCurves any other way, so any reader of the curves depends on
 * buildEngineCurves having run first.
 */
#include "race/race_tables.h"

#include <cstdint>
#include <cstring>

#include "core/game_state.h"
#include "race/power_bitmaps.h"
#include "race/power_curves.h"

// One value per bitmap column, from 0 (no black pixel) up to 256 (black in the top row).
float powerCurves[3][kCurveLength];

namespace {
// BMP header fields are little-endian, so they are assembled byte by byte.
uint32_t read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t read32(const unsigned char* p) {
    return read16(p) | (static_cast<uint32_t>(read16(p + 2)) << 16);
}
}  // namespace

bool curveFromBitmap(const unsigned char* bytes, unsigned long size, float* curve) {
    const int width = 512, height = 256, stride = width / 8;
    // The 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries.
    if (!bytes || size < 14 + 40 + 8 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    uint32_t dataOffset = read32(bytes + 10);
    uint32_t headerSize = read32(bytes + 14);
    int32_t fileWidth = static_cast<int32_t>(read32(bytes + 18));
    int32_t fileHeight = static_cast<int32_t>(read32(bytes + 22));
    if (headerSize < 40 || fileWidth != width || (fileHeight != height && fileHeight != -height))
        return false;
    // Only one plane, one bit per pixel and no compression are accepted.
    if (read16(bytes + 26) != 1 || read16(bytes + 28) != 1 || read32(bytes + 30) != 0) return false;
    uint32_t paletteOffset = 14 + headerSize;
    // The checks subtract from size, so a large offset cannot wrap the sum past the end of the
    // file.
    if (paletteOffset > size || size - paletteOffset < 8) return false;
    if (dataOffset > size || size - dataOffset < static_cast<unsigned long>(stride) * height)
        return false;
    // Either palette index may be the black one, so the colour order in the file does not matter.
    bool black[2];
    for (int i = 0; i < 2; ++i) {
        const unsigned char* entry = bytes + paletteOffset + 4 * i;
        black[i] = entry[0] == 0 && entry[1] == 0 && entry[2] == 0;
    }
    bool bottomUp = fileHeight > 0;
    for (int x = 0; x < width; ++x) {
        int value = 0;
        for (int y = 0; y < height; ++y) {
            int storedRow = bottomUp ? height - 1 - y : y;
            // Rows are 64 bytes (512 bits), and bit 7 of a byte is its leftmost pixel.
            unsigned char packed = bytes[dataOffset + storedRow * stride + x / 8];
            int index = (packed >> (7 - x % 8)) & 1;
            if (black[index]) {
                // The first black pixel from the top sets the value: black at y=0 gives 256, at
                // y=200 gives 56, and a column with no black stays 0.
                value = height - y;
                break;
            }
        }
        curve[x] = static_cast<float>(value);
    }
    curve[0] = 0.0f;
    return true;
}

int buildEngineCurves() {
    int ok = 1;
    for (int c = 0; c < 3; ++c) {
        const ProgramBitmap& bitmap = kPowerBitmaps[c];
        // A failed bitmap leaves that curve as it was, but the others are still built; the result
        // is 0 if any failed.
        if (!curveFromBitmap(bitmap.bytes, bitmap.size, powerCurves[c])) ok = 0;
    }
    return ok;
}

void setDefaultRecords() {
    int32_t* records = game.extras.raceRecords;  // ints 40.. of the extras record
    int64_t sum = 0;
    // The table covers ints 0..153. Any nonzero one means records exist, so nothing is
    // overwritten.
    for (int i = 0; i <= 193 - 40; ++i) sum += records[i];
    if (sum != 0) return;
    // Times in tenths of seconds and the car type of the holder, entries 0..15.
    static const int kDefaults[16][2] = {
        {1684, 4}, {1657, 4}, {2120, 1}, {1440, 4}, {2727, 1}, {2536, 1}, {2567, 1}, {2715, 1},
        {784, 4},  {757, 4},  {1220, 1}, {540, 4},  {1827, 1}, {1636, 1}, {1667, 1}, {1815, 1},
    };
    for (int k = 0; k < 16; ++k) {
        // Each of the 16 entries is 10 ints. The time is split into four digits, so 1684 becomes
        // 1, 6, 8, 4 and 540 becomes 0, 5, 4, 0; int 4 holds the car type.
        int32_t* entry = records + 10 * k;
        int tenths = kDefaults[k][0];
        entry[0] = tenths / 1000;
        entry[1] = tenths / 100 % 10;
        entry[2] = tenths / 10 % 10;
        entry[3] = tenths % 10;
        entry[4] = kDefaults[k][1];
    }
}
