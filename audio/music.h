// Streamed music: long wave files played through a looping 705600-byte buffer whose halves
// a one-second timer refills from the file, wrapping to the start of the data so a track
// loops without a gap. Slot 0 is the game's music; a fade-out runs on its own thread.
//
// Threads: the main thread starts and closes streams, the music timer runs refillTick, the
// fade thread only changes slot 0's volume. closeStream and refillTick keep apart through
// two flags, so a buffer is never released during a refill.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/service.h"
#include "platform/sound/riff.h"
#include "platform/sound/sound_device.h"

constexpr int kMusicSlotCount = 32;
constexpr uint32_t kStreamBufferBytes = 705600;  // 4 s of 44100 Hz 16-bit stereo
constexpr uint32_t kStreamHalfBytes = 352800;
constexpr uint32_t kStreamBufferCaps = 0xEA;
constexpr uint32_t kStreamEndMarginMs = 1000;

struct MusicSlot {
    platform::AudioBuffer* buffer = nullptr;
    std::unique_ptr<platform::RiffFile> file;
    bool open = false;
    std::atomic<bool> playing{false};  // set last by startStream: the refill sees whole slots
    bool loop = false;
    int ended = 0;
    uint32_t readPos = 0;
    uint32_t dataStart = 0;
    uint32_t endTime = 0;
    int nextHalf = 0;       // 1: the first half is the next to refill
    uint8_t silence = 0;    // the format's silent byte: 0x80 for 8-bit, 0 for 16-bit
};

// 1 on success, 0 when the file is missing, not a PCM wave, or no buffer can be made.
int startStream(int slot, const char* path, int loop);
// Fills the regions from the slot's file, wrapping at most once per region for a looping
// slot; what is not read stays silent.
void fillFromFile(int slot, uint8_t* region1, uint32_t length1, uint8_t* region2, uint32_t length2);
// The music timer's callback (every 1000 ms).
void refillTick();
// Stops and closes a slot; a closed slot is left as it is.
void closeStream(int slot);
void setStreamVolume(int slot, int32_t volume);  // ignored unless the slot is open
int32_t getStreamVolume(int slot);               // 0 unless the slot is open

// Stops the current music and plays the named track from the save folder, looped. A
// missing track leaves silence.
void playMusic(const char* name);

// Fades slot 0 out on a thread of its own: 0, -20, -60, ... -4200 every 100 ms, then
// silence. A running fade is cancelled first.
void startMusicFade();
// Halts a running fade at once: once this returns, it changes no volume any more.
void cancelMusicFade();

// Read-only view of a slot (tests, diagnostics).
const MusicSlot& musicSlot(int slot);

// The fade's pace and who hears of its volumes. Called on the fade's thread.
class MusicFadeObserver {
public:
    virtual ~MusicFadeObserver() = default;
    // The pause between two steps.
    virtual uint32_t stepMs() = 0;
    virtual void volumeSet(int32_t volume) = 0;
};
// The game's: 100 ms steps that nobody hears of, unless another observer is installed (for
// as long as a fade may run).
template <>
MusicFadeObserver& platform::Service<MusicFadeObserver>::fallback();

// Waits for a fade that ends by itself.
void joinMusicFade();
