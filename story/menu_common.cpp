#include "story/menu_common.h"

#include "audio/sound.h"
#include "render/cross_fade.h"
#include "render/display.h"
#include "render/surfaces.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "story/media_paths.h"
#include "story/script_engine.h"

namespace menus {

namespace {
ScriptPlayer g_scriptPlayer = nullptr;
}  // namespace

void cursorSound() { restartSound(game.menuSounds[0]); }
void confirmSound() { restartSound(game.menuSounds[1]); }
void refusalSound() { restartSound(game.menuSounds[2]); }

bool anyHeld(const InputState& state) {
    if (state.horizontal || state.vertical || state.escape) return true;
    for (int b = 0; b < 32; ++b)
        if (state.buttons[b]) return true;
    return false;
}

void waitAllReleased() {
    for (;;) {
        InputState state{};
        pollInput(state);
        if (!anyHeld(state)) return;
    }
}

void waitButton1Held() {
    for (;;) {
        InputState state{};
        pollInput(state);
        if (state.buttons[0]) return;
    }
}

void waitButton1Or2Held() {
    for (;;) {
        InputState state{};
        pollInput(state);
        if (state.buttons[0] || state.buttons[1]) return;
    }
}

Surface* loadSystemPicture(const char* name) {
    return loadBmpSurface(buildMediaPath(kSystemFolder, name));
}

void release(Surface*& surface) {
    releaseSurface(surface);
    surface = nullptr;
}

void copyToScreen(Surface* picture) {
    if (Surface* screen = primarySurface(); screen && picture)
        copySurfaceRect(screen, 0, 0, picture, 0, 0, 640, 480, 0);
}

void fadeToScreen(Surface* picture) {
    if (Surface* screen = primarySurface(); screen && picture)
        crossFade(screen, 0, 0, picture, 0, 0, 640, 480, 10, 1);
}

void setScriptPlayer(ScriptPlayer player) { g_scriptPlayer = player; }

void playScript(const char* file, int clearAfter, int nameType) {
    if (g_scriptPlayer) g_scriptPlayer(file, clearAfter, nameType);
    else runScript(file, clearAfter, nameType);
}

}  // namespace menus
