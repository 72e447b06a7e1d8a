// The six story chapters and the actions they are made of.
#pragma once

#include <cstdint>

#include "platform/service.h"
#include "race/race_session.h"
#include "story/text_window.h"

// What runChapter returns.
enum class ChapterResult {
    Quit = -1,  // the player quit to the title
    Finished = 0,
    // A slot was loaded inside the chapter: dispatch again on the chapter now in the story
    // state.
    Loaded = 1,
};

// One story chapter from a resume point.
ChapterResult runChapter(int chapter, int resumePoint);

// Everything a chapter does to the screen, the sound and the races, so tests can follow a
// chapter step by step with their own results.
class ChapterActions {
public:
    virtual ~ChapterActions() = default;
    virtual int runScript(const char* file, int clearAfter, int nameType) = 0;
    virtual Choice chooseOption(int count) = 0;
    virtual void showPicture(const char* name) = 0;     // scene picture, cross-faded
    virtual void showPictureNow(const char* name) = 0;  // scene picture, at once
    virtual void playEffect(const char* name) = 0;
    virtual void wait(uint32_t ms) = 0;
    // The lost-race picture's wait: until button 1 or 2, the confirm sound, all released.
    virtual void waitForButton() = 0;
    virtual SessionResult raceSession(int freePlay, int storyCourse) = 0;
    // The driverless drive after the last chapter's ending.
    virtual void endingDrive() = 0;
    // Whether the player fired a boost in the race just run.
    virtual int boostUsed() = 0;
};

// The game's own operations. A test that follows the real chapter derives from it.
class GameChapterActions : public ChapterActions {
public:
    int runScript(const char* file, int clearAfter, int nameType) override;
    Choice chooseOption(int count) override;
    void showPicture(const char* name) override;
    void showPictureNow(const char* name) override;
    void playEffect(const char* name) override;
    void wait(uint32_t ms) override;
    void waitForButton() override;
    SessionResult raceSession(int freePlay, int storyCourse) override;
    void endingDrive() override;
    int boostUsed() override;
};

// The game's own, unless other actions are installed.
template <>
ChapterActions& platform::Service<ChapterActions>::fallback();
