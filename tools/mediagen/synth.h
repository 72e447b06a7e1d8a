// Small sound-building blocks. Loops are built on a circle: everything that runs past the
// end of a loop is added back at its start, and recursive filters are run round the loop
// until their state has settled, so the last sample leads into the first without a click.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/mediagen/rng.h"

namespace mediagen {

constexpr float kTwoPi = 6.28318530718f;

// Mono buffer helpers.
using Buffer = std::vector<float>;

// Adds `src` into `dst` starting at `at`; samples past the end wrap to the start when
// `wrap` is set and are dropped otherwise.
void mixInto(Buffer& dst, const Buffer& src, size_t at, float gain, bool wrap);

// White noise in [-1, 1].
Buffer noise(size_t n, Rng& rng);

// A biquad (RBJ cookbook) in direct form I.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad lowpass(float rate, float freq, float q);
    static Biquad highpass(float rate, float freq, float q);
    static Biquad bandpass(float rate, float freq, float q);
    float run(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Filters a buffer in place; `circular` runs the loop once first to settle the state.
void filter(Buffer& b, Biquad f, bool circular);

// y[n] = x[n] + feedback * y[n - delay], round the loop.
void circularEcho(Buffer& b, size_t delay, float feedback);

// Peak-normalises to `peak`.
void normalise(Buffer& b, float peak);

// The jump from the last sample of a loop to its first, compared with the biggest jump
// between neighbours on either side of the seam: at most about 1 for a seamless loop,
// large for a click.
float seamRatio(const Buffer& b, size_t window);

}  // namespace mediagen
