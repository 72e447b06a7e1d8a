// The 2D parts of the race screen (the black frames before the countdown, the pause menu
// over the race picture, the time-over picture).
#include "race/race_screens.h"

#include "core/media_paths.h"
#include "render/display2d.h"
#include "render/surfaces.h"

namespace {
// The pause menu picture: the source and the copy it is composed on.
Surface* g_pauseSource = nullptr;
Surface* g_pauseWork = nullptr;
}  // namespace

void fillScreenBlack() {
    if (Surface* back = backBufferSurface()) fillSurface(back, 0);
}

bool openPauseMenu() {
    closePauseMenu();
    g_pauseSource = loadBmpSurface(buildMediaPath(kSystemFolder, "sys06.bmp"));
    g_pauseWork = loadBmpSurface(buildMediaPath(kSystemFolder, "sys06.bmp"));
    return g_pauseSource && g_pauseWork;
}

void drawPauseMenu(int selection) {
    Surface* screen = primarySurface();
    if (!g_pauseSource || !g_pauseWork || !screen) return;
    copySurfaceRect(g_pauseWork, 0, 0, g_pauseSource, 0, 0, 160, 64, 0);
    int row = selection == 1 ? 32 : 0;
    copySurfaceRect(g_pauseWork, 0, row, g_pauseSource, 160, row, 160, 32, 0);
    // Straight onto the visible screen, over the race picture.
    copySurfaceRect(screen, 240, 208, g_pauseWork, 0, 0, 160, 64, 0);
}

void closePauseMenu() {
    releaseSurface(g_pauseSource);
    releaseSurface(g_pauseWork);
    g_pauseSource = g_pauseWork = nullptr;
}

void showTimeOverPicture() {
    Surface* back = backBufferSurface();
    if (!back) return;
    if (drawBmpFile(buildMediaPath(kSystemFolder, "S012.bmp"), back, 0, 0, 0, 0, 0, 0)) presentFrame();
}
