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

// What owners do with their buffers directly. Results as the device gives them; a none
// buffer gives -1 and changes nothing.
int32_t soundPlay(SoundBuffer* buffer, uint32_t flags);  // 0 once, platform::kPlayLooping
int32_t soundStop(SoundBuffer* buffer);
int32_t soundSetPosition(SoundBuffer* buffer, uint32_t byteOffset);
int32_t soundSetVolume(SoundBuffer* buffer, int32_t volume);  // hundredths of a decibel
int32_t soundGetVolume(SoundBuffer* buffer, int32_t* volume);
int32_t soundSetFrequency(SoundBuffer* buffer, uint32_t samplesPerSecond);
int32_t soundGetStatus(SoundBuffer* buffer, uint32_t* status);
bool soundPlaying(SoundBuffer* buffer);
