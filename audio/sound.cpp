/*
 * Owns the one sound device and turns PCM wave files into device buffers wrapped in SoundBuffer.
 * initSoundDevice must run first, because loadWave returns null while soundDevice is null.
 * loadWave walks the RIFF file to the WAVE form, then its fmt chunk, then its data chunk. It makes
 * a buffer of the data size, locks it and reads the samples into the locked regions. The small
 * helpers reach the buffer through bufferOf, so a null wrapper does nothing.
 */
#include "audio/sound.h"

#include <cstring>
#include <memory>

#include "l10n/file_ops.h"
#include "platform/sound/riff.h"

// Raw view of g_device for the rest of the program; it is null whenever g_device holds nothing.
platform::SoundDevice* soundDevice = nullptr;

namespace {
std::unique_ptr<platform::SoundDevice> g_device;

}  // namespace

bool initSoundDevice() {
    // A second call keeps the device already open and reports success without reopening it.
    if (soundDevice) return true;
    g_device = platform::SoundDevice::open();
    soundDevice = g_device.get();
    // When open() gives no device, soundDevice stays null, so every later loadWave returns null.
    return soundDevice != nullptr;
}

void releaseSoundDevice() {
    // Buffers still held by somebody stay valid and fall silent; they are freed by their
    // owners' releaseSound.
    g_device.reset();
    soundDevice = nullptr;
}

SoundBuffer* loadWave(const char* path) {
    if (!soundDevice) return nullptr;
    platform::RiffFile file(openRiffFile(path));
    if (!file.isOpen()) return nullptr;

    platform::RiffChunk riff, fmt, data;
    if (!file.findRiff(platform::fourCc("WAVE"), riff)) return nullptr;
    if (!file.findChunk(platform::fourCc("fmt "), riff, fmt)) return nullptr;
    // 18 bytes at least, as the format record with its extra-size field; with the usual
    // 16-byte chunk the last two are the start of the next chunk.
    platform::PcmFormat format;
    // Format tag 1 is plain PCM; any other encoding is refused.
    if (!platform::readWaveFormat(file, fmt, 18, format) || format.formatTag != 1) return nullptr;

    // Ascending out of fmt makes the search for "data" start after it, inside the same RIFF form.
    if (!file.ascend(fmt) || !file.findChunk(platform::fourCc("data"), riff, data)) return nullptr;
    // A data chunk claiming more than the file holds is truncated: refuse it before making a
    // buffer of that size.
    if (data.dataOffset + data.size > file.size()) return nullptr;

    platform::AudioBuffer* buffer = soundDevice->createBuffer(format, data.size, kSoundEffectCaps);
    if (!buffer) return nullptr;

    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    // The lock may split the range into two regions, which are filled in order below. A failed
    // lock releases the new buffer so it is not left behind.
    if (buffer->lock(0, data.size, &region1, &length1, &region2, &length2, 0) != platform::kSoundOk) {
        buffer->release();
        return nullptr;
    }
    // A short read of either region marks the load incomplete. The buffer is still unlocked before
    // that result is judged.
    bool complete = file.read(region1, length1) == length1;
    if (complete && region2 && length2) complete = file.read(region2, length2) == length2;
    file.close();
    const int32_t unlocked = buffer->unlock(region1, length1, region2, length2);
    if (!complete || unlocked != platform::kSoundOk) {
        buffer->release();
        return nullptr;
    }
    return new SoundBuffer{buffer};
}

// Stops the buffer and spins until its status no longer reports playing or the status query fails.
// It then releases the buffer and frees the wrapper, returning the release result (0 for null or
// for a wrapper without a buffer).
int releaseSound(SoundBuffer* sound) {
    if (!sound) return 0;
    if (sound->buffer) {
        sound->buffer->stop();
        uint32_t status = 0;
        while (sound->buffer->getStatus(&status) == platform::kSoundOk &&
               (status & platform::kStatusPlaying)) {
        }
    }
    const int result = sound->buffer ? sound->buffer->release() : 0;
    delete sound;
    return result;
}

// Stop is repeated until the status no longer shows playing, so the rewind to 0 happens on a
// stopped buffer; play(0) then plays it once.
void restartSound(SoundBuffer* sound) {
    if (!sound || !sound->buffer) return;
    uint32_t status = 0;
    while (sound->buffer->getStatus(&status) == platform::kSoundOk &&
           (status & platform::kStatusPlaying)) {
        sound->buffer->stop();
    }
    sound->buffer->setCurrentPosition(0);
    sound->buffer->play(0);
}

namespace {
platform::AudioBuffer* bufferOf(SoundBuffer* sound) { return sound ? sound->buffer : nullptr; }
}  // namespace

void soundPlay(SoundBuffer* sound, uint32_t flags) {
    if (auto* b = bufferOf(sound)) b->play(flags);
}
void soundStop(SoundBuffer* sound) {
    if (auto* b = bufferOf(sound)) b->stop();
}
void soundSetPosition(SoundBuffer* sound, uint32_t byteOffset) {
    if (auto* b = bufferOf(sound)) b->setCurrentPosition(byteOffset);
}
void soundSetVolume(SoundBuffer* sound, int32_t volume) {
    if (auto* b = bufferOf(sound)) b->setVolume(volume);
}
void soundSetFrequency(SoundBuffer* sound, uint32_t samplesPerSecond) {
    if (auto* b = bufferOf(sound)) b->setFrequency(samplesPerSecond);
}
// No buffer, or a failed query, reads as platform::kVolumeMin.
int32_t soundVolume(SoundBuffer* sound) {
    int32_t volume = platform::kVolumeMin;
    auto* b = bufferOf(sound);
    if (!b || b->getVolume(&volume) != platform::kSoundOk) return platform::kVolumeMin;
    return volume;
}
// Returning 0 on failure makes soundPlaying false for a null or unreadable buffer.
uint32_t soundStatus(SoundBuffer* sound) {
    uint32_t status = 0;
    auto* b = bufferOf(sound);
    if (!b || b->getStatus(&status) != platform::kSoundOk) return 0;
    return status;
}
bool soundPlaying(SoundBuffer* sound) {
    return (soundStatus(sound) & platform::kStatusPlaying) != 0;
}
