// The sound device and sound effects loaded from wave files.
#pragma once

struct SoundBuffer;

bool initSoundDevice();
void releaseSoundDevice();
SoundBuffer* loadWave(const char* path);
int releaseSound(SoundBuffer* buffer);  // none is accepted
