// Stand-ins for the rendering screens and surfaces that are not built yet. Each function
// moves to its real file when that part of the renderer lands.
#include "l10n/window_adapt.h"
#include "render/cross_fade.h"
#include "render/display.h"
#include "render/surfaces.h"
#include "shell/game_state.h"
#include "shell/standin_screen.h"


int enumerateDisplayDrivers() { return 1; }

int runOptionsDialog() {
    // The main window is still the bare 1 x 1 start-up window; give the page room.
    placeMainWindow(0, 0, 640, 480);
    int choice = standInScreen(
        "Settings (stand-in)",
        "The settings dialog is not built yet; the game starts with the defaults.",
        {{"Start the game", 1}, {"End", 0}}, 0);
    return choice;
}

int startDisplay3D() { return 0; }
void releaseDisplay3D() {}

