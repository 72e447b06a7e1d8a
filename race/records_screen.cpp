// The records board: best times of the eight free courses, the legend times, this race.
#include "race/records_screen.h"

#include <algorithm>
#include <cstdio>

#include "audio/sound.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/media_paths.h"
#include "platform/screen.h"
#include "race/race_loop.h"
#include "race/race_records.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "texts/story_texts.h"

int32_t* recordEntry(int entryIndex) {
    if (entryIndex < 0 || entryIndex > 15) return nullptr;
    return game.extras.raceRecords + 10 * entryIndex;
}

int recordTenths(const int32_t digits[4]) {
    // The digits come from the extras file as stored; a damaged one must not overflow.
    int64_t tenths = int64_t(digits[0]) * 1000 + int64_t(digits[1]) * 100 + int64_t(digits[2]) * 10 + digits[3];
    return static_cast<int>(std::clamp<int64_t>(tenths, INT32_MIN, INT32_MAX));
}

void formatRecordTime(const int32_t digits[4], char* out, size_t size) {
    std::snprintf(out, size, "%d%d%d.%d", digits[0], digits[1], digits[2], digits[3]);
}

const char* recordCarTag(int carType) {
    static const char* const kTags[8] = {" /GTA", " /R", " /HF", " /NS", " /RSR", " /S13", " /SL", " /WRX"};
    // The extras file is read whole from disk, so its car type is checked before use.
    return carType >= 0 && carType < 8 ? kTags[carType] : "";
}

int checkRecord(int entryIndex, int carType, RaceOutcome outcome) {
    int32_t* entry = recordEntry(entryIndex);
    if (!entry) return 0;
    int improved = 0;
    if (outcome == RaceOutcome::First && recordTenths(raceWide.lastTime) < recordTenths(entry)) {
        for (int i = 0; i < 4; ++i) entry[i] = raceWide.lastTime[i];
        entry[kRecordCar] = carType;
        improved = 1;
    }
    if (entry[kRecordRaces] < INT32_MAX) entry[kRecordRaces] += 1;  // saturates on a damaged count
    return improved;
}

void showRecordsScreen(int courseId, int carType, RaceOutcome outcome, int freePlay) {
    if (!freePlay) return;
    OwnedSurface picture(loadBmpSurface(buildMediaPath(kSystemFolder, "sys38.bmp")));
    // The amber bar marks the current course's row.
    if (picture) copySurfaceRect(picture, 0, 32 * courseId - 514, picture, 0, 480, 640, 24, 0);

    drawText(picture, 16, 368, 100, media_texts::kRecordHeaders[0]);
    drawText(picture, 16, 224, 100, media_texts::kRecordHeaders[1]);
    drawText(picture, 16, 512, 100, media_texts::kRecordHeaders[2]);
    for (int i = 0; i < 4; ++i) drawText(picture, 16, 16, 398 + 20 * i, media_texts::kRecordHints[i]);
    for (int i = 0; i < 8; ++i) drawText(picture, 20, 16, 128 + 32 * i, media_texts::kRecordCourseNames[i]);
    char text[64];
    for (int i = 0; i < 8; ++i) {
        const int32_t* own = recordEntry(i);
        const int32_t* legend = recordEntry(8 + i);
        char time[40];
        formatRecordTime(own, time, sizeof(time));
        std::snprintf(text, sizeof(text), "%s%s", time, recordCarTag(own[kRecordCar]));
        drawText(picture, 20, 368, 128 + 32 * i, text);
        formatRecordTime(legend, time, sizeof(time));
        std::snprintf(text, sizeof(text), "%s%s", time, recordCarTag(legend[kRecordCar]));
        drawText(picture, 20, 224, 128 + 32 * i, text);
    }
    if (outcome != RaceOutcome::Aborted)
        formatRecordTime(raceWide.lastTime, text, sizeof(text));
    else
        std::snprintf(text, sizeof(text), "RaceExit...");
    drawText(picture, 20, 512, 32 * courseId - 512, text);

    if (courseId >= 20 && courseId <= 27 && checkRecord(courseId - 20, carType, outcome))
        drawText(picture, 40, 400, 432, "New Record!!");

    // Without the picture the record is still kept; there is just nothing to look at.
    if (!picture) return;
    if (Surface* screen = primarySurface())
        crossFade(screen, 0, 0, picture, 0, 0, platform::kScreenWidth, platform::kScreenHeight, 10,
                  1);
    picture.reset();
    // Button 2 leaves it too: it is "back" on every screen.
    InputState state{};
    do {
        pollInput(state);
    } while (!state.buttons[0] && !state.buttons[1]);
    restartSound(game.menuSounds[1]);
    waitAllReleased();
}
