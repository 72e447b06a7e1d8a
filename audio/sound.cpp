#include "audio/sound.h"

#include <cstring>
#include <memory>

#include "l10n/file_ops.h"
#include "platform/sound/riff.h"

platform::SoundDevice* soundDevice = nullptr;

namespace {
std::unique_ptr<platform::SoundDevice> g_device;

}  // namespace

bool initSoundDevice() {
    if (soundDevice) return true;
    g_device = platform::SoundDevice::open();
    soundDevice = g_device.get();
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
    if (!platform::readWaveFormat(file, fmt, 18, format) || format.formatTag != 1) return nullptr;

    if (!file.ascend(fmt) || !file.findChunk(platform::fourCc("data"), riff, data)) return nullptr;
    // A data chunk claiming more than the file holds is truncated: refuse it before making a
    // buffer of that size.
    if (data.dataOffset + data.size > file.size()) return nullptr;

    platform::AudioBuffer* buffer = soundDevice->createBuffer(format, data.size, kSoundEffectCaps);
    if (!buffer) return nullptr;

    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    if (buffer->lock(0, data.size, &region1, &length1, &region2, &length2, 0) != platform::kSoundOk) {
        buffer->release();
        return nullptr;
    }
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

int32_t soundPlay(SoundBuffer* sound, uint32_t flags) {
    auto* b = bufferOf(sound);
    return b ? b->play(flags) : -1;
}
int32_t soundStop(SoundBuffer* sound) {
    auto* b = bufferOf(sound);
    return b ? b->stop() : -1;
}
int32_t soundSetPosition(SoundBuffer* sound, uint32_t byteOffset) {
    auto* b = bufferOf(sound);
    return b ? b->setCurrentPosition(byteOffset) : -1;
}
int32_t soundSetVolume(SoundBuffer* sound, int32_t volume) {
    auto* b = bufferOf(sound);
    return b ? b->setVolume(volume) : -1;
}
int32_t soundGetVolume(SoundBuffer* sound, int32_t* volume) {
    auto* b = bufferOf(sound);
    return b ? b->getVolume(volume) : -1;
}
int32_t soundSetFrequency(SoundBuffer* sound, uint32_t samplesPerSecond) {
    auto* b = bufferOf(sound);
    return b ? b->setFrequency(samplesPerSecond) : -1;
}
int32_t soundGetStatus(SoundBuffer* sound, uint32_t* status) {
    auto* b = bufferOf(sound);
    return b ? b->getStatus(status) : -1;
}
bool soundPlaying(SoundBuffer* sound) {
    uint32_t status = 0;
    return soundGetStatus(sound, &status) == 0 && (status & platform::kStatusPlaying) != 0;
}
