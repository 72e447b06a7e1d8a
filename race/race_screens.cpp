// The 2D parts of the race screen (the black frames before the countdown, the pause menu
// over the race picture, the time-over picture).
#include "race/race_screens.h"

#include "core/media_paths.h"
#include "core/menu_sheets.h"
#include "race/race_services.h"
#include "render/display2d.h"
#include "render/surfaces.h"

namespace {
// The pause menu picture: the source and the copy it is composed on.
OwnedSurface g_pauseSource;
OwnedSurface g_pauseWork;
}  // namespace

void fillScreenBlack() {
    if (Surface* back = backBufferSurface()) fillSurface(back, 0);
}

bool openPauseMenu() {
    closePauseMenu();
    g_pauseSource.reset(loadBmpSurface(buildMediaPath(kSystemFolder, "sys06.bmp")));
    g_pauseWork.reset(loadBmpSurface(buildMediaPath(kSystemFolder, "sys06.bmp")));
    return g_pauseSource && g_pauseWork;
}

void drawPauseMenu(PauseChoice selection) {
    Surface* screen = primarySurface();
    if (!g_pauseSource || !g_pauseWork || !screen) return;
    // Both items in their normal form, the selected one lit over it.
    const sheet::Region items = sheet::pauseItem(0).normal;
    copySurfaceRect(g_pauseWork, 0, 0, g_pauseSource, items.x, items.y, items.w, 2 * items.h, 0);
    const sheet::Label lit = sheet::pauseItem(selection == PauseChoice::Quit ? 1 : 0);
    const sheet::Region high = lit.high();
    copySurfaceRect(g_pauseWork, lit.normal.x, lit.normal.y, g_pauseSource, high.x, high.y, high.w,
                    high.h, 0);
    // Straight onto the visible screen, over the race picture.
    copySurfaceRect(screen, 240, 208, g_pauseWork, 0, 0, items.w, 2 * items.h, 0);
}

void closePauseMenu() {
    g_pauseSource.reset();
    g_pauseWork.reset();
}

void showTimeOverPicture() { raceMenus().showPicture("S012.bmp"); }
