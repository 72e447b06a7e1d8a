// Stand-ins for the sound side until the device, the streams and the movie player land.
#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"

bool initSoundDevice() { return false; }
void releaseSoundDevice() {}
SoundBuffer* loadWave(const char*) { return nullptr; }
int releaseSound(SoundBuffer*) { return 0; }

void refillTick() {}
void closeStream(int) {}
void cancelMusicFade() {}

void playMovie(const char*) {}
