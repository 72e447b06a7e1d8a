// The twelve save slots, the slot list the system menu and the title menu draw, and the
// in-story system menu (return, save, load, quit to the title), opened from a choice and
// from the pre-race menu.
#pragma once

#include "platform/service.h"
#include "race/race_services.h"

struct Surface;

// Writes game.story to "SaveNN.dat" of slot 0-11; with `withTime` 1 the current local
// month, day, hour and minute go into the record first. Other slots are ignored.
void saveSlot(int slot, int withTime);
// Reads the slot's file into game.story; the result of readSaveFile (0 for a bad slot).
int loadSlot(int slot);

// "MM/DD hh:mm" from words 100-103 of a story record into `out` (at least 12 bytes).
// A number outside 0-99 is written as "--" so the text keeps its width.
void formatSaveTime(const int* words, char* out);

// "Save01.dat".."Save12.dat" for slots 0-11 into `out` (at least 11 bytes).
void slotFileName(int slot, char* out);

// Draws the twelve slots: restores the list sheet's texts column from its clean copy,
// writes each slot's chapter label and time twice on the label sheet (normal and
// highlighted rows) and its place and situation on the list sheet; refreshes
// game.slotUsed.
void drawSlotList(Surface* labelSheet, Surface* listSheet, Surface* cleanList);

// The place and situation of a save; empty texts for keys that have none.
struct SceneCaption {
    const char* place;
    const char* situation;
};
SceneCaption sceneCaption(int chapter, int resumePoint);
// The chapter's label of the slot list; empty for a chapter outside 1-6.
const char* chapterLabel(int chapter);

// Where saves take the local time from.
class LocalTimeSource {
public:
    virtual ~LocalTimeSource() = default;
    virtual void now(int& month, int& day, int& hour, int& minute) = 0;
};
// The system's local time, unless another source is installed (tests: a fixed time).
template <>
LocalTimeSource& platform::Service<LocalTimeSource>::fallback();

// The system menu.
SystemMenuResult systemMenu();
