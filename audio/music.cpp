#include "audio/music.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "audio/sound.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "l10n/virtual_drive.h"
#include "platform/clock/clock.h"
#include "platform/sound/riff.h"

namespace {

MusicSlot g_slots[kMusicSlotCount];

// Keep closeStream and refillTick apart (see refillTick for the order of the two).
std::atomic<bool> g_closing{false};
std::atomic<bool> g_refilling{false};

// Guards a slot's buffer between the volume calls (main and fade thread) and its release.
std::mutex g_volumeMutex;

bool validSlot(int slot) { return slot >= 0 && slot < kMusicSlotCount; }

// Locks a range, restoring a lost buffer once.
bool lockRange(platform::AudioBuffer* buffer, uint32_t offset, uint32_t bytes, uint32_t flags,
               void** r1, uint32_t* n1, void** r2, uint32_t* n2) {
    int32_t result = buffer->lock(offset, bytes, r1, n1, r2, n2, flags);
    if (result == platform::kSoundBufferLost) {
        buffer->restore();
        result = buffer->lock(offset, bytes, r1, n1, r2, n2, flags);
    }
    return result == platform::kSoundOk;
}

void refillRange(int slot, uint32_t offset) {
    MusicSlot& s = g_slots[slot];
    void *r1 = nullptr, *r2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!lockRange(s.buffer, offset, kStreamHalfBytes, 0, &r1, &n1, &r2, &n2)) return;
    fillFromFile(slot, static_cast<uint8_t*>(r1), n1, static_cast<uint8_t*>(r2), n2);
    s.buffer->unlock(r1, n1, r2, n2);
}

// Reads up to `length` bytes; a short read is cut to whole sample frames, so a data chunk
// of odd length never shifts the channels after a wrap.
uint32_t readFrames(MusicSlot& s, uint8_t* to, uint32_t length) {
    uint32_t got = static_cast<uint32_t>(s.file->read(to, length));
    if (got < length) {
        const uint32_t block = s.buffer ? s.buffer->format().blockAlign : 1;
        got -= got % block;
        std::memset(to + got, s.silence, length - got);
    }
    return got;
}

}  // namespace

const MusicSlot& musicSlot(int slot) { return g_slots[validSlot(slot) ? slot : 0]; }

int startStream(int slot, const char* path, int loop) {
    if (!validSlot(slot) || !soundDevice) return 0;
    MusicSlot& s = g_slots[slot];
    if (s.open) closeStream(slot);  // never leave a buffer playing with nobody holding it
    s.readPos = 0;

    auto file = std::make_unique<platform::RiffFile>(openRiffFile(path));
    if (!file->isOpen()) return 0;
    platform::RiffChunk riff, fmt, data;
    platform::PcmFormat format;
    if (!file->findRiff(platform::fourCc("WAVE"), riff) ||
        !file->findChunk(platform::fourCc("fmt "), riff, fmt) || !platform::readWaveFormat(*file, fmt, 16, format)) {
        return 0;
    }
    if (format.formatTag != 1) return 0;
    if (!file->ascend(fmt) || !file->findChunk(platform::fourCc("data"), riff, data)) return 0;
    const uint32_t dataStart = static_cast<uint32_t>(data.dataOffset);

    platform::AudioBuffer* buffer =
        soundDevice->createBuffer(format, kStreamBufferBytes, kStreamBufferCaps);
    if (!buffer) return 0;

    s.buffer = buffer;
    s.file = std::move(file);
    s.silence = format.bitsPerSample == 8 ? 0x80 : 0x00;
    s.ended = 0;
    // The first fill already follows the loop setting: a looping track shorter than the
    // buffer wraps here too, instead of being taken for a track that has ended.
    s.loop = loop != 0;
    void *r1 = nullptr, *r2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (lockRange(buffer, 0, 0, platform::kLockEntireBuffer, &r1, &n1, &r2, &n2)) {
        s.readPos = dataStart;
        s.dataStart = dataStart;
        fillFromFile(slot, static_cast<uint8_t*>(r1), n1, static_cast<uint8_t*>(r2), n2);
        buffer->unlock(r1, n1, r2, n2);
    }
    // Wide arithmetic: a long track's size times 1000 does not fit 32 bits.
    const uint64_t bytesPerSecond = uint64_t(format.blockAlign) * format.samplesPerSec;
    const uint64_t playingMs = uint64_t(data.size) * 1000 / bytesPerSecond;
    s.endTime = static_cast<uint32_t>(platform::clock().tickCount() + kStreamEndMarginMs + playingMs);
    buffer->play(platform::kPlayLooping);
    s.nextHalf = 1;
    {
        std::lock_guard guard(g_volumeMutex);
        s.open = true;
    }
    g_closing.store(false);
    s.playing.store(true, std::memory_order_release);
    return 1;
}

void fillFromFile(int slot, uint8_t* region1, uint32_t length1, uint8_t* region2, uint32_t length2) {
    if (!validSlot(slot)) return;
    MusicSlot& s = g_slots[slot];
    if (region1) std::memset(region1, s.silence, length1);
    if (region2) std::memset(region2, s.silence, length2);
    if (s.ended || !s.file || !region1) return;

    s.file->seek(s.readPos);
    uint32_t read1 = readFrames(s, region1, length1);
    if (read1 < length1) {
        if (s.loop) {
            s.file->seek(s.dataStart);
            s.readPos = s.dataStart;
            read1 = readFrames(s, region1 + read1, length1 - read1);
        } else {
            ++s.ended;
        }
    }
    uint32_t read2 = 0;
    if (region2 && length2) {
        s.file->seek(uint64_t(s.readPos) + read1);
        read2 = readFrames(s, region2, length2);
        if (read2 < length2) {
            if (s.loop) {
                s.file->seek(s.dataStart);
                const uint32_t again = readFrames(s, region2 + read2, length2 - read2);
                s.readPos = s.dataStart + again;
                return;
            }
            ++s.ended;
        }
    }
    s.readPos += read1 + read2;
}

void refillTick() {
    // Announce the refill before looking at `closing`; closeStream announces the close
    // before looking at `refilling`. Whichever comes second sees the other, so a refill
    // never runs on a slot that is being released.
    if (g_refilling.exchange(true)) return;
    if (g_closing.load()) {
        g_refilling.store(false);
        return;
    }
    const uint32_t now = platform::clock().tickCount();
    for (int i = 0; i < kMusicSlotCount; ++i) {
        MusicSlot& s = g_slots[i];
        if (!s.playing.load(std::memory_order_acquire)) continue;
        if (s.ended && static_cast<int32_t>(now - s.endTime) > 0) {
            s.buffer->stop();
            s.endTime = 0;
            s.ended = 0;
            s.playing.store(false, std::memory_order_release);
            continue;
        }
        uint32_t cursor = 0;
        if (s.buffer->getCurrentPosition(&cursor, nullptr) != platform::kSoundOk) continue;
        if (cursor > kStreamHalfBytes && cursor < kStreamBufferBytes && s.nextHalf == 1) {
            refillRange(i, 0);
            s.nextHalf = 0;
        } else if (cursor < kStreamHalfBytes && s.nextHalf == 0) {
            refillRange(i, kStreamHalfBytes);
            s.nextHalf = 1;
        }
    }
    g_refilling.store(false);
}

void closeStream(int slot) {
    if (!validSlot(slot)) return;
    MusicSlot& s = g_slots[slot];
    g_closing.store(true);
    while (g_refilling.load()) std::this_thread::yield();
    if (s.playing.load() && s.buffer) s.buffer->stop();
    {
        std::lock_guard guard(g_volumeMutex);
        if (s.open) {
            s.buffer->release();
            s.file.reset();
        }
        s.buffer = nullptr;
        s.open = false;
    }
    s.playing.store(false);
    s.loop = false;
    s.ended = 0;
    s.readPos = 0;
    s.dataStart = 0;
    g_closing.store(false);
}

void setStreamVolume(int slot, int32_t volume) {
    if (!validSlot(slot)) return;
    std::lock_guard guard(g_volumeMutex);
    if (g_slots[slot].open) g_slots[slot].buffer->setVolume(volume);
}

int32_t getStreamVolume(int slot) {
    if (!validSlot(slot)) return 0;
    std::lock_guard guard(g_volumeMutex);
    int32_t volume = 0;
    if (g_slots[slot].open) g_slots[slot].buffer->getVolume(&volume);
    return volume;
}

// ---------------------------------------------------------------------------------------
// Fade-out

namespace {

struct Fader {
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::thread thread;
};

std::unique_ptr<Fader> g_fader;  // main thread only

class QuietFade final : public MusicFadeObserver {
public:
    uint32_t stepMs() override { return 100; }
    void volumeSet(int32_t) override {}
};

void setFadeVolume(int32_t volume) {
    setStreamVolume(0, volume);
    platform::Service<MusicFadeObserver>::get().volumeSet(volume);
}

void fadeOut(Fader* fader) {
    int32_t volume = getStreamVolume(0);
    int32_t step = 0;
    const auto pause = std::chrono::milliseconds(platform::Service<MusicFadeObserver>::get().stepMs());
    // Every volume change happens under the fader's mutex after a look at `cancelled`, so a
    // cancel that has taken the mutex is never followed by another change.
    std::unique_lock lock(fader->mutex);
    while (volume >= -4500) {
        if (fader->cancelled) return;
        step += 20;
        setFadeVolume(volume);
        fader->wake.wait_for(lock, pause, [fader] { return fader->cancelled; });
        volume -= step;
    }
    if (!fader->cancelled) setFadeVolume(platform::kVolumeMin);
}

}  // namespace

void startMusicFade() {
    cancelMusicFade();
    auto fader = std::make_unique<Fader>();
    Fader* raw = fader.get();
    fader->thread = std::thread(fadeOut, raw);
    g_fader = std::move(fader);
}

void cancelMusicFade() {
    if (!g_fader) return;
    {
        std::lock_guard guard(g_fader->mutex);
        g_fader->cancelled = true;
    }
    g_fader->wake.notify_all();
    if (g_fader->thread.joinable()) g_fader->thread.join();
    g_fader.reset();
}

void joinMusicFade() {
    if (g_fader && g_fader->thread.joinable()) g_fader->thread.join();
}

template <>
MusicFadeObserver& platform::Service<MusicFadeObserver>::fallback() {
    static QuietFade quiet;
    return quiet;
}

void playMusic(const char* name) {
    cancelMusicFade();
    closeStream(0);
    // The first start copies the music into the save folder of a copy the player writes, and
    // it plays from there; an installed game plays it where it was installed.
    startStream(0, buildMediaPath(layerPaths.musicInSaveFolder ? kSaveFolder : kMusicFolder, name), 1);
}
