// One story chapter from a resume point: 1 a slot was loaded inside the chapter (dispatch
// again on the chapter now in the story state), 0 finished, -1 quit to the title.
#pragma once

#include <cstdint>

int runChapter(int chapter, int resumePoint);

// Everything a chapter does to the screen, the sound and the races, so tests can follow a
// chapter step by step with their own results. The defaults are the game's own operations.
struct ChapterActions {
    int (*runScript)(const char* file, int clearAfter, int nameType);
    int (*chooseOption)(int count);
    void (*showPicture)(const char* name);     // scene picture, cross-faded
    void (*showPictureNow)(const char* name);  // scene picture, at once
    void (*playEffect)(const char* name);
    void (*wait)(uint32_t ms);
    // The lost-race picture's wait: until button 1 or 2, the confirm sound, all released.
    void (*waitForButton)();
    int (*raceSession)(int freePlay, int storyCourse);
    // The driverless drive after the last chapter's ending.
    void (*endingDrive)();
    // Whether the player fired a boost in the race just run.
    int (*boostUsed)();
};

const ChapterActions& gameChapterActions();
// nullptr puts the game's own back.
void setChapterActions(const ChapterActions* actions);
