/*
 * Mixes the playing buffers of a MixerCore into interleaved 16-bit stereo, one block at a time.
 * mix takes the list lock, zeroes a float accumulator, and for each playing buffer, under that
 * buffer's own lock, calls mixBuffer. mixBuffer either advances a silent buffer's cursor or picks
 * the mixInto specialisation for its sample size and channel count. Positions are 32.32
 * fixed-point frame indices moved by frequency/rate per output frame, and a non-looping buffer
 * stops and rewinds at its end. The summed floats are clamped to int16, and the observer gets each
 * finished block outside the lock.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// 2^-32: turns the low 32 bits of a position into a fraction in [0, 1); a low half of 0x80000000
// gives 0.5.
constexpr float kFracScale = 1.0f / 4294967296.0f;

template <int Bits>
inline float sampleAt(const uint8_t* data, uint32_t index) {
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned with 128 as silence; centring and scaling by 256 maps them
        // onto the 16-bit range, so 255 gives 32512 and 0 gives -32768.
        return static_cast<float>((static_cast<int>(data[index]) - 128) * 256);
    } else {
        int16_t v;
        // memcpy avoids an unaligned int16 read and takes the bytes in host byte order.
        std::memcpy(&v, data + static_cast<size_t>(index) * 2, 2);
        return static_cast<float>(v);
    }
}

// Mixes one buffer into the accumulator with linear interpolation. The sample after the last
// one is the first for a looping buffer (no click at the wrap) and the last one otherwise.
template <int Bits, int Channels>
void mixInto(BufferState& b, float* acc, int frames, uint64_t step) {
    const uint8_t* data = b.data.data();
    const uint32_t count = b.frames;
    // The buffer length in the same 32.32 form as position, so the two compare directly.
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    uint64_t pos = b.position;
    const float gl = b.gainLeft, gr = b.gainRight;
    for (int i = 0; i < frames; ++i) {
        // The integer half is the frame; stereo data is interleaved, so its samples sit at index*2
        // and index*2+1.
        const uint32_t index = static_cast<uint32_t>(pos >> 32);
        uint32_t next = index + 1;
        if (next >= count) next = b.looping ? 0 : index;
        const float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
        float left, right;
        if constexpr (Channels == 1) {
            const float s0 = sampleAt<Bits>(data, index);
            const float s1 = sampleAt<Bits>(data, next);
            left = right = s0 + (s1 - s0) * f;
        } else {
            const float l0 = sampleAt<Bits>(data, index * 2), r0 = sampleAt<Bits>(data, index * 2 + 1);
            const float l1 = sampleAt<Bits>(data, next * 2), r1 = sampleAt<Bits>(data, next * 2 + 1);
            left = l0 + (l1 - l0) * f;
            right = r0 + (r1 - r0) * f;
        }
        // Gains are applied after interpolation; the accumulator holds left and right interleaved.
        acc[2 * i] += left * gl;
        acc[2 * i + 1] += right * gr;
        pos += step;
        // The modulo keeps the overshoot, so a loop stays in phase: 100 frames, cursor at 99.5,
        // step 1.5 gives 101.0, then 1.0.
        if (pos >= end) {
            if (b.looping) {
                pos %= end;
            } else {
                // The rest of the block gets nothing from this buffer, and a later play starts
                // from frame 0.
                b.playing = false;
                pos = 0;
                break;
            }
        }
    }
    b.position = pos;
}

// A silent buffer still moves on, so its play cursor keeps time (a faded-out stream).
void advanceSilently(BufferState& b, int frames, uint64_t step) {
    const uint64_t end = static_cast<uint64_t>(b.frames) << 32;
    const uint64_t pos = b.position + step * static_cast<uint64_t>(frames);
    if (pos < end) {
        b.position = pos;
    } else if (b.looping) {
        b.position = pos % end;
    } else {
        b.playing = false;
        b.position = 0;
    }
}

void mixBuffer(BufferState& b, float* acc, int frames, int rate) {
    // An empty buffer would make end zero and the modulo in the loop divide by zero.
    if (b.frames == 0) return;
    // Source frames per output frame in 32.32: 22050 Hz at 44100 gives 0x80000000, half a frame
    // per output frame.
    const uint64_t step = (static_cast<uint64_t>(b.frequency) << 32) / static_cast<uint64_t>(rate);
    // Both gains zero: no samples are read, but the cursor still moves.
    if (b.gainLeft == 0.0f && b.gainRight == 0.0f) {
        advanceSilently(b, frames, step);
        return;
    }
    // createBuffer accepts only 8- or 16-bit mono or stereo, so these four cases cover each format
    // it accepts.
    const bool wide = b.format.bitsPerSample == 16;
    const bool stereo = b.format.channels == 2;
    if (wide && stereo) mixInto<16, 2>(b, acc, frames, step);
    else if (wide) mixInto<16, 1>(b, acc, frames, step);
    else if (stereo) mixInto<8, 2>(b, acc, frames, step);
    else mixInto<8, 1>(b, acc, frames, step);
}

}  // namespace

void computeGains(int32_t volume, int32_t pan, float& left, float& right) {
    // Volume is in hundredths of a decibel: -600 gives 10^-0.3, about 0.50; at or below kVolumeMin
    // it is silent.
    const float gain = volume <= kVolumeMin ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
    float l = 1.0f, r = 1.0f;
    // Panning right lowers only the left side by pan hundredths of a decibel: pan 1000 gives left
    // 10^-0.5, about 0.32, right 1.
    if (pan > 0) l = pan >= kPanRight ? 0.0f : static_cast<float>(std::pow(10.0, -pan / 2000.0));
    // The mirror case: a left pan lowers only the right side.
    if (pan < 0) r = pan <= kPanLeft ? 0.0f : static_cast<float>(std::pow(10.0, pan / 2000.0));
    left = gain * l;
    right = gain * r;
}

// The accumulator holds one block of stereo frames, which is why mix splits longer requests.
MixerCore::MixerCore(int outputRate, int block)
    : rate(outputRate), blockFrames(block), accumulator(static_cast<size_t>(block) * 2) {
    buffers.reserve(64);
}

void MixerCore::add(BufferState* buffer) {
    std::lock_guard guard(listLock);
    buffers.push_back(buffer);
}

void MixerCore::remove(BufferState* buffer) {
    std::lock_guard guard(listLock);
    // Removes every copy of the pointer; since mix walks the list under the same lock, no mix is
    // using the buffer once this returns.
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
}

void MixerCore::mix(int16_t* out, int frames) {
    // One mixing thread at a time; the list lock also guards the accumulator.
    while (frames > 0) {
        // No more than blockFrames at a time, the size the accumulator was built for.
        const int n = std::min(frames, blockFrames);
        MixObserver watch;
        void* user;
        {
            std::lock_guard guard(listLock);
            float* acc = accumulator.data();
            std::fill(acc, acc + 2 * n, 0.0f);
            for (BufferState* b : buffers) {
                // The order is always list lock, then buffer lock.
                std::lock_guard bufferGuard(b->lock);
                if (b->playing) mixBuffer(*b, acc, n, rate);
            }
            for (int i = 0; i < 2 * n; ++i) {
                // Clamping before the cast keeps a loud sum from overflowing int16.
                const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
                out[i] = static_cast<int16_t>(std::lrintf(v));
            }
            // Copied under the lock, so a concurrent setObserver is seen as a whole pair; the call
            // runs outside it so a slow observer does not hold up add or remove.
            watch = observer;
            user = observerUser;
        }
        if (watch) watch(out, n, user);
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace platform
