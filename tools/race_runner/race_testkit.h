// Race fixtures made in code: a generated road of quads with the sections it was meant
// to have, driving lines recorded on it with the game's own car physics, a driver that
// steers the player's car, and race services that load those instead of model files.
// Used by the race tests, the race runner and the race benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/testhost/test_host.h"
#include "race/race_records.h"
#include "race/race_services.h"
#include "race/race_session.h"
#include "render/display_options.h"
#include "support/quiet_race_services.h"

namespace racekit {

// A stretch of road: `sections` quads, each turning by `turn` degrees (positive turns
// right) and rising by `climb` units.
struct RoadPiece {
    int sections;
    float turn;
    float climb;
};

struct GeneratedRoad {
    std::vector<BuildVertex> vertices;  // four per face, face after face
    // The edges the generator meant: left (A) and right (B) points of edge k.
    std::vector<float> ax, ay, az, bx, by, bz;
    std::vector<float> headings;  // centre-line heading of section k, degrees
    int sectionCount() const { return static_cast<int>(ax.size()); }
};

constexpr float kSectionLength = 10.0f;
constexpr float kRoadWidth = 12.0f;

GeneratedRoad generateRoad(const std::vector<RoadPiece>& pieces, float sectionLength = kSectionLength,
                           float width = kRoadWidth);
// The road used for every course: straights, curves both ways, a dip and a climb, in all
// `sections` quads long.
std::vector<RoadPiece> courseRoad(int sections);
// The same faces in another order (the section table must not depend on it).
void shuffleFaces(GeneratedRoad& road, unsigned seed);

// Drives a car of `row` with `tuning` (engine, power, steering, brake, body, boosts) along
// the current section table from section 0, keeping `lane` units right of the centre,
// and records one point a frame until `lastSection` or `maxPoints`. Returns the count.
// With `powerCap` > 0 the driver lifts off the accelerator at that power step, so the
// line asks less of whoever follows it.
int recordLine(int row, const int tuning[6], float lane, int lastSection, LinePoint* out,
               int maxPoints, int powerCap = 0);

// Builds the section table of a course's generated road and writes every line file the
// race tables name into `folder` + "SYS/". Returns false when a file cannot be written.
bool writeCourseLines(const std::string& folder, int courseId);

// The number of sections of the generated road of a course.
int roadSectionsFor(const CourseRecord& course);

// A hash of the state of a car that the race simulates (not its drawing jitter).
uint64_t carChecksum(const CarRecord& car);
uint64_t raceChecksum(const RaceRecord& race);

// Race services over the generated road; records a checksum of all cars every frame (and
// prints every car's state each frame when RACE_DEBUG is set in the environment). The cars,
// the course event, the HUD, the signs and the camera are the game's own; the course's
// pieces are counted instead of drawn, nothing is presented, played or shown. Its menus
// answer from `menuChoices` and `systemChoice` when installed as the race's menus.
class FixtureServices : public QuietRaceServices, public RaceMenus {
public:
    // Assets: the generated road (or the course's model files with `realCourse`).
    bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity,
                       int& count) override;
    ModelObject* loadCourseModel(const CourseRecord& course, const char* name) override;
    void releaseModel(ModelObject* model) override;
    void loadCarModels(CarRecord& car, int row) override { gameAssets_.loadCarModels(car, row); }
    void loadCarSounds(CarRecord& car, int row) override { gameAssets_.loadCarSounds(car, row); }
    void releaseCarAssets(CarRecord& car) override { gameAssets_.releaseCarAssets(car); }
    void attachCourseEvent(RaceRecord& race, CourseEvent event) override {
        gameAssets_.attachCourseEvent(race, event);
    }
    void releaseCourseEvent(RaceRecord& race) override { gameAssets_.releaseCourseEvent(race); }
    void loadHud(RaceRecord& race, int courseId) override { gameAssets_.loadHud(race, courseId); }
    void releaseHud(RaceRecord& race) override { gameAssets_.releaseHud(race); }
    // The generated fixtures have no HUD folder; their races still count down (a rolling
    // start), with the signs of a media tree when there is one.
    bool signsAvailable() override {
        gameAssets_.signsAvailable();
        return true;
    }
    void releaseSigns() override { gameAssets_.releaseSigns(); }

    // The real camera, on a frame of its own when there is no 3D scene, and the game's
    // drawing, with every model counted instead of drawn.
    void warmUpOrbit(RaceRecord& race) override { gameDrawing_.warmUpOrbit(race); }
    void updateCamera(RaceRecord& race, CameraPhase phase, int step) override {
        cameraPhase = static_cast<int>(phase);
        gameDrawing_.updateCamera(race, phase, step);
    }
    void updateBackfire(CarRecord& car) override { gameDrawing_.updateBackfire(car); }
    void beginFrame() override { gameDrawing_.beginFrame(); }
    void drawCourseEvent(RaceRecord& race) override { gameDrawing_.drawCourseEvent(race); }
    void renderSky(ModelObject* sky, const CarRecord& player) override { gameDrawing_.renderSky(sky, player); }
    void renderModel(ModelObject*) override { ++renderedPieces; }
    void renderCar(CarRecord& car) override { gameDrawing_.renderCar(car); }
    void drawHud(RaceRecord& race) override { gameDrawing_.drawHud(race); }
    void drawEndingSign(RaceRecord& race) override { gameDrawing_.drawEndingSign(race); }
    void drawSign(const RaceSign& sign) override { gameDrawing_.drawSign(sign); }
    void endFrame() override { gameDrawing_.endFrame(); }
    void waitForFlip(uint32_t stepMs) override { gameDrawing_.waitForFlip(stepMs); }
    void flip() override { ++flips; }

    // Sounds and music: the checksums are taken where the sounds would be updated.
    void updateSounds(RaceRecord& race) override;
    void playMusic(const char* name) override { lastMusic = name ? name : ""; }
    void startMusicFade() override { ++musicFades; }

    // The race's screens: only the records board's outcome is noted.
    void showRecordsScreen(int, int, RaceOutcome outcome, int) override {
        recordsOutcome = outcome;
    }

    PreRaceChoice preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType) override;
    void tuningScreen() override {}
    SystemMenuResult systemMenu() override { return systemChoice; }
    void showPicture(const char*) override {}
    SystemMenuResult systemChoice = SystemMenuResult::Quit;

    std::vector<uint64_t> firstPass;   // checksum per frame of the race pass
    std::vector<uint64_t> replayPass;  // and of the replay pass
    std::vector<PreRaceChoice> menuChoices;  // pre-race menu answers, in order (then Back)
    // One entry per frame of either pass: what the player's car and the clock did.
    struct Frame {
        int replay, phase, raceClock, section, wallHit, rank;
        int rivalSection;  // the section of the rival furthest ahead, -1 without rivals
    };
    std::vector<Frame> frames;
    int cameraPhase = 0;
    int freeCourse = 20, freeCar = 0;
    int loadedModels = 0, releasedModels = 0;
    long flips = 0;
    long renderedPieces = 0;
    std::optional<RaceOutcome> recordsOutcome;  // none: no records screen
    std::string lastMusic;
    int musicFades = 0;
    bool failRoad = false;
    bool realCourse = false;  // load the course's model files instead of the generated road

private:
    RaceAssets& gameAssets_ = platform::Service<RaceAssets>::fallback();
    RaceDrawing& gameDrawing_ = platform::Service<RaceDrawing>::fallback();
};

// Steers the player's car of the race in progress toward the road's centre, holding the
// accelerator, and presses Escape (then Enter) on a chosen frame of a chosen pass.
class DriverBot : public platform::InputDevice {
public:
    bool keyHeld(platform::Key key) override;
    int joystickCount() override { return 0; }
    bool joystickCaps(platform::JoystickCaps&) override { return false; }
    bool readJoystick(platform::JoystickPosition&) override { return false; }

    bool accelerate = true;
    bool steer = true;
    int quitOnReplayFrame = -1;  // raceClock of the replay at which to quit, -1 never
    int quitAtSection = -1;      // quit the race pass once the player reaches it, -1 never
    bool pushIntoWall = false;   // steer hard left instead of following the road
    bool useBoosts = true;

private:
    int quitStage_ = 0;
};

struct RunOptions {
    int courseId = 8;
    int fieldKind = 2;
    int carType = 0;
    bool useBot = true;        // false: a fixed script that holds the accelerator
    int quitOnReplayFrame = -1;
    int quitAfterSections = 0;  // > 0: quit once the player is this many sections past its start
    bool pushIntoWall = false;
    bool accelerate = true;
    bool useBoosts = true;
    bool endingDemo = false;
    bool realCourse = false;  // the course models and lines of a media folder
    // How the real course's scene is drawn (a sharper or wider picture); never changes the race.
    DisplayOptions display;
    int story[6] = {2, 5, 3, 2, 2, 0};  // the story car set-up (engine .. boosts)
    // The game's own race screens (pause menu, time-over picture) instead of quiet ones; the
    // caller has the screen and the race's menus up.
    bool gameScreens = false;
    // Called with the run's test host before the race: events for the window, frames to watch.
    std::function<void(platform::TestHost&)> prepare;
};

struct RunResult {
    bool setUp = false;
    std::optional<RaceOutcome> outcome;  // none: the race never returned
    int carCount = 0;
    int lastTime[4] = {};
    std::vector<uint64_t> firstPass, replayPass;
    std::vector<FixtureServices::Frame> frames;
    int raceAborted = 0;
    int startSection = -1;  // the player's section after set-up
    std::optional<int> ended;  // the exit code when the race ended the program
};

// Sets up and runs one race headless through the test host on the lines in `folder`
// (written by writeCourseLines, or a whole media tree with `realCourse`, whose course
// models are then drawn by the software rasterizer) and returns what happened.
RunResult runFixtureRace(const RunOptions& options, const std::string& folder);

// How the player and the leading rival reached the finish in the race pass of a run: the
// race frame each first reached `finishSection` (-1 never), and how many sections short of
// it the rival still was when the run ended.
struct FinishMargin {
    int playerFrame = -1;
    int rivalFrame = -1;
    int rivalShort = 0;
    int playerWallFrames = 0;
};
FinishMargin finishMargin(const RunResult& result, int finishSection);

// Runs raceSession with the pre-race menu answering `choices` in turn (then "back") and
// the system menu answering `systemChoice`. Returns its result; `records` gets the outcome
// the records screen was shown, none when it was not.
SessionResult runFixtureSession(int freePlay, int storyCourse,
                                const std::vector<PreRaceChoice>& choices,
                                SystemMenuResult systemChoice, const std::string& folder,
                                std::optional<RaceOutcome>* records = nullptr);

// A fresh temporary folder (ending with '/'), and its removal.
std::string makeTempFolder();
void removeFolder(const std::string& folder);

}  // namespace racekit
