// Building a race from a course id: the course, the cars with their lines, the event, the
// HUD and the music; placing and resetting cars; releasing everything at the end.
#include "race/race_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "platform/process_state.h"
#include "race/car_assets.h"
#include "race/course_data.h"
#include "race/course_models.h"
#include "race/race_services.h"
#include "race/sections.h"
#include "race/vehicle.h"

namespace {
// The starting state of a race: every counter and flag is zero except inputEnabled, which is 1 so
// race input is read.
constexpr RaceWide kRaceWideAtStart = {0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 1};
}  // namespace

RaceWide raceWide = kRaceWideAtStart;

namespace {
// Hands platform::ProcessRecord a callback that puts raceWide back to kRaceWideAtStart; when that
// callback runs is decided by ProcessRecord.
const platform::ProcessRecord raceWideRecord([] { raceWide = kRaceWideAtStart; });
}  // namespace

// Heap storage holds several megabytes: each of the 20 car records carries a line of 10240 points
// of 24 bytes (245,760 bytes each).
RaceStorage& raceStorage() {
    // Allocated once for the program's life and never freed.
    static RaceStorage* storage = new RaceStorage();
    return *storage;
}

namespace {

// One car of a story course: its car-table row, its line file, its start section, and the six
// tuning values that apply only when tuned is set.
struct CarSpec {
    int row;
    const char* line;
    int start;
    int tuning[6];
    int tuned;  // rivals get applyCarTuning with `tuning`
};

// Only the first `cars` entries of spec are used; entry i sets up storage.cars[i], and entry 0 is
// the player.
struct StoryCourse {
    int courseId;
    int course;
    int cars;
    CarSpec spec[5];
    CourseEvent event;
    const char* music;
};

// Course ids 0-9 plus 255. The first entry of every row is kRowGta, followed by one tuned rival
// and, on five-car courses, untuned trucks and a van. Ids 3 and 7 share the r03 lines, and ids 4
// and 9 share the r04_01/r04_02 lines.
const StoryCourse kStoryCourses[] = {
    {0, kCourseA02, 5,
     {{kRowGta, "r00_00.dat", 10, {}, 0}, {kRowGtr, "r00_00.dat", 18, {1, 3, 4, 2, 0, 0}, 1},
      {kRowTruck, "r00_01.dat", 30, {}, 0}, {kRowTruck, "r00_02.dat", 17, {}, 0},
      {kRowVan, "r00_01.dat", 11, {}, 0}},
     CourseEvent::Helicopter, "BGM008.wav"},
    {1, kCourseA02, 3,
     {{kRowGta, "r01_00.dat", 10, {}, 0}, {kRowWrx, "r01_00.dat", 14, {1, 3, 4, 2, 0, 0}, 1},
      {kRowS13, "r01_01.dat", 20, {1, 5, 3, 2, 0, 0}, 1}},
     CourseEvent::Helicopter, "BGM009.wav"},
    {2, kCourseA03, 2,
     {{kRowGta, "r02_00.dat", 27, {}, 0}, {kRowNs, "r02_00.dat", 33, {0, 1, 3, 2, 0, 0}, 1}},
     CourseEvent::PlaneB03, "BGM010.wav"},
    {3, kCourseA04, 5,
     {{kRowGta, "r03_00.dat", 6, {}, 0}, {kRowGtr, "r03_00.dat", 10, {1, 4, 3, 2, 0, 0}, 1},
      {kRowTruck, "r03_01.dat", 30, {}, 0}, {kRowTruck, "r03_02.dat", 20, {}, 0},
      {kRowVan, "r03_01.dat", 10, {}, 0}},
     CourseEvent::PlaneA04, "BGM011.wav"},
    {4, kCourseA06, 5,
     {{kRowGta, "r04_00.dat", 6, {}, 0}, {kRowLeaning, "r04_00.dat", 10, {1, 3, 3, 2, 0, 0}, 1},
      {kRowTruck, "r04_01.dat", 30, {}, 0}, {kRowTruck, "r04_02.dat", 20, {}, 0},
      {kRowVan, "r04_01.dat", 10, {}, 0}},
     CourseEvent::None, "BGM010.wav"},
    {5, kCourseA07, 2,
     {{kRowGta, "r05_00.dat", 5, {}, 0}, {kRowS13, "r05_00.dat", 15, {1, 5, 3, 2, 0, 0}, 1}},
     CourseEvent::None, "BGM008.wav"},
    {6, kCourseA09, 2,
     {{kRowGta, "r06_00.dat", 5, {}, 0}, {kRowSl, "r06_00.dat", 15, {1, 6, 3, 2, 0, 0}, 1}},
     CourseEvent::None, "BGM008.wav"},
    {7, kCourseA04, 5,
     {{kRowGta, "r03_00.dat", 6, {}, 0}, {kRowHf, "r03_00.dat", 16, {1, 6, 3, 2, 0, 0}, 1},
      {kRowTruck, "r03_01.dat", 30, {}, 0}, {kRowTruck, "r03_02.dat", 20, {}, 0},
      {kRowVan, "r03_01.dat", 10, {}, 0}},
     CourseEvent::PlaneA04, "BGM011.wav"},
    {8, kCourseA08, 2,
     {{kRowGta, "r08_00.dat", 5, {}, 0}, {kRowSl, "r08_00.dat", 13, {1, 5, 3, 2, 0, 0}, 1}},
     CourseEvent::None, "BGM011.wav"},
    {9, kCourseA06, 5,
     {{kRowGta, "r09_00.dat", 15, {}, 0}, {kRowRsr, "r09_00.dat", 19, {1, 6, 3, 2, 0, 0}, 1},
      {kRowTruck, "r04_01.dat", 30, {}, 0}, {kRowTruck, "r04_02.dat", 20, {}, 0},
      {kRowVan, "r04_01.dat", 10, {}, 0}},
     CourseEvent::None, "BGM010.wav"},
    {255, kCourseA01, 1, {{kRowGta, "red_00.dat", 8, {}, 0}}, CourseEvent::Train, "BGM008.wav"},
};

struct FreeCourse {
    int course;
    const char* line;
    int start;
    int rivalType;
    CourseEvent event;
    const char* music;
};

// Indexed by courseId - 20, so free ids run from 20 to 27; rivalType is both the rival's car-table
// row and its row in kRivalTuning.
const FreeCourse kFreeCourses[8] = {
    {kCourseA01, "r10_00.dat", 12, 1, CourseEvent::Train, "BGM008.wav"},
    {kCourseA02, "r01_00.dat", 10, 6, CourseEvent::Helicopter, "BGM009.wav"},
    {kCourseA03, "r02_00.dat", 27, 5, CourseEvent::PlaneB03, "BGM010.wav"},
    {kCourseA04, "r03_00.dat", 8, 4, CourseEvent::PlaneA04, "BGM011.wav"},
    {kCourseA06, "r04_00.dat", 17, 4, CourseEvent::None, "BGM010.wav"},
    {kCourseA08, "r08_00.dat", 10, 2, CourseEvent::None, "BGM008.wav"},
    {kCourseA07, "r05_00.dat", 10, 0, CourseEvent::None, "BGM008.wav"},
    {kCourseA09, "r05_00.dat", 10, 3, CourseEvent::None, "BGM011.wav"},
};

// One row per player carType 0..7; setupRace clamps carType to that range before indexing.
const int kPlayerTuning[8][6] = {
    {1, 4, 3, 2, 2, 1}, {1, 5, 3, 0, 0, 0}, {0, 8, 3, 2, 4, 3}, {0, 7, 2, 2, 0, 0},
    {1, 7, 1, 2, 0, 0}, {1, 3, 2, 1, 1, 1}, {1, 4, 2, 2, 3, 0}, {1, 4, 3, 1, 0, 0},
};
const int kRivalTuning[8][6] = {
    {1, 8, 3, 2, 1, 0}, {1, 8, 3, 2, 0, 0}, {0, 9, 3, 2, 1, 0}, {0, 8, 3, 2, 0, 0},
    {1, 7, 3, 2, 0, 0}, {1, 7, 2, 1, 0, 0}, {1, 7, 2, 1, 0, 0}, {1, 7, 3, 1, 0, 0},
};

// A linear search by id; an unknown id gives nullptr.
const StoryCourse* storyCourse(int courseId) {
    for (const auto& course : kStoryCourses)
        if (course.courseId == courseId) return &course;
    return nullptr;
}

// For example, id 23 gives kFreeCourses[3] (kCourseA04); any id outside 20..27 gives nullptr.
const FreeCourse* freeCourse(int courseId) {
    if (courseId < 20 || courseId > 27) return nullptr;
    return &kFreeCourses[courseId - 20];
}

// Passes the six table values to applyCarTuning in their table order.
void tune(CarRecord& car, const int* t) { applyCarTuning(car, t[0], t[1], t[2], t[3], t[4], t[5]); }

}  // namespace

// Story ids are checked before free ids. An id that is in neither gives nullptr, which setupRace
// treats as a failure.
const CourseRecord* courseForId(int courseId) {
    if (const StoryCourse* story = storyCourse(courseId)) return &builtInCourse(story->course);
    if (const FreeCourse* free = freeCourse(courseId)) return &builtInCourse(free->course);
    return nullptr;
}

// fieldKind 0 means a solo run with one car, and 1 means free play with two cars; any other value
// takes the story count for the id. The result is then capped. For example, id 255 with fieldKind
// 2 wants 5 cars but has 1 available, so it gets 1; free id 20 with fieldKind 1 gets 2.
int carCountFor(int courseId, int fieldKind) {
    int count;
    if (fieldKind == 0)
        count = 1;
    else if (fieldKind == 1)
        count = 2;
    else if (courseId == 1)
        count = 3;
    else if (courseId == 2 || courseId == 5 || courseId == 6 || courseId == 8)
        count = 2;
    else
        count = 5;
    // Never more cars than the course sets up: a car that was not set up has no curve,
    // no line and no models.
    int available = 2;
    // Ids that are not story courses keep the cap of 2, which matches the player plus the one
    // free-play rival.
    if (const StoryCourse* story = storyCourse(courseId)) available = story->cars;
    return count < available ? count : available;
}

// Zeroes the race record and all ten car records, lines included, without releasing anything. Any
// model still held through their pointers must be released by releaseRace first, or it can no
// longer be reached.
void clearRaceRecords() {
    RaceStorage& storage = raceStorage();
    std::memset(static_cast<void*>(&storage.race), 0, sizeof(RaceRecord));
    for (auto& car : storage.cars) std::memset(static_cast<void*>(&car), 0, sizeof(CarRecord));
}

// Nulls the model pointers without releasing them and clears the motion state. It leaves line[],
// heading, heightJitter and the tuning rates as they were. distanceToPlayer starts far away at
// 100000, and driveMode 1.0 makes the car a line follower.
void resetCarState(CarRecord& car, int startSection) {
    car.section = startSection;
    car.historyX[0] = car.historyY[0] = car.historyZ[0] = 0;
    car.bodyModel = nullptr;
    for (auto*& model : car.spareModels) model = nullptr;
    car.auxModel = car.backfireModel = car.backfireBaseModel = nullptr;
    car.animatedBody = nullptr;
    car.wheels = nullptr;
    car.steerAngle = car.driftAngle = car.spinAngle = car.speed = 0;
    car.powerStep = car.decelCounter = car.fallStep = car.airborne = 0;
    car.catchUpFactor = car.slopeFactor = car.slopeTarget = 0;
    car.framesSincePlaced = car.autopilot = car.spinState = car.spinCounter = 0;
    car.lineIndex = car.rank = car.boostsLeft = 0;
    car.boostTimer = car.bodyRoll = car.bodyPitch = 0;
    car.leadCar = 0;
    car.backfireStep = car.backfireActive = 0;
    for (auto& entry : car.throttleHistory) entry = 0;
    car.wallHit = car.bumpSound = car.crashSound = 0;
    car.wallGrip = 1.0f;
    car.powerFactor = 1.25f;
    car.distanceToPlayer = 100000;
    car.driveMode = 1.0f;
    car.rollMin = car.pitchMin = -3;
    car.rollMax = car.pitchMax = 3;
    // Display quality 3 turns off both the aux model and the backfire.
    car.auxEnabled = car.backfireEnabled = game.displayQualityOption == 3 ? 0 : 1;
    resetOrientation(car.bodyPose);
    resetOrientation(car.wheelPose);
    // Stays -1 until applyCarBase records a row; setupCar falls back to car-file row 0 while it is
    // still -1.
    car.carRow = -1;
}

// Scans the line forward from 100 points before the current lineIndex and stops at the first point
// on `section`. For example, lineIndex 250 starts the scan at 150, and lineIndex 40 starts it at
// 0.
void placeCarAtSection(CarRecord& car, int section) {
    car.autopilot = car.spinState = car.spinCounter = 0;
    car.bodyRoll = car.bodyPitch = car.driftAngle = 0;
    car.airborne = car.framesSincePlaced = car.fallStep = 0;
    int from = car.lineIndex - 100 > 0 ? car.lineIndex - 100 : 0;
    // Keeps the start of the scan from going past the end of the line.
    if (from > kLinePoints) from = kLinePoints;
    for (int i = from; i < kLinePoints; ++i) {
        const LinePoint& point = car.line[i];
        if (point.section != section) continue;
        car.lineIndex = i;
        car.section = section;
        car.historyX[0] = point.x;
        car.historyZ[0] = point.z;
        car.heading = car.driftHeading = point.heading;
        car.historyY[0] = roadHeight(car, point.x, point.z);
        car.bodyPose.x = point.x;
        car.bodyPose.y = car.historyY[0] + car.heightJitter;
        car.bodyPose.z = point.z;
        return;
    }
    // When no point is found, the car goes to the centre of the quad spanned by the edges of
    // sections 0 and 1, with lineIndex 0.
    const CourseSection& s = sectionAt(0);
    const CourseSection& t = sectionAt(1);
    car.lineIndex = 0;
    car.section = 0;
    car.historyX[0] = (s.ax + s.bx + t.ax + t.bx) / 4;
    car.historyZ[0] = (s.az + s.bz + t.az + t.bz) / 4;
    // headingRight holds whole degrees, so it is converted to the float heading.
    car.heading = car.driftHeading = static_cast<float>(s.headingRight);
    car.historyY[0] = roadHeight(car, car.historyX[0], car.historyZ[0]);
    car.bodyPose.x = car.historyX[0];
    car.bodyPose.y = car.historyY[0] + car.heightJitter;
    car.bodyPose.z = car.historyZ[0];
}

namespace {

// A line read from a file fits the course when its points are numbers and lie within the
// road's extent widened by a margin that no recorded line comes near.
bool linePointsFitCourse(const LinePoint* points, size_t count) {
    constexpr float kMargin = 1000.0f;
    const int sections = sectionCount();
    // The bounding box is built from the A and B corners of every section.
    float minX = sectionAt(0).ax, maxX = minX, minZ = sectionAt(0).az, maxZ = minZ;
    for (int i = 0; i < sections; ++i) {
        const CourseSection& s = sectionAt(i);
        minX = std::min({minX, s.ax, s.bx});
        maxX = std::max({maxX, s.ax, s.bx});
        minZ = std::min({minZ, s.az, s.bz});
        maxZ = std::max({maxZ, s.az, s.bz});
    }
    for (size_t i = 0; i < count; ++i) {
        const LinePoint& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.z) || !std::isfinite(p.heading)) return false;
        // With an empty section table, only the finiteness check applies.
        if (sections > 0 && (p.x < minX - kMargin || p.x > maxX + kMargin || p.z < minZ - kMargin ||
                             p.z > maxZ + kMargin)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A missing file leaves car.line as it was. Points beyond what was read also keep their earlier
// contents, which are zeros after clearRaceRecords. The fit check uses the current section table,
// so setupRace calls this only after the course models are loaded.
void readLineFile(CarRecord& car, const char* name) {
    std::FILE* file = openGameFile(buildMediaPath(kSystemFolder, name));
    if (!file) return;
    // Whole points only, and never more than the line holds; a cut-off last record is
    // left as zeros.
    auto* bytes = reinterpret_cast<unsigned char*>(car.line);
    size_t read = std::fread(bytes, 1, sizeof(car.line), file);
    // For example, 50 bytes read makes 2 whole points (48 bytes), and the 2 leftover bytes are
    // zeroed.
    size_t partial = read % sizeof(LinePoint);
    if (partial) std::memset(bytes + read - partial, 0, partial);
    std::fclose(file);
    // A damaged line (points that are no numbers, or far off the road) is no line at all,
    // as if the file were missing.
    if (!linePointsFitCourse(car.line, read / sizeof(LinePoint))) std::memset(bytes, 0, sizeof(car.line));
}

// The order matters: resetting clears carRow, applyCarBase then sets it, and the exhaust name is
// read from that row. Models and sounds load before the car is placed on its start section.
void setupCar(CourseRecord& /*course*/, CarRecord& car, int row, int startSection) {
    RaceAssets& assets = raceAssets();
    resetCarState(car, startSection);
    applyCarBase(car, row);
    const CarFileRecord* file = carFileRow(car.carRow >= 0 ? car.carRow : 0);
    // "%.31s" copies at most 31 characters, so the name and its terminator fit the 32-byte field;
    // with no car-file row the name is empty.
    std::snprintf(car.exhaustFrameName, sizeof(car.exhaustFrameName), "%.31s",
                  file ? file->columns[kExhaustFrame] : "");
    assets.loadCarModels(car, row);
    assets.loadCarSounds(car, row);
    placeCarAtSection(car, startSection);
}

// Returns 1 when the race is ready. It returns 0 for an unknown id or when the course models fail
// to load; the caller then calls releaseRace, and carsSetUp limits which cars that releases.
int setupRace(RaceRecord& race, int courseId, int carType, int fieldKind) {
    RaceAssets& assets = raceAssets();
    RaceAudio& audio = raceAudio();
    RaceStorage& storage = raceStorage();
    audio.startMusicFade();
    const CourseRecord* definition = courseForId(courseId);
    if (!definition) return 0;
    if (carType < 0 || carType > 7) carType = 0;
    // Copies the built-in definition so that per-race changes, such as the finish section of
    // course 255, leave the table untouched.
    storage.course = *definition;
    race.course = &storage.course;
    if (courseId == 255) storage.course.finishSection = 360;
    // The player is reachable both as slot 0 and as kPlayerSlot 10; both point to storage.cars[0].
    race.cars[0] = race.cars[kPlayerSlot] = &storage.cars[0];
    for (int i = 1; i <= 4; ++i) race.cars[i] = &storage.cars[i];
    race.carCount = carCountFor(courseId, fieldKind);
    // carsSetUp and the section count are reset before anything can fail, so a release after a
    // failure sees no cars and no old sections.
    race.carsSetUp = 0;
    sectionCount() = 0;
    if (!loadCourseModels(storage.course)) return 0;
    initPieceVisibility(storage.course);

    CarRecord& player = storage.cars[0];
    CourseEvent event = CourseEvent::None;
    const char* music = nullptr;
    if (const StoryCourse* story = storyCourse(courseId)) {
        for (int i = 0; i < story->cars; ++i) {
            const CarSpec& spec = story->spec[i];
            CarRecord& car = storage.cars[i];
            readLineFile(car, spec.line);
            setupCar(storage.course, car, spec.row, spec.start);
            if (spec.tuned) tune(car, spec.tuning);
            // Applied after the tuning, so this steerReturn overrides whatever the tuning set.
            if (spec.row == kRowLeaning) car.steerReturn = 0.3f;
            race.carsSetUp = i + 1;
        }
        event = story->event;
        music = story->music;
    } else {
        // Cannot be null here: courseForId accepted the id, and it is not a story id.
        const FreeCourse& free = *freeCourse(courseId);
        readLineFile(player, free.line);
        setupCar(storage.course, player, carType, free.start);
        tune(player, kPlayerTuning[carType]);
        player.driveMode = 2.0f;
        player.leadCar = 1;
        race.carsSetUp = 1;
        if (fieldKind > 0) {
            CarRecord& rival = storage.cars[1];
            readLineFile(rival, free.line);
            // For example, on course 20 (start 12, rivalType 1) the rival starts at section 24,
            // and on course 21 (start 10, type 6) it starts at 20.
            setupCar(storage.course, rival, free.rivalType,
                     free.start + (free.rivalType == 1 ? 12 : 10));
            tune(rival, kRivalTuning[free.rivalType]);
            race.carsSetUp = 2;
        }
        event = free.event;
        music = free.music;
    }
    // Quality 3 attaches no event; releaseRace makes the same check before releasing one.
    if (event != CourseEvent::None && game.displayQualityOption != 3)
        assets.attachCourseEvent(race, event);
    assets.loadHud(race, courseId);

    // The story's own tuning replaces the spec tuning of the player on courses 0-9. On course 255
    // all tuning values are zero and driveMode stays 1.0 as resetCarState left it.
    if (courseId >= 0 && courseId <= 9) {
        const StoryState& s = game.story;
        applyCarTuning(player, s.engineClass, s.powerLevel, s.steeringLevel, s.brakeLevel,
                       s.bodyLevel, s.unspentPoints);
        player.driveMode = 2.0f;
        player.leadCar = 1;
    } else if (courseId == 255) {
        applyCarTuning(player, 0, 0, 0, 0, 0, 0);
        player.leadCar = 1;
    }
    audio.playMusic(music);
    return 1;
}

void releaseRace(RaceRecord& race) {
    RaceAssets& assets = raceAssets();
    RaceStorage& storage = raceStorage();
    assets.releaseHud(race);
    // Releases only cars 0..carsSetUp-1, capped at the ten records, so after an early failure no
    // car is released.
    for (int i = 0; i < race.carsSetUp && i < kCarRecords; ++i) assets.releaseCarAssets(storage.cars[i]);
    // Zeroed so that a second call releases no car twice.
    race.carsSetUp = 0;
    if (game.displayQualityOption != 3) assets.releaseCourseEvent(race);
    if (race.course) releaseCourse(*race.course);
}
