// The engine-curve bitmaps built into the program (generated at build time).
#pragma once

#include <cstddef>

struct ProgramBitmap {
    const char* name;
    const unsigned char* bytes;  // a whole bitmap file
    size_t size;
};

extern const ProgramBitmap kPowerBitmaps[3];
