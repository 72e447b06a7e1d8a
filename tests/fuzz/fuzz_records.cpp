// libFuzzer entry for the save slots and the extras file: a slot (the first 1024 bytes) and
// the extras record (the next 1024) hold any values, and everything the game computes from
// them (the record table, the times and car tags shown, the slot list's captions, the story
// car's tuning) stays defined.
#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "race/race_records.h"
#include "race/race_tables.h"
#include "race/records_screen.h"
#include "race/vehicle.h"
#include "story/save_slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char bytes[2048] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    std::memcpy(&game.story, bytes, sizeof game.story);
    std::memcpy(&game.extras, bytes + 1024, sizeof game.extras);

    setDefaultRecords();
    char text[64];
    for (int entry = 0; entry < 16; ++entry) {
        const int32_t* record = recordEntry(entry);
        formatRecordTime(record, text, sizeof text);
        (void)recordCarTag(record[kRecordCar]);
        (void)recordTenths(record);
    }
    // The last race's time from the slot's first words, a win and a second place on every
    // free course.
    for (int i = 0; i < 4; ++i) raceWide.lastTime[i] = game.story.unused104[i];
    for (int entry = 0; entry < 8; ++entry) {
        checkRecord(entry, game.story.unused4[0], RaceOutcome::First);
        checkRecord(entry, game.story.unused4[1], RaceOutcome::NotFirst);
    }

    const StoryState& s = game.story;
    formatSaveTime(&game.story.saveMonth, text);
    (void)sceneCaption(s.chapter, s.resumePoint);
    (void)chapterLabel(s.chapter);
    static CarRecord car;
    car = CarRecord{};
    applyCarTuning(car, s.engineClass, s.powerLevel, s.steeringLevel, s.brakeLevel, s.bodyLevel, s.unspentPoints);
    (void)curveAt(car, car.maxPowerStep);
    return 0;
}
