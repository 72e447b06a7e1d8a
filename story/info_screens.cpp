/*
 * Runs the pre-race menu and the information screens it opens, drawing each onto an off-screen
 * canvas and then copying or cross-fading that canvas to the screen. preRaceMenu sets the shown
 * course number, builds a PreRaceMenu, loads and draws its sheets, and passes it to menus::runMenu
 * for the choice that ends the menu. Free-play list pages write course and car changes straight
 * into game.freeCourse and game.freeCar, and preRaceMenu reads them back afterwards.
 * g_courseNumber is state that the menu writes and courseInfo reads, so courseInfo shows whatever
 * the latest preRaceMenu call or course page left there. tuningScreen runs its own input loop over
 * a Tuning, which edits the story car's fields in game.story directly.
 */
#include "story/info_screens.h"

#include <cstdio>
#include <optional>

#include "core/game_state.h"
#include "core/input.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "story/menu_common.h"
#include "texts/story_texts.h"

namespace {

// Indexed by story course 0-9, it gives the course number whose thumbnail and information picture
// are shown. For example, story course 5 shows course 6.
constexpr int kStoryCourseShown[10] = {1, 1, 2, 3, 4, 6, 7, 3, 5, 4};

// The course number the information screens show; set by the pre-race menu.
int g_courseNumber = 0;

// Modulo that stays non-negative for negative values. For example, wrap(-1, 8) = ((-1 % 8) + 8) %
// 8 = 7, so stepping up from the first entry reaches the last.
int wrap(int value, int count) { return ((value % count) + count) % count; }

// Thumbnails of the course and car sheets: four rows of 256 x 160 in two columns.
int thumbX(int n) { return (n / 4) * 256; }
// Index n runs down a column before it moves right. For n = 5, x = (5 / 4) * 256 = 256 and y = (5
// % 4) * 160 = 160, which is the second row of the second column.
int thumbY(int n) { return (n % 4) * 160; }

// A full-screen information picture with its name and five description lines, faded in.
void showInfoPicture(const char* picture, const char* name, const char* const* description) {
    // A failed load draws nothing and skips the fade, leaving the screen as it was.
    OwnedSurface surface = menus::loadSystemPicture(picture);
    if (!surface) return;
    drawText(surface, 32, 272, 272, name);
    // description must point to five strings, which are drawn 20 pixels apart starting at y 320.
    for (int k = 0; k < 5; ++k) drawText(surface, 16, 272, 320 + 20 * k, description[k]);
    menus::fadeToScreen(surface);
}

void showCarPicture(int carType) {
    // Wrapping means any stored value picks one of the eight pictures and text entries. For
    // example, car 3 loads "sys33.bmp".
    carType = wrap(carType, 8);
    char picture[16];
    std::snprintf(picture, sizeof(picture), "sys%d.bmp", 30 + carType);
    showInfoPicture(picture, media_texts::kCarNames[carType], media_texts::kCarDescriptions[carType]);
}

// The story car uses car 0's picture with its own name and description texts.
void showStoryCarPicture() {
    showInfoPicture("sys30.bmp", media_texts::kStoryCarName, media_texts::kStoryCarDescription);
}

enum Page { kMain, kCoursePage, kCarPage };

// Holds one pre-race menu: its loaded sheets, the lit item (0-5 in the main column, with 5 as the
// back label) and which list page, if any, is open.
struct PreRaceMenu {
    int freePlay = 0;
    OwnedSurface canvas;
    OwnedSurface labels;
    OwnedSurface courses;
    OwnedSurface cars;
    OwnedSurface loading;
    OwnedSurface panel;
    int item = 0;
    int page = kMain;

    // In the story the car is always 0, which matches the carType that preRaceMenu returns there.
    int carType() const { return freePlay ? wrap(game.freeCar, 8) : 0; }

    void load() {
        canvas = menus::loadSystemPicture(freePlay ? "sys15.bmp" : "sys13.bmp");
        labels = menus::loadSystemPicture("sys14.bmp");
        courses = menus::loadSystemPicture("sys16.bmp");
        cars = menus::loadSystemPicture("sys17.bmp");
        loading = menus::loadSystemPicture("sys18.bmp");
        // panel saves the canvas area at (224, 80), 384 x 384, before anything is drawn over it.
        // It has to be taken right after the canvas loads, because draw restores it each time to
        // erase a list page that has since closed.
        panel.reset(createSurface(384, 384, 1));
        if (panel && canvas) copySurfaceRect(panel, 0, 0, canvas, 224, 80, 384, 384, 0);
    }

    void draw() {
        if (!canvas) return;
        if (panel) copySurfaceRect(canvas, 224, 80, panel, 0, 0, 384, 384, 0);
        // Items 0-4 use the five pre-race labels. The back label drawn at y 432 counts as item 5.
        for (int i = 0; i < 5; ++i)
            menus::copyRegion(canvas, 32, 32 + 48 * i, labels,
                              sheet::preRaceItem(i).form(i == item), 0);
        const sheet::Label& back = freePlay ? sheet::kFreeBack : sheet::kStoryBack;
        menus::copyRegion(canvas, 32, 432, labels, back.form(item == 5), 0);
        int n = wrap(g_courseNumber, 8), car = carType();
        copySurfaceRect(canvas, 352, 80, courses, thumbX(n), thumbY(n), 256, 160, 0);
        copySurfaceRect(canvas, 352, 272, cars, thumbX(car), thumbY(car), 256, 160, 0);
        // The eight rows of the open list, with the chosen one lit.
        if (page == kCoursePage || page == kCarPage) {
            // The course and car pages share the same layout and differ only in which label
            // function gives their rows.
            sheet::Label (*rowLabel)(int) = page == kCoursePage ? sheet::courseRow : sheet::carRow;
            const int chosen = page == kCoursePage ? n : car;
            const sheet::Region first = rowLabel(0).normal;
            // The eight normal-state rows lie one under another on the label sheet, so a strip
            // eight rows tall copies the whole list at once. The chosen row is then redrawn lit,
            // 32 pixels per row.
            copySurfaceRect(canvas, 224, 80, labels, first.x, first.y, first.w, first.h * 8, 0);
            menus::copyRegion(canvas, 224, 80 + 32 * chosen, labels, rowLabel(chosen).high(), 0);
        }
    }

    void redraw() {
        draw();
        menus::copyToScreen(canvas);
    }

    // One turn; none while the menu goes on.
    std::optional<PreRaceChoice> step(const InputState& in) {
        const bool b1 = in.buttons[0] != 0, b2 = in.buttons[1] != 0;
        const bool right = in.horizontal > 0, left = in.horizontal < 0;
        // With a list page open, left or either button closes it, and vertical steps through the
        // eight entries. Right only plays the confirm sound, and no turn here ends the menu.
        if (page != kMain) {
            if (left || b1 || b2) {
                menus::cursorSound();
                page = kMain;
            } else if (in.vertical) {
                if (page == kCoursePage) {
                    // A course change goes both to g_courseNumber, which draw and courseInfo read,
                    // and to game.freeCourse, which preRaceMenu turns into the course id.
                    g_courseNumber = wrap(g_courseNumber + in.vertical, 8);
                    game.freeCourse = g_courseNumber;
                } else {
                    game.freeCar = wrap(game.freeCar + in.vertical, 8);
                }
                menus::cursorSound();
            } else if (right) {
                menus::confirmSound();
            }
            return std::nullopt;
        }
        // Button 2 in the main column jumps the cursor back to item 0 without leaving the menu.
        if (b2) {
            menus::cursorSound();
            item = 0;
            return std::nullopt;
        }
        // Button 1 ends the menu only on items 0, 3, 4 and 5. Item 5 falls to the default case and
        // gives Back.
        if (b1 && (item == 0 || item >= 3)) {
            menus::confirmSound();
            switch (item) {
            case 0: return PreRaceChoice::Start;
            case 3: return PreRaceChoice::CarSettings;
            case 4: return PreRaceChoice::SoloRun;
            default: return PreRaceChoice::Back;
            }
        }
        // In free play, items 1 and 2 open the course or car page (button 1 or right). In the
        // story they show the course picture or the story car picture in place and then return to
        // the menu.
        if (freePlay && (b1 || right) && (item == 1 || item == 2)) {
            menus::confirmSound();
            page = item == 1 ? kCoursePage : kCarPage;
        } else if (!freePlay && b1 && item == 1) {
            menus::confirmSound();
            courseInfo(1);
        } else if (!freePlay && b1 && item == 2) {
            menus::confirmSound();
            showStoryCarPicture();
            menus::waitButtonHeld();
            menus::confirmSound();
        } else if (in.vertical) {
            // The item wraps over six entries, so moving up from item 0 lands on the back label,
            // item 5.
            item = wrap(item + in.vertical, 6);
            menus::cursorSound();
        }
        return std::nullopt;
    }
};

// The tuning screen's rows 1-5: engine class, power, steering, brake, body.
struct Tuning {
    OwnedSurface canvas;
    OwnedSurface labels;  // the rows, classes and pips
    int row = 0;

    // Row 1 maps to the engine class and rows 2-5 to the four levels. Any other row falls to
    // bodyLevel, and the shown callers only pass 1-5.
    static int& word(int r) {
        switch (r) {
            case 1: return game.story.engineClass;
            case 2: return game.story.powerLevel;
            case 3: return game.story.steeringLevel;
            case 4: return game.story.brakeLevel;
            default: return game.story.bodyLevel;
        }
    }

    void draw() {
        if (!canvas) return;
        // Row 0, at the top, is the row the player leaves from. Rows 1-5 start further down at y
        // 176.
        static constexpr int kRowY[6] = {32, 176, 224, 272, 320, 368};
        for (int r = 0; r < 6; ++r)
            menus::copyRegion(canvas, 32, kRowY[r], labels, sheet::tuningRow(r).form(r == row), 0);
        for (int c = 0; c < 3; ++c)
            menus::copyRegion(canvas, 260 + 108 * c, 180, labels,
                              sheet::engineClass(c).form(c == game.story.engineClass), 0);
        static constexpr int kLevelY[4] = {228, 276, 324, 372};
        // Each level is drawn as five pips, with those below its value lit. A level of 3 lights
        // the first three.
        for (int l = 0; l < 4; ++l) {
            int value = word(2 + l);
            for (int i = 0; i < 5; ++i)
                menus::copyRegion(canvas, 260 + 64 * i, kLevelY[l], labels,
                                  sheet::kLevelPip.form(i < value), 0);
        }
        // Ten pips show the unspent points, lit from the left.
        for (int i = 0; i < 10; ++i)
            menus::copyRegion(canvas, 260 + 32 * i, 420, labels,
                              sheet::kPointPip.form(i < game.story.unspentPoints), 0);
    }

    // On row 1, the engine class moves within 0-2, and an out-of-range step plays the refusal
    // sound. On other rows, raising a level costs one point and stops at 5, while lowering it
    // refunds one. For example, power 3 with 2 points goes to power 4 with 1 point on a right
    // press.
    void valueStep(int horizontal) {
        if (row == 1) {
            int& engine = game.story.engineClass;
            int next = engine + horizontal;
            if (next < 0 || next > 2) {
                menus::refusalSound();
                // The engine class is set to the end it ran past: 0 below, 2 above.
                engine = next < 0 ? 0 : 2;
            } else {
                engine = next;
                menus::cursorSound();
            }
            return;
        }
        int& level = word(row);
        int& points = game.story.unspentPoints;
        if (horizontal > 0 && points > 0 && level < 5) {
            ++level;
            --points;
            menus::cursorSound();
        } else if (horizontal < 0 && level > 0) {
            --level;
            ++points;
            menus::cursorSound();
        } else {
            menus::refusalSound();
        }
    }
};

}  // namespace

// Any value outside 0-9 shows course 0.
int storyCourseShown(int storyCourse) {
    return storyCourse >= 0 && storyCourse < 10 ? kStoryCourseShown[storyCourse] : 0;
}

PreRaceChoice preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType) {
    // The story fixes the course id and car before the menu runs. Free play wraps the stored
    // values so the menu opens on valid thumbnails.
    if (!freePlay) {
        g_courseNumber = storyCourseShown(storyCourse);
        courseId = storyCourse;
        carType = 0;
    } else {
        game.freeCourse = wrap(game.freeCourse, 8);
        game.freeCar = wrap(game.freeCar, 8);
        g_courseNumber = game.freeCourse;
    }
    PreRaceMenu menu;
    menu.freePlay = freePlay;
    menu.load();
    menu.draw();
    menus::fadeToScreen(menu.canvas);
    waitAllReleased();
    const PreRaceChoice result = menus::runMenu(menu);
    // Free-play values are read after the menu, because its list pages change them. The course id
    // is 20 + course, which gives 20-27.
    if (freePlay) {
        courseId = 20 + game.freeCourse;
        carType = game.freeCar;
    }
    if (result == PreRaceChoice::Start || result == PreRaceChoice::SoloRun) {
        // The loading picture stays while the race is built.
        if (courseId == 20) courseInfo(0);
        else menus::copyToScreen(menu.loading);
    }
    return result;
}

void courseInfo(int wait) {
    if (wait) waitAllReleased();
    int n = wrap(g_courseNumber, 8);
    char picture[16];
    // Course n loads picture "sys" followed by 20 + n, the same numbering as the car pictures with
    // an offset of 20.
    std::snprintf(picture, sizeof(picture), "sys%d.bmp", 20 + n);
    showInfoPicture(picture, media_texts::kCourseNames[n], media_texts::kCourseDescriptions[n]);
    if (wait) {
        menus::waitButtonHeld();
        menus::cursorSound();
        waitAllReleased();
    }
}

void carInfo(int freePlay) {
    if (!freePlay) {
        tuningScreen();
        return;
    }
    showCarPicture(game.freeCar);
    menus::waitButtonHeld();
    menus::confirmSound();
    waitAllReleased();
}

void tuningScreen() {
    Tuning tuning;
    tuning.canvas = menus::loadSystemPicture("sys01.bmp");
    tuning.labels = menus::loadSystemPicture("sys02.bmp");
    tuning.draw();
    menus::fadeToScreen(tuning.canvas);
    for (;;) {
        InputState in{};
        pollInput(in);
        // Leaving is checked first, so button 1 on row 0 ends the loop before any other handling.
        // On other rows button 1 only moves nothing and waits for release.
        if (in.buttons[0] && tuning.row == 0) break;
        if (in.vertical) {
            tuning.row = wrap(tuning.row + in.vertical, 6);
            menus::cursorSound();
        } else if (in.buttons[1]) {
            tuning.row = 0;
            menus::cursorSound();
        }
        // Waiting for vertical and button 1 to be released makes one press move one row.
        // Horizontal has its own release wait below, so each press changes a value by one step.
        waitReleased([](const InputState& s) { return s.vertical != 0 || s.buttons[0] != 0; });
        if (in.horizontal && tuning.row >= 1) {
            tuning.valueStep(in.horizontal);
            waitReleased([](const InputState& s) { return s.horizontal != 0; });
        }
        tuning.draw();
        menus::copyToScreen(tuning.canvas);
    }
    // The confirm sound plays once, on leaving.
    menus::confirmSound();
}
