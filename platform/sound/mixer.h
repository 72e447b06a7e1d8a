// The insides shared by the buffers and the device: per-buffer state behind a short spin
// lock, and the mixer that walks the playing buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sound/sound_device.h"

namespace platform {

// Held only for short, bounded work (a parameter change, one block of mixing, one copy), so
// spinning is cheaper than sleeping and never leaves the audio thread waiting long.
class SpinLock {
public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) {
            while (flag_.test(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    void unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_;
};

struct BufferState {
    SpinLock lock;
    PcmFormat format;
    uint32_t bytes = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> data;

    // Changed by the game and by the mixer, always under `lock`.
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // frames, 32.32 fixed point
    uint32_t frequency = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    float gainLeft = 1.0f, gainRight = 1.0f;

    // Lock staging: touched only by the thread that holds the lock of the buffer's bytes.
    std::vector<uint8_t> staging;
    bool locked = false;
    uint32_t lockOffset = 0, lockBytes = 0;
};

struct MixerCore {
    explicit MixerCore(int outputRate, int block);

    int rate;
    int blockFrames;
    SpinLock listLock;
    std::vector<BufferState*> buffers;  // the mixer walks these under listLock
    std::vector<float> accumulator;     // blockFrames * 2, allocated once
    MixObserver observer = nullptr;
    void* observerUser = nullptr;

    void mix(int16_t* out, int frames);
    void add(BufferState* buffer);
    void remove(BufferState* buffer);
};

// Gains of a volume (hundredths of a decibel) and a pan, as the mixer applies them.
void computeGains(int32_t volume, int32_t pan, float& left, float& right);

// The play cursor in bytes of a buffer (call under its lock).
inline uint32_t playCursorBytes(const BufferState& b) {
    return static_cast<uint32_t>(b.position >> 32) * b.format.blockAlign;
}

}  // namespace platform
