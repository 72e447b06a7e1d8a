// The three engine power curves (speed = entry / 160 x the speed terms), built once at
// start-up from the program's curve bitmaps.
#pragma once

constexpr int kCurveLength = 512;
extern float powerCurves[3][kCurveLength];

// Builds one curve from a 1-bit 512 x 256 bitmap file: entry x is 256 minus the first
// black row of column x counted from the top (0 for a column without black), entry 0 is 0.
// Returns false, leaving the curve untouched, when the file is not such a bitmap.
bool curveFromBitmap(const unsigned char* bytes, unsigned long size, float* curve);
