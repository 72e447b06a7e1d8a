// Where the labels, marks and list cells of the menus lie on their sheets, the pictures of the
// system folder the menus copy them from. The media generator draws the sheets from these
// regions and the menus copy from them, so the two cannot drift apart.
#pragma once

namespace sheet {

struct Region {
    int x, y, w, h;
};

// A label in its normal and its highlighted form: the same size at two places of a sheet.
struct Label {
    Region normal;
    int highX, highY;

    constexpr Region high() const { return {highX, highY, normal.w, normal.h}; }
    constexpr Region form(bool highlighted) const { return highlighted ? high() : normal; }
};

// ---- the label sheets of the title menu ("sys09.bmp") and the system menu ("sys04.bmp")
inline constexpr int kTitleLabelsWidth = 736;
inline constexpr int kSystemLabelsWidth = 352;
inline constexpr int kLabelsHeight = 448;

// The menu items by their number (title menu: 0 picture page, 1 chapters, 2 load, 3 free
// play, 4 extras, 5 quit; system menu: 0 return, 1 save, 2 load, 5 quit to the title).
constexpr Label menuItem(int i) { return {{0, 32 * i, 160, 32}, 0, 192 + 32 * i}; }
// The twelve slot rows; the menus write each slot's chapter and time on both forms.
constexpr Label slotRow(int r) { return {{160, 32 * r, 96, 32}, 256, 32 * r}; }
// The marks beside a list row: marked once, an empty slot marked, a save or load done.
inline constexpr Region kMarkConfirm{0, 384, 128, 32};
inline constexpr Region kMarkEmptySlot{128, 384, 128, 32};
inline constexpr Region kMarkDone{0, 416, 128, 32};
// The title menu's chapter rows (six) and extras rows (nine replays, next and previous song).
constexpr Label chapterRow(int r) { return {{352, 32 * r, 96, 32}, 448, 32 * r}; }
constexpr Label extrasRow(int r) { return {{544, 32 * r, 96, 32}, 640, 32 * r}; }

// ---- the list sheets of both menus ("sys10.bmp", "sys05.bmp"): a text column the menus
// write each row's texts in, and the cap drawn beside a highlighted row.
inline constexpr int kListWidth = 160;
inline constexpr int kListHeight = 384;
constexpr Region listText(int r) { return {0, 32 * r, 128, 32}; }
constexpr Region listCap(int r) { return {128, 32 * r, 32, 32}; }

// ---- the pause menu ("sys06.bmp"): 0 continue, 1 give up.
inline constexpr int kPauseWidth = 320;
inline constexpr int kPauseHeight = 64;
constexpr Label pauseItem(int i) { return {{0, 32 * i, 160, 32}, 160, 32 * i}; }

// ---- the pre-race menu ("sys14.bmp")
inline constexpr int kPreRaceLabelsWidth = 544;
inline constexpr int kPreRaceLabelsHeight = 384;
// 0 race, 1 course, 2 car, 3 car settings, 4 solo run.
constexpr Label preRaceItem(int i) { return menuItem(i); }
// The last item: "back" in the story, "back to the title" in free play.
inline constexpr Label kStoryBack{{0, 160, 160, 32}, 0, 352};
inline constexpr Label kFreeBack{{160, 352, 160, 32}, 352, 352};
constexpr Label carRow(int n) { return {{160, 32 * n, 96, 32}, 256, 32 * n}; }
constexpr Label courseRow(int n) { return {{352, 32 * n, 96, 32}, 448, 32 * n}; }

// ---- the tuning screen ("sys02.bmp")
inline constexpr int kTuningWidth = 320;
inline constexpr int kTuningHeight = 352;
// 0 done, 1 engine, 2 power, 3 steering, 4 brake, 5 body.
constexpr Label tuningRow(int r) { return {{0, 32 * r, 160, 32}, 160, 32 * r}; }
// The three engine classes; the highlighted form is the chosen one.
constexpr Label engineClass(int c) { return {{0, 280 + 24 * c, 96, 24}, 96, 280 + 24 * c}; }
// A level step and an unspent point: the normal form off, the highlighted form on.
inline constexpr Label kLevelPip{{0, 256, 56, 24}, 56, 256};
inline constexpr Label kPointPip{{112, 256, 24, 24}, 136, 256};

}  // namespace sheet
