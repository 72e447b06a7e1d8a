// What the race needs from the rest of the game, one interface per concern: the models and
// sounds it loads, the camera and the drawing of a race frame, its sounds and music, its own
// screens, and the story's menus around a session. The race reaches each through
// platform::Service (raceAssets() ...); the game's own implementation is the fallback
// (race_services.cpp; the menus' is the story's, installed by the program), and tests and
// tools install theirs with platform::Install for as long as they need them.
#pragma once

#include "core/pacing.h"
#include "platform/service.h"
#include "race/race_records.h"

// A sign shown in front of the camera (countdown digits, the finish sign).
struct RaceSign {
    const char* name;  // "x3.x", "x2.x", "x1.x", "xg.x", "xf.x"
    float scale;
};

// What a race loads and releases.
class RaceAssets {
public:
    virtual ~RaceAssets() = default;
    // The road model of the course, scaled by the course scale: every face's four corners in
    // face order. False when it cannot be loaded or a face is not a quad.
    virtual bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity,
                               int& count) = 0;
    // A scenery piece or the sky from the course folder, at the origin with the course scale.
    virtual ModelObject* loadCourseModel(const CourseRecord& course, const char* name) = 0;
    virtual void releaseModel(ModelObject* model) = 0;
    virtual void loadCarModels(CarRecord& car, int row) = 0;
    virtual void loadCarSounds(CarRecord& car, int row) = 0;
    virtual void releaseCarAssets(CarRecord& car) = 0;
    virtual void attachCourseEvent(RaceRecord& race, CourseEvent event) = 0;
    virtual void releaseCourseEvent(RaceRecord& race) = 0;
    virtual void loadHud(RaceRecord& race, int courseId) = 0;
    virtual void releaseHud(RaceRecord& race) = 0;
    // Whether the HUD folder holds the countdown and finish signs (this loads them), and
    // their release when the countdown or the finish sequence is over.
    virtual bool signsAvailable() = 0;
    virtual void releaseSigns() = 0;
};

// The camera, the effects on the cars and the drawing of a race frame.
class RaceDrawing {
public:
    virtual ~RaceDrawing() = default;
    virtual void warmUpOrbit(RaceRecord& race) = 0;
    // step: the counter of the finish sequence and the countdown.
    virtual void updateCamera(RaceRecord& race, CameraPhase phase, int step) = 0;
    // The backfire flame at the car's exhaust.
    virtual void updateBackfire(CarRecord& car) = 0;

    // One race frame, in this order: beginFrame (clear the view), the course event, the
    // sky and pieces, the cars, the HUD or ending sign, a sign, endFrame (update the
    // device). Every model drawn goes through renderModel.
    virtual void beginFrame() = 0;
    virtual void drawCourseEvent(RaceRecord& race) = 0;
    virtual void renderSky(ModelObject* sky, const CarRecord& player) = 0;
    virtual void renderModel(ModelObject* model) = 0;
    virtual void renderCar(CarRecord& car) = 0;
    virtual void drawHud(RaceRecord& race) = 0;
    virtual void drawEndingSign(RaceRecord& race) = 0;
    virtual void drawSign(const RaceSign& sign) = 0;
    virtual void endFrame() = 0;
    virtual void fillScreenBlack() = 0;
    virtual void flip() = 0;
    // Waits for the frame's deadline (armed with `stepMs`) before its flip. The game's shows
    // pictures between the last two frames meanwhile when in-between pictures are on.
    virtual void waitForFlip(uint32_t stepMs) {
        (void)stepMs;
        waitDeadline();
    }
};

// The three menu sounds, in the order of game.menuSounds.
enum class MenuSound { Cursor = 0, Confirm = 1, Refusal = 2 };

// What a race sounds like: the cars and the course event, the menu sounds and the music.
class RaceAudio {
public:
    virtual ~RaceAudio() = default;
    virtual void updateSounds(RaceRecord& race) = 0;
    virtual void playMenuSound(MenuSound which) = 0;
    virtual void playMusic(const char* name) = 0;
    virtual void startMusicFade() = 0;
};

// What a race came to (runRace), which the records board shows.
enum class RaceOutcome {
    Aborted = 0,  // quit from the pause menu, or the time ran out
    First = 1,
    NotFirst = 2,  // finished, but not first
};

// The pause menu's rows, and what the pause menu returns.
enum class PauseChoice { GoOn = 0, Quit = 1 };

// The race's own screens: the pause menu over the race picture, the time-over picture and
// the records board after a race.
class RaceScreens {
public:
    virtual ~RaceScreens() = default;
    virtual bool openPauseMenu() = 0;
    virtual void drawPauseMenu(PauseChoice selection) = 0;
    virtual void closePauseMenu() = 0;
    // The time-over picture, a scene picture of the story's (RaceMenus::showPicture).
    virtual void showTimeOverPicture() = 0;
    virtual void showRecordsScreen(int courseId, int carType, RaceOutcome outcome,
                                   int freePlay) = 0;
};

// What the pre-race menu returns.
enum class PreRaceChoice {
    Start = 0,
    Back = 1,
    SoloRun = 2,
    CarSettings = 3,
};

// What the system menu returns.
enum class SystemMenuResult {
    Back = 0,    // back to the story (or the pre-race menu)
    Quit = 1,    // quit to the title
    Loaded = 2,  // a saved game was loaded into game.story
};

// The menus around a race session and the story's pictures, which the story owns; the
// program installs them (platform::Install<RaceMenus>). Without them a session has no menus:
// every menu answers "back", and no picture is shown.
class RaceMenus {
public:
    virtual ~RaceMenus() = default;
    // A scene picture, cross-faded in (the time-over picture).
    virtual void showPicture(const char* name) = 0;
    // Sets the course and car chosen.
    virtual PreRaceChoice preRaceMenu(int freePlay, int storyCourse, int& courseId,
                                      int& carType) = 0;
    virtual void tuningScreen() = 0;
    virtual SystemMenuResult systemMenu() = 0;
};

template <>
RaceAssets& platform::Service<RaceAssets>::fallback();
template <>
RaceDrawing& platform::Service<RaceDrawing>::fallback();
template <>
RaceAudio& platform::Service<RaceAudio>::fallback();
template <>
RaceScreens& platform::Service<RaceScreens>::fallback();
template <>
RaceMenus& platform::Service<RaceMenus>::fallback();

inline RaceAssets& raceAssets() { return platform::Service<RaceAssets>::get(); }
inline RaceDrawing& raceDrawing() { return platform::Service<RaceDrawing>::get(); }
inline RaceAudio& raceAudio() { return platform::Service<RaceAudio>::get(); }
inline RaceScreens& raceScreens() { return platform::Service<RaceScreens>::get(); }
inline RaceMenus& raceMenus() { return platform::Service<RaceMenus>::get(); }
