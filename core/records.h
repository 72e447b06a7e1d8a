// Records that are stored in files whole: a save slot is a raw StoryState, the extras file
// a raw ExtrasRecord. Their layout is the file format, so every offset is pinned here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "records are written to disk as they lie in memory (little-endian)");

// The story position; a save slot is its raw copy (1024 bytes).
struct StoryState {
    int32_t chapter;        // 1-6, 0 in a slot never used
    int32_t resumePoint;
    int32_t partner;        // 0-5
    int32_t bond;           // 0-3
    int32_t unused4[4];
    int32_t engineClass;    // 0-2, the story car's set-up from here on
    int32_t powerLevel;     // 0-5
    int32_t steeringLevel;  // 0-5
    int32_t brakeLevel;     // 0-5
    int32_t bodyLevel;      // 0-5
    int32_t unspentPoints;  // 0-10, become boosts in a race
    int32_t unused14[86];
    int32_t saveMonth;      // 1-12, 0 for an empty slot
    int32_t saveDay;
    int32_t saveHour;
    int32_t saveMinute;
    int32_t unused104[152];
};
static_assert(sizeof(StoryState) == 1024);
static_assert(offsetof(StoryState, engineClass) == 32);
static_assert(offsetof(StoryState, unspentPoints) == 52);
static_assert(offsetof(StoryState, saveMonth) == 400);
static_assert(offsetof(StoryState, saveMinute) == 412);

// Progress, unlocks and race records kept across stories; "OMAKE.DAT" is its raw copy.
struct ExtrasRecord {
    int32_t chapterProgress[6];  // 0 never entered, 1 entered, 2 finished
    int32_t unused6[4];
    int32_t replayUnlock[9];  // scene replays 0-8, 1 unlocked
    int32_t unused19[21];
    int32_t raceRecords[160];  // 16 entries of 10 words
    int32_t unused200[56];
};
static_assert(sizeof(ExtrasRecord) == 1024);
static_assert(offsetof(ExtrasRecord, replayUnlock) == 40);
static_assert(offsetof(ExtrasRecord, raceRecords) == 160);

// One input poll: the level of every control at that moment.
struct InputState {
    int32_t pollMarker;  // 1 from the start of a poll; 0 when the joystick could not be read
    int32_t unused1;
    int32_t horizontal;  // -1 left, 0, +1 right
    int32_t vertical;    // -1 up, 0, +1 down
    int32_t escape;      // 1 while Escape is held
    int32_t buttons[32];  // buttons[0] is button 1
};
static_assert(sizeof(InputState) == 37 * 4);
