#include "audio/music.h"
#include "story/media_paths.h"

void playMusic(const char* name) {
    cancelMusicFade();
    closeStream(0);
    // The first start copies the music into the save folder; it plays from there.
    startStream(0, buildMediaPath(kSaveFolder, name), 1);
}
