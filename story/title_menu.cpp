/*
 * Runs the title menu: a main column of six items and the chapter, load, extras and quit-confirm
 * pages that some items open, all composed on one canvas from label and list sheets. step handles
 * one turn of input for the open page and either stays, switches page, or returns the code that
 * ends the menu. fillList and draw rebuild the picture from clean copies of the sheets and from
 * the saved page panel, so they can be repeated any number of times. Cursor rows are kept in the
 * game state, so each page reopens on its last row.
 */
#include "story/title_menu.h"

#include <optional>
#include <span>

#include "audio/music.h"
#include "core/game_state.h"
#include "core/input.h"
#include "platform/clock/clock.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "story/menu_common.h"
#include "story/save_slots.h"
#include "story/script_engine.h"

namespace {

// Page values equal the main-column item that opens them (chapters 1, load 2, extras 4, quit 5),
// because step sets page = item; kMain (-1) means the main column with no page open.
enum Page { kMain = -1, kChapters = 1, kLoad = 2, kExtras = 4, kQuit = 5 };

// Scene replays: the scripts each one plays, in order.
struct Replay {
    const char* first;
    const char* second;
};
// Indexed by extras rows 0-8; row 3 plays two scripts back to back, and every other row plays one.
constexpr Replay kReplays[9] = {
    {"tx6270.txt", nullptr}, {"tx2320.txt", nullptr}, {"tx3300.txt", nullptr},
    {"tx4310.txt", "tx4320.txt"}, {"tx4400.txt", nullptr}, {"tx5230.txt", nullptr},
    {"tx2150.txt", nullptr}, {"tx6230.txt", nullptr}, {"tx6240.txt", nullptr},
};

struct TitleMenu {
    OwnedSurface canvas;  // the title screen, the menu is composed on it
    // labels and labelsClean load the same picture, and the clean copy restores the sheet before
    // each rewrite so texts never pile up; list and listClean work the same way.
    OwnedSurface labels;  // label sheet, written on by the slot list
    OwnedSurface labelsClean;
    OwnedSurface list;  // list sheet, receives the page's texts
    OwnedSurface listClean;
    // A 384 x 384 copy of the canvas at (224, 80), taken at load before anything is drawn there;
    // draw pastes it back first to wipe the previous page.
    OwnedSurface panel;  // the canvas's page panel, for restoring
    int item = 0;
    int page = kMain;
    bool marked = false;
    bool open = false;  // all chapters finished: free play and extras are shown

    void load() {
        canvas = menus::loadSystemPicture("sys08.bmp");
        labels = menus::loadSystemPicture("sys09.bmp");
        labelsClean = menus::loadSystemPicture("sys09.bmp");
        list = menus::loadSystemPicture("sys10.bmp");
        listClean = menus::loadSystemPicture("sys10.bmp");
        panel.reset(createSurface(384, 384, 1));
        if (panel && canvas) copySurfaceRect(panel, 0, 0, canvas, 224, 80, 384, 384, 0);
    }

    // Every page other than chapters and extras, including the main column and quit, falls back to
    // game.loadRow.
    int& row() {
        if (page == kChapters) return game.chapterRow;
        if (page == kExtras) return game.extrasRow;
        return game.loadRow;
    }

    // The list sheet's texts for the open page.
    void fillList() {
        // On the load page the slot texts go onto the labels sheet, restored first, and the list
        // sheet is left to drawSlotList.
        if (page == kLoad) {
            if (labels && labelsClean)
                copySurfaceRect(labels, 0, 0, labelsClean, 0, 0, sheet::kTitleLabelsWidth,
                                sheet::kLabelsHeight, 0);
            drawSlotList(labels, list, listClean);
            return;
        }
        if (page != kChapters && page != kExtras) return;
        if (list && listClean)
            copySurfaceRect(list, 0, 0, listClean, 0, 0, sheet::kListWidth, sheet::kListHeight, 0);
        if (page == kChapters) {
            // A chapterProgress of 2 reads "Complete !", 1 reads "Selection ", and any other value
            // shows dashes.
            for (int r = 0; r < 6; ++r) {
                int progress = game.extras.chapterProgress[r];
                const char* text = progress == 2 ? "Complete !" : progress == 1 ? "Selection " : "----------";
                drawText(list, 20, sheet::listText(r).x + 4, sheet::listText(r).y + 6, text);
            }
        } else {
            // Rows 0-8 are the scene replays, shown complete only when their unlock is exactly 1;
            // rows 9 and 10 are the music steps.
            for (int r = 0; r < 11; ++r) {
                const char* text = r >= 9 ? "BGM Select"
                                   : game.extras.replayUnlock[r] == 1 ? "Complete !"
                                                                      : "No Select ";
                drawText(list, 20, sheet::listText(r).x + 4, sheet::listText(r).y + 6, text);
            }
        }
    }

    void draw() {
        if (!canvas) return;
        if (panel) copySurfaceRect(canvas, 224, 80, panel, 0, 0, 384, 384, 0);
        // Items 0-4 sit 48 pixels apart from y 32 (item 4 at 224) and item 5 sits at 432; items 3
        // and 4 are skipped until all chapters are finished.
        for (int i = 0; i < 6; ++i) {
            if ((i == 3 || i == 4) && !open) continue;
            menus::copyRegion(canvas, 32, i == 5 ? 432 : 32 + 48 * i, labels,
                              sheet::menuItem(i).form(i == item), 0);
        }
        // The quit confirmation adds its mark and draws no list.
        if (page == kQuit) {
            menus::copyRegion(canvas, 240, 432, labels, sheet::kMarkConfirm, 1);
            return;
        }
        if (page == kMain) return;
        int rows = 6;
        sheet::Label (*rowLabel)(int) = sheet::chapterRow;
        if (page == kLoad) rows = 12, rowLabel = sheet::slotRow;
        if (page == kExtras) rows = 11, rowLabel = sheet::extrasRow;
        const int r = row();
        // The last flag is set only on the load page when the cursor's slot is empty.
        menus::drawListPage(canvas, labels, list, rows, rowLabel, r, marked,
                            page == kLoad && !game.slotUsed[r]);
    }

    void redraw() {
        fillList();
        draw();
        menus::copyToScreen(canvas);
    }

    void playReplay(int r) {
        // Each script plays with clear-after 1 and name type 0; afterwards the title picture and
        // the current title music are started again.
        menus::playScript(kReplays[r].first, 1, 0);
        if (kReplays[r].second) menus::playScript(kReplays[r].second, 1, 0);
        showPicture("S000.bmp", nullptr);
        playMusic(titleMusicName(game.musicIndex));
    }

    // One turn of the menu logic; none while the menu goes on.
    std::optional<TitleCode> step(const InputState& in) {
        if (page == kMain) {
            // Free play and the extras are shown once every chapter is finished.
            static constexpr int kAllItems[] = {0, 1, 2, 3, 4, 5}, kStoryItems[] = {0, 1, 2, 5};
            // kStoryItems leaves out 3 and 4, so the cursor cannot land on free play or the extras
            // while they are hidden.
            const std::span<const int> items = open ? std::span<const int>(kAllItems) : kStoryItems;
            // The instructions (item 0) and free play (3) have no page.
            switch (menus::columnTurn(in, item, items, item != 0 && item != 3)) {
            case menus::ColumnTurn::Stay:
                break;
            case menus::ColumnTurn::Press:
                // Press comes only from items 0 and 3: free play ends the menu, and item 0 shows
                // sys19.bmp until a button is held, then stays on the main column.
                if (item == 3) return TitleCode::FreePlay;
                waitAllReleased();
                showSystemPicture("sys19.bmp", nullptr);
                menus::waitButtonHeld();
                menus::cursorSound();
                break;
            case menus::ColumnTurn::Open:
                // Works because the Page values match the item indices.
                page = item;
                marked = false;
                break;
            }
            return std::nullopt;
        }
        if (page == kQuit) {
            switch (menus::confirmTurn(in)) {
            case menus::ConfirmTurn::Stay: break;
            case menus::ConfirmTurn::Yes: return TitleCode::Quit;
            case menus::ConfirmTurn::No: page = kMain; break;
            }
            return std::nullopt;
        }
        const int rows = page == kChapters ? 6 : page == kLoad ? 12 : 11;
        int& r = row();
        // A scene replay not yet unlocked cannot be marked.
        const bool markable = !(page == kExtras && r < 9 && game.extras.replayUnlock[r] != 1);
        const menus::ListTurn turn = menus::listPageTurn(in, r, rows, marked, markable);
        if (turn == menus::ListTurn::Back) page = kMain;
        if (turn != menus::ListTurn::Act) return std::nullopt;
        if (page == kChapters) {
            menus::confirmSound();
            return chapterCode(r + 1);
        }
        if (page == kLoad) {
            // Acting on an empty slot does nothing.
            if (!game.slotUsed[r]) return std::nullopt;
            menus::confirmSound();
            // The tick count from before loading goes to showSlotDone with the slot.
            uint32_t start = platform::clock().tickCount();
            loadSlot(r);
            redraw();
            menus::showSlotDone(canvas, labels, r, start);
            return TitleCode::Continue;
        }
        menus::confirmSound();
        if (r < 9) {
            playReplay(r);
        } else {
            // Row 9 steps forward and row 10 steps back, both wrapping through 13 indices: 12
            // forward gives 0, and 0 back gives 12, because adding 12 keeps the value
            // non-negative.
            game.musicIndex = r == 9 ? (game.musicIndex + 1) % 13 : (game.musicIndex + 12) % 13;
            playMusic(titleMusicName(game.musicIndex));
        }
        marked = false;
        return std::nullopt;
    }
};

}  // namespace

const char* titleMusicName(int musicIndex) {
    static constexpr const char* kNames[13] = {
        "BGM000.wav", "BGM001.wav", "BGM002.wav", "BGM003.wav", "BGM004.wav",
        "BGM005.wav", "BGM006.wav", "BGM007.wav", "BGM008.wav", "BGM009.wav",
        "BGM010.wav", "BGM011.wav", "BGM020.wav"};
    // Any index outside 0-11 falls to kNames[12].
    if (musicIndex < 0 || musicIndex > 11) return kNames[12];
    return kNames[musicIndex];
}

bool allChaptersFinished() {
    for (int progress : game.extras.chapterProgress)
        if (progress != 2) return false;
    return true;
}

TitleCode chapterCode(int chapter) {
    // Chapter1 is 11, so chapter 3 gives 13; the chapter number is not range-checked.
    return static_cast<TitleCode>(static_cast<int>(TitleCode::Chapter1) + chapter - 1);
}

int chapterOf(TitleCode code) {
    const int chapter = static_cast<int>(code) - static_cast<int>(TitleCode::Chapter1) + 1;
    // A code outside 11-16, such as Quit (1), which gives -9, maps to 0.
    return chapter >= 1 && chapter <= 6 ? chapter : 0;
}

TitleCode titleMenu() {
    playMusic(titleMusicName(game.musicIndex));
    TitleMenu menu;
    // open must be set before the first draw, because draw and step both read it.
    menu.open = allChaptersFinished();
    menu.load();
    menu.fillList();
    menu.draw();
    menus::fadeToScreen(menu.canvas);
    const TitleCode code = menus::runMenu(menu);
    startMusicFade();
    return code;
}
