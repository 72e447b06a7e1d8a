/*
 * Implements the loop-building sound helpers over float buffers: mixing with optional wrap-around,
 * white noise, biquad design and filtering, a circular echo, peak normalising and a seam check.
 */
#include "tools/mediagen/synth.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

// Wrapping takes the index modulo the buffer length, so a source longer than dst goes round more
// than once; without wrap, copying stops at the end.
void mixInto(Buffer& dst, const Buffer& src, size_t at, float gain, bool wrap) {
    const size_t n = dst.size();
    if (n == 0) return;
    for (size_t i = 0; i < src.size(); ++i) {
        size_t j = at + i;
        if (j >= n) {
            if (!wrap) break;
            j %= n;
        }
        dst[j] += src[i] * gain;
    }
}

Buffer noise(size_t n, Rng& rng) {
    Buffer b(n);
    for (float& s : b) s = static_cast<float>(rng.unit() * 2.0 - 1.0);
    return b;
}

namespace {
// Divides every coefficient by a0 so that run() can assume a leading coefficient of one.
Biquad make(float b0, float b1, float b2, float a0, float a1, float a2) {
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}
}  // namespace

Biquad Biquad::lowpass(float rate, float freq, float q) {
    // The frequency is capped at 0.45 of the rate to keep w below the Nyquist angle, e.g. 30 kHz
    // at a 44.1 kHz rate is designed as 19.845 kHz.
    float w = kTwoPi * std::min(freq, rate * 0.45f) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(float rate, float freq, float q) {
    float w = kTwoPi * std::min(freq, rate * 0.45f) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(float rate, float freq, float q) {
    float w = kTwoPi * std::min(freq, rate * 0.45f) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void filter(Buffer& b, Biquad f, bool circular) {
    if (circular) {
        // This pass discards its output and only leaves the filter state as it stands at the
        // loop's end, so the real pass starts as if continuing round the loop.
        for (float s : b) f.run(s);
    }
    for (float& s : b) s = f.run(s);
}

void circularEcho(Buffer& b, size_t delay, float feedback) {
    const size_t n = b.size();
    // An empty buffer, a zero delay or a delay as long as the buffer leaves it unchanged.
    if (n == 0 || delay == 0 || delay >= n) return;
    Buffer dry = b;
    // Each pass adds one more trip round the loop; a few passes settle any feedback below 0.7.
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = 0; i < n; ++i) b[i] = dry[i] + feedback * b[(i + n - delay) % n];
}

void normalise(Buffer& b, float peak) {
    float m = 0;
    for (float s : b) m = std::max(m, std::fabs(s));
    if (m <= 0) return;
    for (float& s : b) s *= peak / m;
}

float seamRatio(const Buffer& b, size_t window) {
    const size_t n = b.size();
    // A buffer too short for two windows gives 0; when both sides are flat, any jump counts as a
    // click (1e6).
    if (n < 2 * window + 2) return 0;
    float seam = std::fabs(b[0] - b[n - 1]);
    float usual = 0;
    for (size_t i = 0; i < window; ++i) {
        usual = std::max(usual, std::fabs(b[i + 1] - b[i]));
        usual = std::max(usual, std::fabs(b[n - 1 - i] - b[n - 2 - i]));
    }
    if (usual < 1e-6f) return seam < 1e-4f ? 0.0f : 1e6f;
    return seam / usual;
}

}  // namespace mediagen
