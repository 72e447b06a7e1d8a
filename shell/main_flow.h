// The top-level flow of the game: settings, opening, start-up, then the title loop over
// chapters and free play, down to the ordered teardown.
#pragma once

// The screens and steps the flow calls, one entry each, so that a test can stand in for any
// of them. realFlowScreens() holds the game's own.
struct FlowScreens {
    int (*initJoystick)();
    void (*disableInputMethod)();
    void (*locateMediaAndSaveFolder)();
    int (*enumerateDisplayDrivers)();
    int (*runOptionsDialog)();
    void (*placeMainWindow)(int x, int y, int width, int height);
    void (*playOpening)();
    int (*startDisplay3D)();
    void (*prepareBlends)(int allowMmx);
    bool (*initSoundDevice)();
    int (*startUpInitialise)();
    void (*teardown)();
    int (*readExtrasFile)();
    void (*writeExtrasFile)();
    void (*setDefaultRecords)();
    int (*titleMenu)();
    int (*runChapter)(int chapter, int resumePoint);
    int (*raceSession)(int freePlay, int storyCourse);
};

const FlowScreens& realFlowScreens();

// Runs the whole game; returns with the main window destroyed.
void mainFlow();
void mainFlow(const FlowScreens& screens);

// Start-up after the display and the sound device: tables, work surfaces, music timer,
// menu sounds, a black screen, a fresh story state. 1 on success.
int startUpInitialise();
void teardown();

// The opening: background picture, the movie, fade to black.
void playOpening();

// The 3D view inside the 640 x 480 screen for a view-size option.
void setViewRect(int viewSizeOption);
