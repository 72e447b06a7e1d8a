// The 2D parts of the race screen (the black frames before the countdown, the pause menu
// over the race picture, the time-over picture), the menu sounds and the music.
#include "audio/music.h"
#include "audio/sound.h"
#include "core/game_state.h"
#include "core/media_paths.h"
#include "race/race_services.h"
#include "render/display.h"
#include "render/surfaces.h"

namespace {
// The pause menu picture: the source and the copy it is composed on.
Surface* g_pauseSource = nullptr;
Surface* g_pauseWork = nullptr;
}  // namespace

void RaceServices::fillScreenBlack() {
    if (Surface* back = backBufferSurface()) fillSurface(back, 0);
}

void RaceServices::flip() { presentFrame(); }

bool RaceServices::openPauseMenu() {
    closePauseMenu();
    g_pauseSource = loadBmpSurface(buildMediaPath(kSystemFolder, "sys06.bmp"));
    g_pauseWork = loadBmpSurface(buildMediaPath(kSystemFolder, "sys06.bmp"));
    return g_pauseSource && g_pauseWork;
}

void RaceServices::drawPauseMenu(int selection) {
    Surface* screen = primarySurface();
    if (!g_pauseSource || !g_pauseWork || !screen) return;
    copySurfaceRect(g_pauseWork, 0, 0, g_pauseSource, 0, 0, 160, 64, 0);
    int row = selection == 1 ? 32 : 0;
    copySurfaceRect(g_pauseWork, 0, row, g_pauseSource, 160, row, 160, 32, 0);
    // Straight onto the visible screen, over the race picture.
    copySurfaceRect(screen, 240, 208, g_pauseWork, 0, 0, 160, 64, 0);
}

void RaceServices::closePauseMenu() {
    releaseSurface(g_pauseSource);
    releaseSurface(g_pauseWork);
    g_pauseSource = g_pauseWork = nullptr;
}

void RaceServices::playMenuSound(int which) {
    if (which >= 0 && which < 3) restartSound(game.menuSounds[which]);
}

void RaceServices::playMusic(const char* name) {
    if (name) ::playMusic(name);
}

void RaceServices::startMusicFade() { ::startMusicFade(); }

void RaceServices::showTimeOverPicture() {
    Surface* back = backBufferSurface();
    if (!back) return;
    if (drawBmpFile(buildMediaPath(kSystemFolder, "S012.bmp"), back, 0, 0, 0, 0, 0, 0)) presentFrame();
}
