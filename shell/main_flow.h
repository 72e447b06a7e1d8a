// The top-level flow of the game: settings, opening, start-up, then the title loop over
// chapters and free play, down to the ordered teardown.
#pragma once

#include "platform/service.h"
#include "race/race_session.h"
#include "story/chapter_flow.h"
#include "story/title_menu.h"

// The screens and steps the flow calls, so that a test can stand in for any of them. The
// settings dialog says whether the game starts (false: the player left), the start-up
// whether the game can run; every other step says what went wrong itself.
class FlowScreens {
public:
    virtual ~FlowScreens() = default;
    virtual void initJoystick() = 0;
    virtual void disableInputMethod() = 0;
    virtual void locateMediaAndSaveFolder() = 0;
    virtual void enumerateDisplayDrivers() = 0;
    virtual bool runOptionsDialog() = 0;
    virtual void placeMainWindow(int x, int y, int width, int height) = 0;
    virtual void playOpening() = 0;
    virtual void startDisplay3D() = 0;
    virtual void prepareBlends(int allowMmx) = 0;
    virtual void initSoundDevice() = 0;
    virtual bool startUpInitialise() = 0;
    virtual void teardown() = 0;
    virtual void readExtrasFile() = 0;
    virtual void writeExtrasFile() = 0;
    virtual void setDefaultRecords() = 0;
    virtual TitleCode titleMenu() = 0;
    virtual ChapterResult runChapter(int chapter, int resumePoint) = 0;
    virtual SessionResult raceSession(int freePlay, int storyCourse) = 0;
};

// The game's own screens. A test that wraps some of them derives from it.
class GameFlowScreens : public FlowScreens {
public:
    void initJoystick() override;
    void disableInputMethod() override;
    void locateMediaAndSaveFolder() override;
    void enumerateDisplayDrivers() override;
    bool runOptionsDialog() override;
    void placeMainWindow(int x, int y, int width, int height) override;
    void playOpening() override;
    void startDisplay3D() override;
    void prepareBlends(int allowMmx) override;
    void initSoundDevice() override;
    bool startUpInitialise() override;
    void teardown() override;
    void readExtrasFile() override;
    void writeExtrasFile() override;
    void setDefaultRecords() override;
    TitleCode titleMenu() override;
    ChapterResult runChapter(int chapter, int resumePoint) override;
    SessionResult raceSession(int freePlay, int storyCourse) override;
};

// The game's own, unless other screens are installed.
template <>
FlowScreens& platform::Service<FlowScreens>::fallback();

// Runs the whole game on the installed screens; returns with the main window destroyed.
void mainFlow();

// Start-up after the display and the sound device: tables, work surfaces, music timer,
// menu sounds, a black screen, a fresh story state. False when the game cannot run.
bool startUpInitialise();
void teardown();

// The opening: background picture, the movie, fade to black.
void playOpening();

// The 3D view inside the 640 x 480 screen for a view-size option.
void setViewRect(int viewSizeOption);
