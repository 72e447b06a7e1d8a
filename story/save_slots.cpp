/*
 * Keeps the twelve save slots as files "Save01.dat" to "Save12.dat", each holding game.story
 * whole, and runs the in-story system menu over them. saveSlot stamps the record with the time
 * from the installed LocalTimeSource before writing it. drawSlotList reads every slot back, writes
 * its chapter, time and scene onto the label and list sheets, and sets game.slotUsed, which the
 * load page checks before loading. SystemMenu owns the sheets and a clean copy of each, and
 * restores them before writing so old text does not pile up. menus::runMenu drives it turn by turn
 * through step and redraw.
 */
#include "story/save_slots.h"

#include <cstring>
#include <ctime>
#include <optional>

#include "core/game_state.h"
#include "core/input.h"
#include "platform/clock/clock.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "story/menu_common.h"
#include "story/save_files.h"
#include "texts/story_texts.h"

namespace {

class SystemLocalTime final : public LocalTimeSource {
public:
    void now(int& month, int& day, int& hour, int& minute) override {
        std::time_t now = std::time(nullptr);
        // Only the main thread saves, so the shared result of localtime is safe here.
        const std::tm* local = std::localtime(&now);
        // When localtime fails the record gets 01/01 00:00, so the slot still counts as used
        // (saveMonth is not 0).
        if (!local) {
            month = 1;
            day = 1;
            hour = minute = 0;
            return;
        }
        // tm_mon counts from 0, so January is stored as 1; a month of 0 is what marks an unsaved
        // record in drawSlotList.
        month = local->tm_mon + 1;
        day = local->tm_mday;
        hour = local->tm_hour;
        minute = local->tm_min;
    }
};

// Writes exactly two characters and no terminator: 7 gives "07" and 42 gives "42". Anything
// outside 0-99 gives "--", so callers' fixed offsets stay right.
void twoDigits(int value, char* out) {
    if (value < 0 || value > 99) {
        out[0] = out[1] = '-';
        return;
    }
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

template <>
LocalTimeSource& platform::Service<LocalTimeSource>::fallback() {
    static SystemLocalTime source;
    return source;
}

// Built in three fixed pieces: "Save" at bytes 0-3, the two digits at 4-5, and ".dat" with its
// terminator at 6-10. Slot 0 gives "Save01.dat" and slot 11 gives "Save12.dat".
void slotFileName(int slot, char* out) {
    std::memcpy(out, "Save", 4);
    twoDigits(slot + 1, out + 4);
    std::memcpy(out + 6, ".dat", 5);
}

// Out-of-range slots return before anything changes, so game.story keeps its old save time as
// well.
void saveSlot(int slot, int withTime) {
    if (slot < 0 || slot > 11) return;
    if (withTime) {
        // The time goes into game.story itself, so after the write it is in memory as well as in
        // the file.
        platform::Service<LocalTimeSource>::get().now(game.story.saveMonth, game.story.saveDay, game.story.saveHour,
                    game.story.saveMinute);
    }
    char name[16];
    slotFileName(slot, name);
    writeSaveFile(name, &game.story, sizeof(game.story));
}

// The slot is checked first, so only Save01-Save12 are ever read; a failed read returns 0.
int loadSlot(int slot) {
    if (slot < 0 || slot > 11) return 0;
    char name[16];
    slotFileName(slot, name);
    return readSaveFile(name, &game.story);
}

// Reads four consecutive ints (month, day, hour, minute) and writes them at fixed offsets: 3, 9,
// 14, 5 gives "03/09 14:05", which is 11 characters and a terminator.
void formatSaveTime(const int* words, char* out) {
    twoDigits(words[0], out);
    out[2] = '/';
    twoDigits(words[1], out + 3);
    out[5] = ' ';
    twoDigits(words[2], out + 6);
    out[8] = ':';
    twoDigits(words[3], out + 9);
    out[11] = '\0';
}

// Searches the caption table for the exact (chapter, resumePoint) pair and takes the first match.
// A pair that is not in the table gives two empty strings, so the slot's scene lines stay blank.
SceneCaption sceneCaption(int chapter, int resumePoint) {
    for (const auto& caption : media_texts::kSceneCaptions) {
        if (caption.chapter == chapter && caption.resumePoint == resumePoint)
            return {caption.place, caption.situation};
    }
    return {"", ""};
}

const char* chapterLabel(int chapter) {
    if (chapter < 1 || chapter > 6) return "";
    return media_texts::kChapterLabels[chapter - 1];
}

// Only the list sheet's text column is reset here. The label sheet must be restored by the caller
// (refreshSheets does this), or the new text is drawn over the old.
void drawSlotList(Surface* labelSheet, Surface* listSheet, Surface* cleanList) {
    if (listSheet && cleanList)
        copySurfaceRect(listSheet, 0, 0, cleanList, 0, 0, sheet::listText(0).w, sheet::kListHeight,
                        0);
    for (int s = 0; s < 12; ++s) {
        // Chapter and time on both forms of the slot's row; the scene on the list sheet.
        const sheet::Label row = sheet::slotRow(s);
        const int x = row.normal.x, highX = row.highX, y = row.normal.y,
                  textX = sheet::listText(s).x;
        // Zeroed first, so a short file leaves the rest of the record, including a missing
        // saveMonth, at 0.
        StoryState record{};
        char name[16];
        slotFileName(s, name);
        // A slot counts as used only when its file reads and saveMonth is not 0. An unreadable
        // file, or a record never stamped (an empty slot from setup, or a save with withTime 0),
        // shows the dashed time and clears slotUsed.
        if (readSaveFile(name, &record) && record.saveMonth != 0) {
            char time[12];
            // &record.saveMonth is passed as the start of four words, so saveMonth, saveDay,
            // saveHour and saveMinute must stay adjacent and in that order.
            formatSaveTime(&record.saveMonth, time);
            const char* label = chapterLabel(record.chapter);
            // Within the row, the label goes at (4, 4) and the time at (24, 18): once on the
            // normal form at x and once on the highlighted form at highX.
            drawText(labelSheet, 12, x + 4, y + 4, label);
            drawText(labelSheet, 12, highX + 4, y + 4, label);
            drawText(labelSheet, 12, x + 24, y + 18, time);
            drawText(labelSheet, 12, highX + 24, y + 18, time);
            game.slotUsed[s] = 1;
            SceneCaption caption = sceneCaption(record.chapter, record.resumePoint);
            drawText(listSheet, 12, textX + 4, y + 4, caption.place);
            drawText(listSheet, 12, textX + 4, y + 18, caption.situation);
        } else {
            drawText(labelSheet, 12, x + 24, y + 18, "--/-- --:--");
            drawText(labelSheet, 12, highX + 24, y + 18, "--/-- --:--");
            game.slotUsed[s] = 0;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The system menu.

namespace {

// Page numbers match the main column's item numbers (0 return, 1 save, 2 load, 5 quit), so opening
// an item sets page to the item itself.
enum Page { kMain = 0, kSavePage = 1, kLoadPage = 2, kQuitPage = 5 };

struct SystemMenu {
    OwnedSurface screen;      // the canvas the menu is composed on
    OwnedSurface labels;      // label sheet, written on by the slot list
    OwnedSurface labelsCopy;  // its clean copy
    OwnedSurface list;        // list sheet
    OwnedSurface listClean;   // its clean copy
    OwnedSurface panel;       // the canvas's page panel, for restoring
    int item = 0;
    int page = kMain;
    bool marked = false;

    // The save and load pages keep separate cursors in game, so each page reopens on its last row,
    // even in a later opening of the menu.
    int& row() { return page == kSavePage ? game.saveRow : game.loadRow; }

    // The list sheet is loaded twice: one copy is written on and one is kept clean. The label
    // sheet and the canvas's 384 x 384 page area at (224, 80) are copied before anything is drawn
    // on them, so redraws can start from clean versions.
    void load() {
        screen = menus::loadSystemPicture("sys03.bmp");
        labels = menus::loadSystemPicture("sys04.bmp");
        list = menus::loadSystemPicture("sys05.bmp");
        listClean = menus::loadSystemPicture("sys05.bmp");
        labelsCopy.reset(createSurface(sheet::kSystemLabelsWidth, sheet::kLabelsHeight, 1));
        if (labelsCopy && labels)
            copySurfaceRect(labelsCopy, 0, 0, labels, 0, 0, sheet::kSystemLabelsWidth,
                            sheet::kLabelsHeight, 0);
        panel.reset(createSurface(384, 384, 1));
        if (panel && screen) copySurfaceRect(panel, 0, 0, screen, 224, 80, 384, 384, 0);
    }

    // The label sheet is restored from its copy before drawSlotList writes on it, since
    // drawSlotList only cleans the list sheet.
    void refreshSheets() {
        if (labels && labelsCopy)
            copySurfaceRect(labels, 0, 0, labelsCopy, 0, 0, sheet::kSystemLabelsWidth,
                            sheet::kLabelsHeight, 0);
        drawSlotList(labels, list, listClean);
    }

    // Items 0 to 2 sit 48 pixels apart from y 32 (32, 80, 128); item 5, quit, sits alone at 432.
    static int itemY(int i) { return i == 5 ? 432 : 32 + 48 * i; }

    // Rebuilds the canvas from the clean panel each time: the four items with the one under item
    // lit, then the open page's slot list or the quit confirmation mark. On the load page an empty
    // slot gets the refusal mark.
    void draw() {
        if (!screen) return;
        if (panel) copySurfaceRect(screen, 224, 80, panel, 0, 0, 384, 384, 0);
        for (int i : {0, 1, 2, 5})
            menus::copyRegion(screen, 32, itemY(i), labels, sheet::menuItem(i).form(i == item), 0);
        if (page == kSavePage || page == kLoadPage) {
            const int r = row();
            menus::drawListPage(screen, labels, list, 12, sheet::slotRow, r, marked,
                                page == kLoadPage && !game.slotUsed[r]);
        } else if (page == kQuitPage) {
            menus::copyRegion(screen, 240, 432, labels, sheet::kMarkConfirm, 1);
        }
    }

    void show() { menus::copyToScreen(screen); }

    // The save or load has been done: the list shows it, then the confirmation mark.
    void confirm() {
        // The start time is taken before the slots are reread and redrawn, so the 1.5 s that
        // showSlotDone holds includes that work.
        uint32_t start = platform::clock().tickCount();
        refreshSheets();
        draw();
        show();
        menus::showSlotDone(screen, labels, row(), start);
    }

    void redraw() {
        draw();
        show();
    }

    // One turn of the menu logic; none while the menu goes on.
    std::optional<SystemMenuResult> step(const InputState& in) {
        // The slots are read again every turn.
        refreshSheets();
        if (page == kMain) {
            static constexpr int kItems[] = {0, 1, 2, 5};
            // Return (item 0) has no page.
            switch (menus::columnTurn(in, item, kItems, item != 0)) {
            case menus::ColumnTurn::Stay: break;
            case menus::ColumnTurn::Press: return SystemMenuResult::Back;
            case menus::ColumnTurn::Open:
                // page takes the item number; Page makes that number the item's own page. The mark
                // is cleared so a new page never opens with a row marked.
                page = item;
                marked = false;
                break;
            }
            return std::nullopt;
        }
        if (page == kQuitPage) {
            switch (menus::confirmTurn(in)) {
            case menus::ConfirmTurn::Stay: break;
            case menus::ConfirmTurn::Yes: return SystemMenuResult::Quit;
            // No goes back to the main page with the cursor still on quit.
            case menus::ConfirmTurn::No: page = kMain; break;
            }
            return std::nullopt;
        }
        // The save and load pages: a first press marks the slot, a second acts on it.
        int& r = row();
        // Every row can be marked, even an empty slot on the load page; acting on an empty slot
        // does nothing, and the page stays open.
        switch (menus::listPageTurn(in, r, 12, marked)) {
        case menus::ListTurn::Stay:
            break;
        case menus::ListTurn::Back:
            page = kMain;
            break;
        case menus::ListTurn::Act:
            // A save goes back to the main page with the cursor on Return, and the menu goes on. A
            // load ends the menu with Loaded, because game.story now holds another state.
            if (page == kSavePage) {
                menus::confirmSound();
                saveSlot(r, 1);
                // Progress made since the last title menu is on disk with the save.
                writeExtrasFile();
                confirm();
                marked = false;
                page = kMain;
                item = 0;
            } else if (game.slotUsed[r]) {
                menus::confirmSound();
                loadSlot(r);
                confirm();
                return SystemMenuResult::Loaded;
            }
            break;
        }
        return std::nullopt;
    }
};

}  // namespace

// The first page is drawn before the fade, so the screen fades from the old picture to the
// finished menu; turns then run until step gives a result.
SystemMenuResult systemMenu() {
    SystemMenu menu;
    menu.load();
    menu.refreshSheets();
    menu.draw();
    menus::fadeToScreen(menu.screen);
    return menus::runMenu(menu);
}
