// Sound mixer figures: the cost of mixing 40 playing buffers at varied pitches per second of
// output, and the latency from restartSound to the first audible sample on the real audio
// device (SDL's dummy driver when there is no sound card).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "platform/sound/sound_capture.h"
#include "platform/sound/sound_device.h"

using Clock = std::chrono::steady_clock;

namespace {

// Derives the byte rates of interleaved PCM. For 2 channels of 16 bits at 44100 Hz, blockAlign is
// 2 × 16 / 8 = 4 bytes per frame and avgBytesPerSec is 44100 × 4 = 176400.
platform::PcmFormat formatOf(uint16_t channels, uint16_t bits, uint32_t rate) {
    platform::PcmFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Builds a buffer holding `seconds` of a 440 Hz sine in format `f`, written through the first
// region of one lock over the whole buffer. 16-bit samples are signed with peak 8000, and 8-bit
// ones are unsigned around 128 with a swing of 60. Returns null when the device cannot create the
// buffer.
platform::AudioBuffer* makeTone(platform::SoundDevice& device, const platform::PcmFormat& f, double seconds) {
    const uint32_t frames = static_cast<uint32_t>(f.samplesPerSec * seconds);
    platform::AudioBuffer* b = device.createBuffer(f, frames * f.blockAlign, 0xE2);
    if (!b) return nullptr;
    void *r1, *r2;
    uint32_t n1, n2;
    b->lock(0, b->size(), &r1, &n1, &r2, &n2, 0);
    auto* bytes = static_cast<uint8_t*>(r1);
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * 440 * i / f.samplesPerSec);
        for (int c = 0; c < f.channels; ++c) {
            if (f.bitsPerSample == 16) {
                const int16_t s = static_cast<int16_t>(v * 8000);
                std::memcpy(bytes + (size_t(i) * f.channels + c) * 2, &s, 2);
            } else {
                bytes[size_t(i) * f.channels + c] = static_cast<uint8_t>(128 + v * 60);
            }
        }
    }
    b->unlock(r1, n1, r2, n2);
    return b;
}

void benchMixCost() {
    platform::SoundPull pull;
    auto device = platform::SoundDevice::open();
    const platform::PcmFormat formats[] = {formatOf(2, 16, 44100), formatOf(1, 16, 22050),
                                           formatOf(1, 8, 11025), formatOf(2, 8, 22050)};
    std::vector<platform::AudioBuffer*> buffers;
    // The forty buffers cycle through the four formats, and pitch rises by 0.037 per buffer from
    // 0.5, so buffer 39 plays at 1.943×. The volume -(i × 97) % 3000 stays in (-3000, 0] because %
    // keeps the left operand's sign (i = 31 gives -7). The pan stays in -2000..1999.
    for (int i = 0; i < 40; ++i) {
        const auto& f = formats[i % 4];
        platform::AudioBuffer* b = makeTone(*device, f, 1.0);
        b->setFrequency(static_cast<uint32_t>(f.samplesPerSec * (0.5 + 0.037 * i)));
        b->setVolume(-(i * 97) % 3000);
        b->setPan((i * 531) % 4000 - 2000);
        b->play(platform::kPlayLooping);
        buffers.push_back(b);
    }
    const int seconds = 30;
    const int block = device->blockFrames();
    std::vector<int16_t> out(2 * static_cast<size_t>(block));
    // Only whole blocks are mixed, so the time is divided by the output actually produced: at
    // 48000 Hz with 1024-frame blocks, 1406 blocks make 29.99 s.
    const int blocks = seconds * device->rate() / block;
    const auto start = Clock::now();
    for (int i = 0; i < blocks; ++i) device->mix(out.data(), block);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double perSecond = ms / (double(blocks) * block / device->rate());
    std::printf("mixer: 40 looping buffers (8/16-bit, mono/stereo, 0.5x-1.94x pitch), %d s of output\n", seconds);
    std::printf("  %.2f ms of mixing per second of output = %.2f %% of one core (goal < 2 %%)\n",
                perSecond, perSecond / 10.0);
    for (auto* b : buffers) b->release();
}

// Shared between the bench thread and the device observer, hence the atomics. `armed` opens a
// trial, `heard` closes it, and heardAtNs and offset record when and where the first non-zero
// frame appeared.
struct Watch {
    std::atomic<bool> armed{false};
    std::atomic<bool> heard{false};
    std::atomic<int64_t> heardAtNs{0};
    std::atomic<int> offset{0};
};

// Receives each mixed block as interleaved stereo. During an armed trial it records only the first
// frame in which either channel is non-zero, then ignores blocks until the next trial.
void observe(const int16_t* samples, int frames, void* user) {
    auto* w = static_cast<Watch*>(user);
    if (!w->armed.load() || w->heard.load()) return;
    for (int i = 0; i < frames; ++i) {
        if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
            w->offset.store(i);
            w->heardAtNs.store(Clock::now().time_since_epoch().count());
            w->heard.store(true);
            return;
        }
    }
}

void benchLatency() {
    if (!initSoundDevice()) {
        // SDL reads SDL_AUDIODRIVER when the device opens, so setting it before the second attempt
        // selects the dummy driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!initSoundDevice()) {
            std::printf("latency: no audio device could be opened\n");
            return;
        }
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const int rate = soundDevice->rate();
    const int block = soundDevice->blockFrames();
    Watch watch;
    soundDevice->setObserver(observe, &watch);
    SoundBuffer sound{makeTone(*soundDevice, formatOf(2, 16, 44100), 0.05)};
    std::mt19937 random(7);
    std::vector<double> latencies;
    for (int trial = 0; trial < 40; ++trial) {
        // A random pause of 20 to 35 ms places each start at a different point in the device's
        // block cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + random() % 15000));
        soundStop(&sound);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // `heard` is cleared before `armed` is set, so the observer cannot close the new trial on
        // the previous trial's flag.
        watch.heard.store(false);
        watch.armed.store(true);
        const auto start = Clock::now();
        restartSound(&sound);
        while (!watch.heard.load() && Clock::now() - start < std::chrono::seconds(1)) std::this_thread::yield();
        watch.armed.store(false);
        // Trials with no sound within a second are dropped, so the count printed can be below 40.
        if (!watch.heard.load()) continue;
        // Both points come from the same steady clock. Example: 3 ms to the callback, plus
        // 1024-frame blocks at 48000 Hz (21.3 ms), plus offset 96 (2 ms), gives 26.3 ms.
        const double callbackMs = (watch.heardAtNs.load() - start.time_since_epoch().count()) / 1e6;
        // The block being mixed is heard after the one now playing, then `offset` frames in.
        latencies.push_back(callbackMs + 1000.0 * block / rate + 1000.0 * watch.offset.load() / rate);
    }
    soundDevice->setObserver(nullptr, nullptr);
    soundStop(&sound);
    sound.buffer->release();
    releaseSoundDevice();
    if (latencies.empty()) {
        std::printf("latency: nothing was heard\n");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double l : latencies) sum += l;
    std::printf("latency: restartSound to first audible sample, driver %s, %d-frame blocks (%.1f ms)\n",
                driver ? driver : "?", block, 1000.0 * block / rate);
    std::printf("  mean %.1f ms, median %.1f ms, worst %.1f ms over %zu starts (goal <= 25 ms)\n",
                sum / latencies.size(), latencies[latencies.size() / 2], latencies.back(), latencies.size());
}

}  // namespace

int main() {
    benchMixCost();
    benchLatency();
    return 0;
}
