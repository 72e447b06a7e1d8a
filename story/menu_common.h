// What every menu screen shares: the three menu sounds, waiting for the controls, system
// pictures, and the scene replays' way into the script engine.
#pragma once

#include <cstdint>
#include <span>

#include "core/input.h"
#include "core/menu_sheets.h"
#include "platform/service.h"
#include "render/surfaces.h"

namespace menus {

void cursorSound();
void confirmSound();
void refusalSound();

// Polls until button 1 or button 2 is held: a picture page is left with either (button 2
// is "back" everywhere).
void waitButtonHeld();

// A picture of the system folder as a surface; none when it is missing.
OwnedSurface loadSystemPicture(const char* name);

// Copies a whole 640 x 480 picture onto the screen at once.
void copyToScreen(Surface* picture);
// Cross-fades the screen to a 640 x 480 picture (10 ms steps).
void fadeToScreen(Surface* picture);

// Copies a region of a sheet to (x, y) of `target`; `keyed` leaves the sheet's black out.
void copyRegion(Surface* target, int x, int y, Surface* sheet, const sheet::Region& r, int keyed);

// A list page (the slot list, the chapters, the extras) on `canvas`: the list sheet's texts,
// the rows' labels (`rowLabel` of the label sheet) with the lit label of `row`, the row's
// arrow, and when `marked` the mark, or the refusal mark when `refused` (an empty slot to
// load from).
void drawListPage(Surface* canvas, Surface* labels, Surface* list, int rows,
                  sheet::Label (*rowLabel)(int), int row, bool marked, bool refused);

enum class ListTurn { Stay, Back, Act };
// One turn of a list page's controls. Unmarked: button 1 or right marks the row when it is
// `markable` (else the turn ends there), button 2 or left asks to go Back to the main page.
// Marked: button 2 or left takes the mark off, button 1 asks to Act on the row. Up and down
// move `row` round the `rows` rows. The sounds are played here, except those of acting.
ListTurn listPageTurn(const InputState& in, int& row, int rows, bool& marked, bool markable = true);

enum class ColumnTurn { Stay, Press, Open };
// One turn of a menu's main page, the column of `items` (their numbers, top to bottom) with
// the cursor on `item`. Button 2 puts the cursor on the first item; button 1 asks to Press an
// item that has no page of its own (`opensPage` false), button 1 or right to Open the page
// of one that has; up and down move round the items. The sounds are played here.
ColumnTurn columnTurn(const InputState& in, int& item, std::span<const int> items, bool opensPage);

enum class ConfirmTurn { Stay, Yes, No };
// One turn of a page that asks to confirm (quitting): button 1 says Yes, button 2 or left No.
// The sounds are played here.
ConfirmTurn confirmTurn(const InputState& in);

// Runs a menu until a turn gives its result: each turn polls the controls, lets `menu.step`
// act on them (an empty optional while the menu goes on), waits until every control is let go
// and, while the menu goes on, lets `menu.redraw` show it.
template <class Menu>
auto runMenu(Menu& menu) {
    for (;;) {
        InputState state{};
        pollInput(state);
        const auto result = menu.step(state);
        waitAllReleased();
        if (result) return *result;
        menu.redraw();
    }
}

// A save or load from the list is done and the redrawn list is on the screen: the
// confirmation mark on `row` half a second later, both kept until 1.5 s after `start`.
void showSlotDone(Surface* canvas, Surface* labels, int row, uint32_t start);

// Who plays a scene replay's script.
class ScriptPlayer {
public:
    virtual ~ScriptPlayer() = default;
    virtual void play(const char* file, int clearAfter, int nameType) = 0;
};
// Plays a scene replay's script with the installed player: the script engine's runScript
// unless a test installed another.
void playScript(const char* file, int clearAfter, int nameType);

}  // namespace menus

template <>
menus::ScriptPlayer& platform::Service<menus::ScriptPlayer>::fallback();
