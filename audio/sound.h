// The sound device and sound effects loaded from wave files. Every operation accepts a none
// buffer and then does nothing, so a missing file or a machine without sound just stays
// quiet.
#pragma once

#include <cstdint>

#include "platform/sound/sound_device.h"

// One loaded or streaming sound, owned by whoever made it.
struct SoundBuffer {
    platform::AudioBuffer* buffer = nullptr;
};

// The one sound device of the program, none before initSoundDevice and after release.
extern platform::SoundDevice* soundDevice;

// Capability flags of a loaded sound effect: static, frequency, pan and volume control.
constexpr uint32_t kSoundEffectCaps = 0xE2;

bool initSoundDevice();
void releaseSoundDevice();
// A full game path (as built by buildMediaPath) of a PCM wave file; none on any failure.
SoundBuffer* loadWave(const char* path);
int releaseSound(SoundBuffer* buffer);  // none is accepted
// Plays the buffer once from its first sample, cutting off a playback still running.
void restartSound(SoundBuffer* buffer);

// What owners do with their buffers directly. A none buffer changes nothing, and a value the
// device refuses (a volume or frequency out of its range) leaves the buffer as it was.
void soundPlay(SoundBuffer* buffer, uint32_t flags);  // 0 once, platform::kPlayLooping
void soundStop(SoundBuffer* buffer);
void soundSetPosition(SoundBuffer* buffer, uint32_t byteOffset);
void soundSetVolume(SoundBuffer* buffer, int32_t volume);  // hundredths of a decibel
void soundSetFrequency(SoundBuffer* buffer, uint32_t samplesPerSecond);
// The volume (platform::kVolumeMin for none) and the status bits (platform::kStatusPlaying
// ...; 0 for none).
int32_t soundVolume(SoundBuffer* buffer);
uint32_t soundStatus(SoundBuffer* buffer);
bool soundPlaying(SoundBuffer* buffer);
