// Race services that do nothing: nothing loads (every load answers "nothing loaded"),
// nothing is drawn, played or shown. Test doubles derive from it and override what they
// watch, so whatever a double leaves alone stays quiet instead of running the game's code;
// a double that wants the game's own operation holds the game's service (the fallback) and
// hands the call on. Install one object for the concerns it stands in for:
//
//   QuietRaceServices quiet;
//   platform::Install<RaceAudio> noMusic(quiet);    // one concern
//   InstallRaceServices everything(myDouble);       // all four
#pragma once

#include "platform/service.h"
#include "race/race_services.h"

class QuietRaceServices : public RaceAssets, public RaceDrawing, public RaceAudio, public RaceScreens {
public:
    // Assets.
    bool loadRoadFaces(const CourseRecord&, BuildVertex*, int, int& count) override {
        count = 0;
        return false;
    }
    ModelObject* loadCourseModel(const CourseRecord&, const char*) override { return nullptr; }
    void releaseModel(ModelObject*) override {}
    void loadCarModels(CarRecord&, int) override {}
    void loadCarSounds(CarRecord&, int) override {}
    void releaseCarAssets(CarRecord&) override {}
    void attachCourseEvent(RaceRecord&, CourseEvent) override {}
    void releaseCourseEvent(RaceRecord&) override {}
    void loadHud(RaceRecord&, int) override {}
    void releaseHud(RaceRecord&) override {}
    bool signsAvailable() override { return false; }
    void releaseSigns() override {}

    // Camera and drawing.
    void warmUpOrbit(RaceRecord&) override {}
    void updateCamera(RaceRecord&, CameraPhase, int) override {}
    void updateBackfire(CarRecord&) override {}
    void beginFrame() override {}
    void drawCourseEvent(RaceRecord&) override {}
    void renderSky(ModelObject*, const CarRecord&) override {}
    void renderModel(ModelObject*) override {}
    void renderCar(CarRecord&) override {}
    void drawHud(RaceRecord&) override {}
    void drawEndingSign(RaceRecord&) override {}
    void drawSign(const RaceSign&) override {}
    void endFrame() override {}
    void fillScreenBlack() override {}
    void flip() override {}

    // Sounds and music.
    void updateSounds(RaceRecord&) override {}
    void playMenuSound(MenuSound) override {}
    void playMusic(const char*) override {}
    void startMusicFade() override {}

    // The race's screens.
    bool openPauseMenu() override { return false; }
    void drawPauseMenu(PauseChoice) override {}
    void closePauseMenu() override {}
    void showTimeOverPicture() override {}
    void showRecordsScreen(int, int, RaceOutcome, int) override {}
};

// Installs one object as all four race services for as long as it lives.
class InstallRaceServices {
public:
    explicit InstallRaceServices(QuietRaceServices& services)
        : assets_(services), drawing_(services), audio_(services), screens_(services) {}

private:
    platform::Install<RaceAssets> assets_;
    platform::Install<RaceDrawing> drawing_;
    platform::Install<RaceAudio> audio_;
    platform::Install<RaceScreens> screens_;
};
