#include "render/blend_rows.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VELMOR_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace blendrows {

namespace {

bool g_vectorOn = true;

inline uint32_t mix(uint32_t s, uint32_t d, uint32_t a) { return (s * a + d * (128 - a)) >> 7; }

inline uint16_t blend565(uint16_t s, uint16_t d, uint32_t a) {
    uint32_t r = mix(s >> 11, d >> 11, a);
    uint32_t g = mix((s >> 5) & 63, (d >> 5) & 63, a);
    uint32_t b = mix(s & 31, d & 31, a);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void scalarRow16(uint8_t* d, const uint8_t* s, int n, uint32_t a, int first, int step) {
    for (int i = first; i < n; i += step) {
        uint16_t sv, dv;
        std::memcpy(&sv, s + 2 * i, 2);
        std::memcpy(&dv, d + 2 * i, 2);
        dv = blend565(sv, dv, a);
        std::memcpy(d + 2 * i, &dv, 2);
    }
}

void scalarRow24(uint8_t* d, const uint8_t* s, int n, uint32_t a, int first, int step) {
    for (int i = first; i < n; i += step) {
        for (int k = 0; k < 3; ++k) d[3 * i + k] = static_cast<uint8_t>(mix(s[3 * i + k], d[3 * i + k], a));
    }
}

void scalarRow32(uint8_t* d, const uint8_t* s, int n, uint32_t a, int first, int step) {
    for (int i = first; i < n; i += step) {
        uint32_t sv, dv;
        std::memcpy(&sv, s + 4 * i, 4);
        std::memcpy(&dv, d + 4 * i, 4);
        uint32_t r = mix((sv >> 16) & 0xFF, (dv >> 16) & 0xFF, a);
        uint32_t g = mix((sv >> 8) & 0xFF, (dv >> 8) & 0xFF, a);
        uint32_t b = mix(sv & 0xFF, dv & 0xFF, a);
        dv = (r << 16) | (g << 8) | b;
        std::memcpy(d + 4 * i, &dv, 4);
    }
}

void scalarRow(int bytes, uint8_t* d, const uint8_t* s, int n, uint32_t a, int first, int step) {
    switch (bytes) {
        case 2: scalarRow16(d, s, n, a, first, step); break;
        case 3: scalarRow24(d, s, n, a, first, step); break;
        case 4: scalarRow32(d, s, n, a, first, step); break;
        default: break;
    }
}

#if VELMOR_BLEND_AVX2
#define AVX2_TARGET __attribute__((target("avx2")))

bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// 16 5-6-5 pixels per step. `select` keeps the blended value only in the lanes it marks.
AVX2_TARGET inline __m256i blend565x16(__m256i sv, __m256i dv, __m256i va, __m256i vb) {
    const __m256i m5 = _mm256_set1_epi16(31), m6 = _mm256_set1_epi16(63);
    __m256i r = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(sv, 11), va),
                         _mm256_mullo_epi16(_mm256_srli_epi16(dv, 11), vb)),
        7);
    __m256i g = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(sv, 5), m6), va),
                         _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(dv, 5), m6), vb)),
        7);
    __m256i b = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(sv, m5), va),
                         _mm256_mullo_epi16(_mm256_and_si256(dv, m5), vb)),
        7);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g, 5)), b);
}

// 32 channel bytes per step.
AVX2_TARGET inline __m256i blendBytes32(__m256i sv, __m256i dv, __m256i va, __m256i vb) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), va),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), vb)),
        7);
    __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), va),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), vb)),
        7);
    return _mm256_packus_epi16(lo, hi);
}

// Blends `bytesTotal` bytes of pixels; `lane` masks the channel bytes (and for the
// alternate forms, the pixels) that take the blended value. Returns the bytes done.
AVX2_TARGET int avx2Row(int bytes, uint8_t* d, const uint8_t* s, int bytesTotal, uint32_t a,
                        __m256i keep, __m256i channels) {
    const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
    const __m256i vb = _mm256_set1_epi16(static_cast<short>(128 - a));
    int i = 0;
    for (; i + 32 <= bytesTotal; i += 32) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i out = bytes == 2 ? blend565x16(sv, dv, va, vb) : blendBytes32(sv, dv, va, vb);
        out = _mm256_and_si256(out, channels);
        out = _mm256_or_si256(_mm256_and_si256(out, keep), _mm256_andnot_si256(keep, dv));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}

AVX2_TARGET __m256i keepMask(int bytes, int first, int step);

AVX2_TARGET int avx2Copy(int bytes, uint8_t* d, const uint8_t* s, int bytesTotal, int first) {
    const __m256i keep = keepMask(bytes, first, 2);
    int i = 0;
    for (; i + 32 <= bytesTotal; i += 32) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_and_si256(sv, keep), _mm256_andnot_si256(keep, dv)));
    }
    return i;
}

// Byte masks for one 32-byte block: which bytes take the new value (every pixel, or every
// second one starting at `first`), and which bytes are colour channels (the top byte of a
// 32-bit pixel is not: the blend combines three channels and leaves it 0).
AVX2_TARGET __m256i keepMask(int bytes, int first, int step) {
    alignas(32) uint8_t m[32];
    for (int k = 0; k < 32; ++k) m[k] = (step == 1 || (k / bytes) % 2 == first) ? 0xFF : 0x00;
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
}

AVX2_TARGET __m256i channelMask(int bytes) {
    return bytes == 4 ? _mm256_set1_epi32(0x00FFFFFF) : _mm256_set1_epi8(static_cast<char>(0xFF));
}

// 24-bit alternate pixels: the pattern of 3-byte pixels repeats every 96 bytes (32 pixels),
// so each of the three 32-byte blocks of a group has its own mask. Blends (or with `copy`,
// copies) whole groups; returns the pixels done.
AVX2_TARGET int avx2Alternate24(uint8_t* d, const uint8_t* s, int n, uint32_t a, int first,
                                bool copy) {
    __m256i keep[3];
    for (int c = 0; c < 3; ++c) {
        alignas(32) uint8_t m[32];
        for (int j = 0; j < 32; ++j) m[j] = ((32 * c + j) / 3) % 2 == first ? 0xFF : 0x00;
        keep[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
    }
    const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
    const __m256i vb = _mm256_set1_epi16(static_cast<short>(128 - a));
    int p = 0;
    for (; p + 32 <= n; p += 32) {
        for (int c = 0; c < 3; ++c) {
            const size_t at = static_cast<size_t>(p) * 3 + 32 * c;
            __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
            __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + at));
            __m256i out = copy ? sv : blendBytes32(sv, dv, va, vb);
            out = _mm256_or_si256(_mm256_and_si256(out, keep[c]), _mm256_andnot_si256(keep[c], dv));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + at), out);
        }
    }
    return p;
}

// Only scalars cross into and out of the AVX2 code.
AVX2_TARGET int avx2Blend(int bytes, uint8_t* d, const uint8_t* s, int n, uint32_t a, int first,
                          int step) {
    return avx2Row(bytes == 3 ? 4 : bytes, d, s, n * bytes, a,
                   keepMask(bytes == 3 ? 1 : bytes, first, step), channelMask(bytes));
}
#endif

// Blends as much of the row as whole 32-byte blocks hold; returns the bytes done. Full 24-bit
// rows are runs of channel bytes and are blended bytewise.
int vectorBlend(int bytes, uint8_t* d, const uint8_t* s, int n, uint32_t a, int first, int step) {
#if VELMOR_BLEND_AVX2
    if (!g_vectorOn || !cpuHasAvx2()) return 0;
    if (bytes == 3 && step == 2) return avx2Alternate24(d, s, n, a, first, false) * 3;
    return avx2Blend(bytes, d, s, n, a, first, step);
#else
    (void)bytes; (void)d; (void)s; (void)n; (void)a; (void)first; (void)step;
    return 0;
#endif
}

}  // namespace

bool vectorUnit() {
#if VELMOR_BLEND_AVX2
    return g_vectorOn && cpuHasAvx2();
#else
    return false;
#endif
}

void useVector(bool on) { g_vectorOn = on; }

void blendRow(int bytes, uint8_t* d, const uint8_t* s, int pixels, uint32_t a) {
    int done = vectorBlend(bytes, d, s, pixels, a, 0, 1);
    if (bytes == 3) {
        // The vector loop stopped at a byte, not a pixel: finish bytewise.
        for (int k = done; k < pixels * 3; ++k) d[k] = static_cast<uint8_t>(mix(s[k], d[k], a));
        return;
    }
    done /= bytes;
    scalarRow(bytes, d + done * bytes, s + done * bytes, pixels - done, a, 0, 1);
}

void blendAlternate(int bytes, uint8_t* d, const uint8_t* s, int pixels, uint32_t a, int first) {
    int done = vectorBlend(bytes, d, s, pixels, a, first, 2) / bytes;
    // The vector loops stop after an even number of pixels, so the pattern carries on from
    // `first`.
    scalarRow(bytes, d + done * bytes, s + done * bytes, pixels - done, a, first, 2);
}

void copyAlternate(int bytes, uint8_t* d, const uint8_t* s, int pixels, int first) {
    int done = 0;
#if VELMOR_BLEND_AVX2
    if (g_vectorOn && cpuHasAvx2()) {
        done = bytes == 3 ? avx2Alternate24(d, s, pixels, 0, first, true)
                          : avx2Copy(bytes, d, s, pixels * bytes, first) / bytes;
    }
#endif
    for (int i = done + first; i < pixels; i += 2) std::memcpy(d + i * bytes, s + i * bytes, bytes);
}

}  // namespace blendrows
