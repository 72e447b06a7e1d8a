// Sound buffers in the style the game was written for: each loaded sound is a buffer of PCM
// bytes in its own format that can be played once or looped, stopped, re-tuned, panned and
// turned down, whose bytes are written through a lock of one or two regions. A device mixes
// every playing buffer into one 44100 Hz stereo stream, on SDL's audio thread for the
// program, or on demand when a test or a benchmark pulls the output (see sound_capture.h).
//
// The mixer never allocates and never waits on a lock a game thread can hold for longer than
// a short copy: a lock hands out a private copy of the bytes, and the unlock copies them back.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/service.h"

namespace platform {

// The fields of a wave file's "fmt " chunk.
struct PcmFormat {
    uint16_t formatTag = 1;  // 1: PCM, the only one accepted
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

// Results: 0 success, negative failure.
enum SoundResult : int32_t {
    kSoundOk = 0,
    kSoundFailed = -1,
    kSoundInvalidParam = -2,
    kSoundBadFormat = -3,
    kSoundBufferLost = -4,
    kSoundOutOfMemory = -5,
};

// Capability flags as the game passes them (kept for fidelity; every buffer can do all).
constexpr uint32_t kCapsStatic = 0x02;
constexpr uint32_t kCapsLocSoftware = 0x08;
constexpr uint32_t kCapsCtrlFrequency = 0x20;
constexpr uint32_t kCapsCtrlPan = 0x40;
constexpr uint32_t kCapsCtrlVolume = 0x80;

constexpr uint32_t kPlayLooping = 0x1;        // play flag
constexpr uint32_t kStatusPlaying = 0x1;      // status bits
constexpr uint32_t kStatusLooping = 0x4;
constexpr uint32_t kLockEntireBuffer = 0x2;   // lock flag

constexpr int32_t kVolumeMax = 0;        // hundredths of a decibel
constexpr int32_t kVolumeMin = -10000;   // silence
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyOriginal = 0;  // the format's own rate
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;
constexpr uint32_t kBufferSizeMin = 4;
constexpr uint32_t kBufferSizeMax = 0x0FFFFFFF;

// True for the formats the mixer plays: PCM, 8 or 16 bits, mono or stereo, a sane rate and a
// block alignment that matches.
bool pcmFormatPlayable(const PcmFormat& format);

struct MixerCore;
struct BufferState;

// One device's mix on its way out; the output stops taking it when this is destroyed.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // True when nothing plays the mix: it waits to be pulled (sound_capture.h).
    virtual bool pulled() const = 0;
};

// Where devices send their mix.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // The rate and block size of a device opened now.
    virtual int rate() = 0;
    virtual int blockFrames() = 0;
    // Starts taking `core`'s mix; none when there is no output.
    virtual std::unique_ptr<SoundStream> start(const std::shared_ptr<MixerCore>& core) = 0;
};

// SDL's audio device, unless another output is installed (a SoundPull).
template <>
SoundOutput& Service<SoundOutput>::fallback();

class AudioBuffer {
public:
    int32_t play(uint32_t flags);
    int32_t stop();
    int32_t setCurrentPosition(uint32_t byteOffset);
    int32_t getCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor);
    int32_t setVolume(int32_t volume);
    int32_t getVolume(int32_t* volume);
    int32_t setFrequency(uint32_t frequency);
    int32_t getFrequency(uint32_t* frequency);
    int32_t setPan(int32_t pan);
    int32_t getPan(int32_t* pan);
    int32_t getStatus(uint32_t* status);
    // One or two regions of `bytes` bytes from `offset`, wrapping at the end of the buffer.
    // One lock at a time; the bytes written become audible at unlock.
    int32_t lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1,
                 void** region2, uint32_t* length2, uint32_t flags);
    int32_t unlock(void* region1, uint32_t length1, void* region2, uint32_t length2);
    // Buffers in system memory are never lost; kept so callers can follow the usual retry.
    int32_t restore();
    // Stops the buffer and frees it; the pointer is invalid afterwards. Returns the number of
    // references left (always 0).
    int32_t release();

    uint32_t size() const;
    const PcmFormat& format() const;

private:
    friend class SoundDevice;
    AudioBuffer() = default;
    ~AudioBuffer();
    std::shared_ptr<MixerCore> core_;
    BufferState* state_ = nullptr;
};

// A buffer released when its holder goes.
struct AudioBufferRelease {
    void operator()(AudioBuffer* buffer) const { buffer->release(); }
};
using OwnedAudioBuffer = std::unique_ptr<AudioBuffer, AudioBufferRelease>;

// Called on the mixing thread with each finished block of interleaved stereo samples
// (benchmarks and meters). Must not block.
using MixObserver = void (*)(const int16_t* samples, int frames, void* user);

class SoundDevice {
public:
    // A device on the sound output: SDL's audio device, or no output while a SoundPull
    // (sound_capture.h) is installed. None when no device can be opened.
    static std::unique_ptr<SoundDevice> open();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // A new buffer of `bytes` bytes in `format`, filled with silence. None on failure, with
    // the reason in `result` when given. Buffers may outlive the device; they fall silent.
    AudioBuffer* createBuffer(const PcmFormat& format, uint32_t bytes, uint32_t flags,
                              int32_t* result = nullptr);

    int rate() const;
    int blockFrames() const;  // frames the device asks for at a time
    bool pulled() const;      // no SDL output; a test pulls the mix

    // Mixes the next `frames` frames of every playing buffer into `out` (interleaved stereo).
    void mix(int16_t* out, int frames);
    void setObserver(MixObserver observer, void* user);

private:
    SoundDevice() = default;
    std::shared_ptr<MixerCore> core_;
    std::unique_ptr<SoundStream> stream_;
};

}  // namespace platform
