#include "story/text_window.h"

#include <algorithm>
#include <cstring>

#include "audio/sound.h"
#include "core/input.h"
#include "core/media_paths.h"
#include "core/pacing.h"
#include "platform/process_state.h"
#include "platform/screen.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "story/save_slots.h"
#include "story/script_engine.h"

namespace {

// The scene picture and the saved screen.
OwnedSurface g_workSurfaces[2];
const platform::ProcessRecord g_workSurfacesRecord(releaseWorkSurfaces);

using platform::kScreenHeight;
using platform::kScreenWidth;
constexpr int kScrollSteps = 3;
constexpr int kScrollPixels = 8;
constexpr int kCursorSize = 24;
constexpr int kFadeStepMs = 10;
constexpr int kLastCursorRow = 408;

InputState poll() {
    InputState state{};
    pollInput(state);
    return state;
}

void waitButton2Pressed() {
    while (!poll().buttons[1]) {
    }
}

void copyWholeScreen(Surface* destination, Surface* source) {
    if (destination && source) copySurfaceRect(destination, 0, 0, source, 0, 0, kScreenWidth, kScreenHeight, 0);
}

// Hides the text until button 2 is pressed again; the screen comes back from the saved copy.
// With a sound, the confirm sound marks both changes.
void hideText(bool withSound) {
    Surface* screen = primarySurface();
    copyWholeScreen(savedScreenSurface(), screen);
    if (withSound) restartSound(game.menuSounds[1]);
    copyWholeScreen(screen, backgroundSurface());
    waitButtonReleased(2);
    waitButton2Pressed();
    if (withSound) restartSound(game.menuSounds[1]);
    copyWholeScreen(screen, savedScreenSurface());
    waitButtonReleased(2);
}

// One scroll of the band by a line: the text layer moves by `direction` x 8 pixels three
// times, each step composed over the scene and put into the band.
void scrollBand(Surface* textLayer, Surface* compositeSurface, int direction) {
    Surface* screen = primarySurface();
    for (int step = 0; step < kScrollSteps; ++step) {
        armDeadline(kScrollStepMs);
        if (direction < 0) {
            copySurfaceRect(textLayer, 0, 0, textLayer, 0, kScrollPixels, kScreenWidth,
                            kScreenHeight - kScrollPixels, 0);
        } else {
            copySurfaceRect(textLayer, 0, kScrollPixels, textLayer, 0, 0, kScreenWidth,
                            kScreenHeight - kScrollPixels, 0);
        }
        if (compositeSurface) {
            copyWholeScreen(compositeSurface, backgroundSurface());
            copySurfaceRect(compositeSurface, 0, 0, textLayer, 0, 0, kScreenWidth,
                            kScreenHeight - kScrollPixels, 1);
            if (screen) {
                copySurfaceRect(screen, 0, kBandTop, compositeSurface, 0, kBandTop, kScreenWidth,
                                kBandBottom - kBandTop, 0);
            }
        }
        waitDeadline();
    }
    // What scrolled out of the band is gone for good.
    fillSurfaceRect(textLayer, 0, kBandBottom, kScreenWidth, kScreenHeight - kBandBottom, 0);
    fillSurfaceRect(textLayer, 0, 0, kScreenWidth, kBandTop, 0);
}

void drawLine(Surface* textLayer, int y, const char* text, int length) {
    if (length <= 0 || !text) return;
    // At most 60 bytes, and the zero after them ends the text.
    char buffer[64] = {};
    std::memcpy(buffer, text, static_cast<size_t>(std::min(length, 63)));
    drawText(textLayer, kTextHeight, kTextX, y, buffer);
}

// Option rows from the top: the last option always sits on row 408, one line pitch apart.
int cursorRow(int count, int option) { return kLastCursorRow - kLinePitch * (count - 1 - option); }
int restoreBase(int count) { return count <= 4 ? 336 : 288; }

void drawCursor(Surface* mark, int count, int option) {
    Surface* screen = primarySurface();
    if (!screen) return;
    const int base = restoreBase(count);
    if (savedScreenSurface()) {
        copySurfaceRect(screen, 0, base, savedScreenSurface(), 0, base, kScreenWidth,
                        kScreenHeight - base, 0);
    }
    if (mark) copySurfaceRect(screen, 0, cursorRow(count, option), mark, 0, 0, kCursorSize, kCursorSize, 1);
}

}  // namespace

int createWorkSurfaces() {
    for (OwnedSurface& surface : g_workSurfaces) {
        if (!surface) surface.reset(createSurface(kScreenWidth, kScreenHeight, 1));
        fillSurface(surface, 0);
    }
    return g_workSurfaces[0] && g_workSurfaces[1] ? 1 : 0;
}

void releaseWorkSurfaces() {
    for (OwnedSurface& surface : g_workSurfaces) surface.reset();
}

Surface* backgroundSurface() { return g_workSurfaces[0]; }
Surface* savedScreenSurface() { return g_workSurfaces[1]; }

void showLine(const char* text, int length, Surface* textLayer, Surface* compositeSurface) {
    drawLine(textLayer, kBandBottom, text, length);
    scrollBand(textLayer, compositeSurface, -1);
}

void scrollBack(const char* text, int length, Surface* textLayer, Surface* compositeSurface) {
    drawLine(textLayer, 0, text, length);
    scrollBand(textLayer, compositeSurface, +1);
}

void playBlock(ScriptLine* lines, int count) {
    if (!lines || count <= 0) return;
    OwnedSurface textLayer(createSurface(kScreenWidth, kScreenHeight, 1));
    OwnedSurface compositeSurface(createSurface(kScreenWidth, kScreenHeight, 1));
    fillSurface(textLayer, 0);
    fillSurface(compositeSurface, 0);

    int shown = 0;
    auto showNext = [&] {
        runLineCommands(lines[shown], textLayer);
        showLine(lines[shown].text, lines[shown].length, textLayer, compositeSurface);
        ++shown;
    };
    while (shown < std::min(2, count)) showNext();
    while (shown < count) {
        const InputState state = poll();
        if (state.buttons[1]) {
            hideText(false);
        } else if (state.vertical == 1) {
            showNext();
        } else if (state.vertical == -1 && shown - kBandLines > 0) {
            const ScriptLine& earlier = lines[shown - kBandLines];
            scrollBack(earlier.text, earlier.length, textLayer, compositeSurface);
            --shown;
        }
    }
}

Choice chooseOption(int count) {
    // Rows exist from the top of the band to row 408.
    count = std::clamp(count, 1, (kLastCursorRow - kBandTop) / kLinePitch + 1);
    OwnedSurface mark(loadBmpSurface(buildMediaPath(kSystemFolder, "sys07.bmp")));
    Surface* screen = primarySurface();
    Choice result = ChoiceStop::Quit;
    for (;;) {
        int option = 0;
        drawCursor(mark, count, option);
        for (;;) {
            const InputState state = poll();
            if (state.vertical == -1 || state.vertical == 1) {
                option = (option + count + state.vertical) % count;
                restartSound(game.menuSounds[0]);
                drawCursor(mark, count, option);
                waitReleased([](const InputState& s) { return s.vertical != 0; });
            } else if (state.buttons[1]) {
                // The saved screen must not hold the cursor, or it would show twice later.
                const int base = restoreBase(count);
                if (screen && savedScreenSurface()) {
                    copySurfaceRect(screen, 0, base, savedScreenSurface(), 0, base, kScreenWidth,
                                    kScreenHeight - base, 0);
                }
                hideText(true);
                drawCursor(mark, count, option);
            } else if (state.buttons[0]) {
                restartSound(game.menuSounds[1]);
                break;
            }
        }
        if (option != 0) {
            result = option;
            break;
        }
        // The menu's first step would take the press that chose it for its own: on its first
        // row ("back to the story") it would close at once.
        waitButtonReleased(1);
        const SystemMenuResult menu = systemMenu();
        if (menu == SystemMenuResult::Loaded) {
            result = ChoiceStop::Loaded;
            break;
        }
        if (menu == SystemMenuResult::Quit) {
            result = ChoiceStop::Quit;
            break;
        }
        waitButtonReleased(1);
        copyWholeScreen(screen, savedScreenSurface());
    }
    mark.reset();
    if (!result.stopped() && screen && backgroundSurface()) {
        crossFade(screen, 0, 0, backgroundSurface(), 0, 0, kScreenWidth, kScreenHeight,
                  kFadeStepMs, 1);
    }
    return result;
}


