// The game's own race services: the fallbacks of race_services.h, each operation handed to
// the part of the race (or of the game below it) that does it.
#include "race/race_services.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "core/game_state.h"
#include "race/car_assets.h"
#include "race/course_assets.h"
#include "race/race_camera.h"
#include "race/race_hud.h"
#include "race/race_screens.h"
#include "race/race_sounds.h"
#include "race/records_screen.h"
#include "render/display2d.h"
#include "render/display_options.h"
#include "render/scene.h"

namespace {

// Each override hands the call to the global function of the same name; the `::` prefix reaches
// that free function instead of the member itself. releaseModel goes to destroyModel, and
// signsAvailable goes to loadSigns, so asking whether the signs exist is also what loads them.
class GameRaceAssets final : public RaceAssets {
public:
    bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity, int& count) override {
        return ::loadRoadFaces(course, out, capacity, count);
    }
    ModelObject* loadCourseModel(const CourseRecord& course, const char* name) override {
        return ::loadCourseModel(course, name);
    }
    void releaseModel(ModelObject* model) override { destroyModel(model); }
    void loadCarModels(CarRecord& car, int row) override { ::loadCarModels(car, row); }
    void loadCarSounds(CarRecord& car, int row) override { ::loadCarSounds(car, row); }
    void releaseCarAssets(CarRecord& car) override { ::releaseCarAssets(car); }
    void attachCourseEvent(RaceRecord& race, CourseEvent event) override {
        ::attachCourseEvent(race, event);
    }
    void releaseCourseEvent(RaceRecord& race) override { ::releaseCourseEvent(race); }
    void loadHud(RaceRecord& race, int courseId) override { ::loadHud(race, courseId); }
    void releaseHud(RaceRecord& race) override { ::releaseHud(race); }
    bool signsAvailable() override { return loadSigns(); }
    void releaseSigns() override { ::releaseSigns(); }
};

// Draws without the wide view while it lives.
class NarrowView {
public:
    // Both the constructor and the destructor act only when scene3d() has a device, so with no
    // device a NarrowView does nothing.
    NarrowView() {
        if (scene3d().device) scene3d().device->SetWideView(false);
    }
    // Turns the wide view on when the scope ends; it does not bring back whatever setting was in
    // force before the constructor ran.
    ~NarrowView() {
        if (scene3d().device) scene3d().device->SetWideView(true);
    }
    // Copying is deleted so that one scope produces exactly one switch back to the wide view.
    NarrowView(const NarrowView&) = delete;
    NarrowView& operator=(const NarrowView&) = delete;
};

class GameRaceDrawing final : public RaceDrawing {
public:
    void warmUpOrbit(RaceRecord& race) override { ::warmUpOrbit(race); }
    void updateCamera(RaceRecord& race, CameraPhase phase, int step) override {
        updateRaceCamera(race, phase, step);
    }
    void updateBackfire(CarRecord& car) override { ::updateBackfire(car); }
    void beginFrame() override { clearView(); }
    void drawCourseEvent(RaceRecord& race) override { ::drawCourseEvent(race); }
    void renderSky(ModelObject* sky, const CarRecord& player) override { ::renderSky(sky, player); }
    // A null model is skipped; otherwise only its root frame is handed to the renderer.
    void renderModel(ModelObject* model) override {
        if (model) ::renderModel(model->rootFrame.get());
    }
    void renderCar(CarRecord& car) override { ::renderCar(car); }
    // The NarrowView lives until ::drawHud returns, so only the HUD is drawn narrow; the ending
    // sign and the other signs drawn after it get the wide view again.
    void drawHud(RaceRecord& race) override {
        // In a wide view the HUD keeps to the 4:3 middle, where the game puts it: its
        // gauges wait just outside that view.
        NarrowView narrow;
        ::drawHud(race);
    }
    void drawEndingSign(RaceRecord& race) override { ::drawEndingSign(race); }
    void drawSign(const RaceSign& sign) override { ::drawSign(sign); }
    void endFrame() override { updateDevice(); }
    void fillScreenBlack() override { ::fillScreenBlack(); }
    void flip() override { presentFrame(); }
    // Replaces the interface's default plain waitDeadline with the variant that can show pictures
    // between frames.
    void waitForFlip(uint32_t stepMs) override { waitDeadlineShowingSteps(stepMs); }
};

class GameRaceAudio final : public RaceAudio {
public:
    void updateSounds(RaceRecord& race) override { updateRaceSounds(race); }
    // The enum value is used directly as an index into game.menuSounds; any value outside 0..2
    // (for example a value cast into the enum) plays nothing.
    void playMenuSound(MenuSound which) override {
        const int index = static_cast<int>(which);
        if (index >= 0 && index < 3) restartSound(game.menuSounds[index]);
    }
    // A null name plays nothing, so a caller may pass a music name it never set.
    void playMusic(const char* name) override {
        if (name) ::playMusic(name);
    }
    void startMusicFade() override { ::startMusicFade(); }
};

class GameRaceScreens final : public RaceScreens {
public:
    bool openPauseMenu() override { return ::openPauseMenu(); }
    void drawPauseMenu(PauseChoice selection) override { ::drawPauseMenu(selection); }
    void closePauseMenu() override { ::closePauseMenu(); }
    void showTimeOverPicture() override { ::showTimeOverPicture(); }
    void showRecordsScreen(int courseId, int carType, RaceOutcome outcome, int freePlay) override {
        ::showRecordsScreen(courseId, carType, outcome, freePlay);
    }
};

// No menus: a session without the story's menus leaves at once.
class NoRaceMenus final : public RaceMenus {
public:
    // Answers Back and leaves courseId and carType untouched; in free play raceSession then
    // returns Left at once.
    PreRaceChoice preRaceMenu(int, int, int&, int&) override { return PreRaceChoice::Back; }
    void tuningScreen() override {}
    SystemMenuResult systemMenu() override { return SystemMenuResult::Back; }
    void showPicture(const char*) override {}
};

}  // namespace

// Each fallback is a function-local static built on first use and kept for the program's life;
// platform::Service hands it out when no other implementation has been installed.
template <>
RaceAssets& platform::Service<RaceAssets>::fallback() {
    static GameRaceAssets assets;
    return assets;
}

template <>
RaceDrawing& platform::Service<RaceDrawing>::fallback() {
    static GameRaceDrawing drawing;
    return drawing;
}

template <>
RaceAudio& platform::Service<RaceAudio>::fallback() {
    static GameRaceAudio audio;
    return audio;
}

template <>
RaceScreens& platform::Service<RaceScreens>::fallback() {
    static GameRaceScreens screens;
    return screens;
}

template <>
RaceMenus& platform::Service<RaceMenus>::fallback() {
    // The menus' fallback is the do-nothing NoRaceMenus, because the real menus belong to the
    // story, which the program installs.
    static NoRaceMenus none;
    return none;
}
