/*
 * Provides the pieces shared by the menus: sounds, blocking waits, picture loading, screen copies,
 * and turn handlers. Each turn handler reads one InputState and returns a list-page, column or
 * yes/no move. The handlers change the cursor through reference parameters and play the cursor or
 * confirm sound themselves, leaving the returned enum for the caller to act on. playScript goes
 * through platform::Service<ScriptPlayer>, whose fallback is the ScriptEngine here, so another
 * player can be installed instead, for example by tests.
 */
#include "story/menu_common.h"

#include "audio/sound.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/media_paths.h"
#include "core/pacing.h"
#include "platform/clock/clock.h"
#include "platform/screen.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "story/script_engine.h"

namespace menus {

namespace {

class ScriptEngine final : public ScriptPlayer {
public:
    void play(const char* file, int clearAfter, int nameType) override { runScript(file, clearAfter, nameType); }
};

}  // namespace

// game.menuSounds holds the cursor sound at 0, confirm at 1 and refusal at 2.
void cursorSound() { restartSound(game.menuSounds[0]); }
void confirmSound() { restartSound(game.menuSounds[1]); }
void refusalSound() { restartSound(game.menuSounds[2]); }

// Busy-polls until button 1 or 2 is down. It returns while the button is still held, so callers
// follow it with a release wait.
void waitButtonHeld() {
    for (;;) {
        InputState state{};
        pollInput(state);
        if (state.buttons[0] || state.buttons[1]) return;
    }
}

OwnedSurface loadSystemPicture(const char* name) {
    return OwnedSurface(loadBmpSurface(buildMediaPath(kSystemFolder, name)));
}

// Copies one full screen of the picture. It does nothing when the picture or the primary surface
// is null.
void copyToScreen(Surface* picture) {
    if (Surface* screen = primarySurface(); screen && picture)
        copySurfaceRect(screen, 0, 0, picture, 0, 0, platform::kScreenWidth,
                        platform::kScreenHeight, 0);
}

void fadeToScreen(Surface* picture) {
    if (Surface* screen = primarySurface(); screen && picture)
        crossFade(screen, 0, 0, picture, 0, 0, platform::kScreenWidth, platform::kScreenHeight, 10,
                  1);
}

void copyRegion(Surface* target, int x, int y, Surface* sheet, const sheet::Region& r, int keyed) {
    copySurfaceRect(target, x, y, sheet, r.x, r.y, r.w, r.h, keyed);
}

void drawListPage(Surface* canvas, Surface* labels, Surface* list, int rows,
                  sheet::Label (*rowLabel)(int), int row, bool marked, bool refused) {
    // The rows lie one under the other on both sheets: each column is copied whole.
    const sheet::Region texts = sheet::listText(0);
    // The list's text column is drawn at x 320 as one strip, rows entries tall.
    copySurfaceRect(canvas, 320, 80, list, texts.x, texts.y, texts.w, texts.h * rows, 0);
    const sheet::Region first = rowLabel(0).normal;
    copySurfaceRect(canvas, 224, 80, labels, first.x, first.y, first.w, first.h * rows, 0);
    // Row r sits at y 80 + 32r. Its cap is drawn at x 448 and its keyed mark at x 480.
    const int y = 80 + 32 * row;
    copyRegion(canvas, 224, y, labels, rowLabel(row).high(), 0);
    copyRegion(canvas, 448, y, list, sheet::listCap(row), 0);
    if (marked)
        copyRegion(canvas, 480, y, labels, refused ? sheet::kMarkEmptySlot : sheet::kMarkConfirm,
                   1);
}

// A row is either unmarked or marked. When marked, button 1 acts and button 2 or left unmarks.
// Adding rows keeps the step non-negative: with 12 rows at row 0, moving up gives (0 - 1 + 12) %
// 12 = 11.
ListTurn listPageTurn(const InputState& in, int& row, int rows, bool& marked, bool markable) {
    const bool b1 = in.buttons[0] != 0, b2 = in.buttons[1] != 0;
    const bool right = in.horizontal > 0, left = in.horizontal < 0;
    if (marked) {
        if (b2 || left) {
            cursorSound();
            marked = false;
        } else if (b1) {
            return ListTurn::Act;
        } else if (in.vertical) {
            row = (row + in.vertical + rows) % rows;
            cursorSound();
        }
        return ListTurn::Stay;
    }
    if (b1 || right) {
        // On a row that cannot be marked, button 1 or right does nothing, not even a sound.
        if (!markable) return ListTurn::Stay;
        confirmSound();
        marked = true;
    } else if (b2 || left) {
        cursorSound();
        return ListTurn::Back;
    } else if (in.vertical) {
        row = (row + in.vertical + rows) % rows;
        cursorSound();
    }
    return ListTurn::Stay;
}

// items lists the column's item values in order and must not be empty. Button 2 returns the cursor
// to the first item.
ColumnTurn columnTurn(const InputState& in, int& item, std::span<const int> items, bool opensPage) {
    const bool b1 = in.buttons[0] != 0, b2 = in.buttons[1] != 0;
    if (b2) {
        cursorSound();
        item = items.front();
    } else if (b1 && !opensPage) {
        confirmSound();
        return ColumnTurn::Press;
    } else if ((b1 || in.horizontal > 0) && opensPage) {
        confirmSound();
        return ColumnTurn::Open;
    } else if (in.vertical) {
        size_t at = 0;
        while (at + 1 < items.size() && items[at] != item) ++at;
        item = items[(at + (in.vertical > 0 ? 1 : items.size() - 1)) % items.size()];
        cursorSound();
    }
    return ColumnTurn::Stay;
}

ConfirmTurn confirmTurn(const InputState& in) {
    // Button 1 is checked first, so it wins when both buttons are pressed.
    if (in.buttons[0]) {
        confirmSound();
        return ConfirmTurn::Yes;
    }
    if (in.buttons[1] || in.horizontal < 0) {
        cursorSound();
        return ConfirmTurn::No;
    }
    return ConfirmTurn::Stay;
}

void showSlotDone(Surface* canvas, Surface* labels, int row, uint32_t start) {
    // The done mark appears after 500 ms. The function then returns no earlier than 1500 ms after
    // the caller's start time.
    waitMilliseconds(500);
    if (canvas) copyRegion(canvas, 480, 80 + 32 * row, labels, sheet::kMarkDone, 1);
    copyToScreen(canvas);
    platform::clock().waitUntil(start + 1500);
}

void playScript(const char* file, int clearAfter, int nameType) {
    platform::Service<ScriptPlayer>::get().play(file, clearAfter, nameType);
}

}  // namespace menus

template <>
menus::ScriptPlayer& platform::Service<menus::ScriptPlayer>::fallback() {
    // A single engine, created on first use, serves every call that has no other player installed.
    static menus::ScriptEngine engine;
    return engine;
}
