// What the race needs from the rest of the game (models, sounds, music, camera, HUD,
// drawing, menus). The race logic calls only these; the program installs the real ones
// and tests install their own. The defaults are stand-ins: they load nothing, draw
// nothing and play nothing (see race_standins.cpp), until the parts behind them land.
#pragma once

#include "platform/service.h"
#include "race/race_records.h"

// A sign shown in front of the camera (countdown digits, the finish sign).
struct RaceSign {
    const char* name;  // "x3.x", "x2.x", "x1.x", "xg.x", "xf.x"
    float scale;
};

class RaceServices {
public:
    virtual ~RaceServices() = default;

    // Assets. The road model of the course, scaled by the course scale: every face's four
    // corners in face order. False when it cannot be loaded or a face is not a quad.
    virtual bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity,
                               int& count);
    // A scenery piece or the sky from the course folder, at the origin with the course scale.
    virtual ModelObject* loadCourseModel(const CourseRecord& course, const char* name);
    virtual void releaseModel(ModelObject* model);
    virtual void loadCarModels(CarRecord& car, int row);
    virtual void loadCarSounds(CarRecord& car, int row);
    virtual void releaseCarAssets(CarRecord& car);
    // event: 0 train, 1 helicopter, 2 plane B03, 3 plane A04.
    virtual void attachCourseEvent(RaceRecord& race, int event);
    virtual void releaseCourseEvent(RaceRecord& race);
    virtual void loadHud(RaceRecord& race, int courseId);
    virtual void releaseHud(RaceRecord& race);

    // Music.
    virtual void playMusic(const char* name);
    virtual void startMusicFade();

    // Camera, sounds, effects. phase 0 racing, 1 finish sequence, 2 countdown.
    virtual void warmUpOrbit(RaceRecord& race);
    virtual void updateCamera(RaceRecord& race, int phase, int step);
    virtual void updateSounds(RaceRecord& race);
    virtual void updateBackfire(CarRecord& car);

    // Drawing one race frame, in this order: beginFrame (clear the view), the course
    // event, the sky and pieces, the cars, the HUD or ending sign, a sign, endFrame
    // (update the device).
    virtual void beginFrame();
    virtual void drawCourseEvent(RaceRecord& race);
    virtual void renderSky(ModelObject* sky, const CarRecord& player);
    virtual void renderModel(ModelObject* model);
    virtual void renderCar(CarRecord& car);
    virtual void drawHud(RaceRecord& race);
    virtual void drawEndingSign(RaceRecord& race);
    virtual void drawSign(const RaceSign& sign);
    virtual void endFrame();
    // Whether the HUD folder holds the countdown and finish signs (it loads them), and their
    // release when the countdown or the finish sequence is over.
    virtual bool signsAvailable();
    virtual void releaseSigns();
    virtual void fillScreenBlack();
    virtual void flip();

    // The pause menu over the race picture and the time-over picture.
    virtual bool openPauseMenu();
    virtual void drawPauseMenu(int selection);
    virtual void closePauseMenu();
    virtual void playMenuSound(int which);  // 0 cursor, 1 confirm, 2 refusal
    virtual void showTimeOverPicture();

    // The records board after a race.
    virtual void showRecordsScreen(int courseId, int carType, int outcome, int freePlay);
};

// The menus around a race session, which the story owns; the program installs them
// (platform::Install<RaceMenus>). Without them a session has no menus: every menu answers
// "back".
class RaceMenus {
public:
    virtual ~RaceMenus() = default;
    // Returns 0 race, 1 back, 2 solo run, 3 car settings, and sets the course and car chosen.
    virtual int preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType) = 0;
    virtual void tuningScreen() = 0;
    // 0 back to the menu, 1 quit to the title, 2 a game was loaded.
    virtual int systemMenu() = 0;
};
template <>
RaceMenus& platform::Service<RaceMenus>::fallback();
inline RaceMenus& raceMenus() { return platform::Service<RaceMenus>::get(); }

RaceServices& raceServices();
// nullptr restores the stand-ins.
void setRaceServices(RaceServices* services);
