// Building races from course ids: car counts, cars, lines, course models and visibility.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "race/course_data.h"
#include "race/course_models.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// Pairs of course id and field kind with the car count carCountFor must give: for the ids listed,
// field kind 0 gives one car, kind 1 two, and kind 2 five, three or two depending on the course.
TEST(RaceSetup, CarCountByFieldKindAndCourse) {
    struct Case {
        int courseId, fieldKind, cars;
    };
    std::vector<Case> cases;
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 23, 27}) cases.push_back({id, 0, 1});
    for (int id : {0, 1, 2, 5, 9, 20, 27}) cases.push_back({id, 1, 2});
    for (int id : {0, 3, 4, 7, 9}) cases.push_back({id, 2, 5});
    // Field kind 2 on course 1 gives three cars.
    cases.push_back({1, 2, 3});
    for (int id : {2, 5, 6, 8}) cases.push_back({id, 2, 2});
    // Only the cars a course sets up can take part: one on the ending course, two in free play.
    cases.push_back({255, 0, 1});
    cases.push_back({255, 2, 1});
    cases.push_back({255, 1, 1});
    cases.push_back({21, 2, 2});
    for (const Case& c : cases)
        EXPECT_EQ(carCountFor(c.courseId, c.fieldKind), c.cars) << c.courseId << "/" << c.fieldKind;
}

// Course ids map onto the built-in course table; several ids share a course, e.g. 255 and 20 both
// use A01, and ids 10 and 28 give none.
TEST(RaceSetup, CourseIdsPickTheirCourses) {
    struct Case {
        int courseId, course;
    };
    const Case cases[] = {{0, kCourseA02}, {2, kCourseA03}, {4, kCourseA06}, {6, kCourseA09},
                          {8, kCourseA08}, {255, kCourseA01}, {20, kCourseA01}, {24, kCourseA06},
                          {26, kCourseA07}, {27, kCourseA09}};
    // Compared by address: courseForId returns the built-in definition itself.
    for (const Case& c : cases) EXPECT_EQ(courseForId(c.courseId), &builtInCourse(c.course)) << c.courseId;
    EXPECT_EQ(courseForId(10), nullptr);
    EXPECT_EQ(courseForId(28), nullptr);
    // Spot checks of the built-in data: finish section, piece file names by group and slot, and a
    // camera row's end section.
    EXPECT_EQ(builtInCourse(kCourseA08).finishSection, 774);
    EXPECT_STREQ(builtInCourse(kCourseA06).groups[0].names[0], "A06_A02.x");
    EXPECT_STREQ(builtInCourse(kCourseA09).groups[1].names[9], "A09W_10.x");
    EXPECT_EQ(builtInCourse(kCourseA01).cameraTable[10].untilSection, 999);
}

// Each test starts from cleared race records, with the program folder pointed at its own temporary
// folder and the engine curves and trig tables built.
class SetupWithFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        buildEngineCurves();
        buildTrigTables();
        clearRaceRecords();
    }
    void writeLines(int courseId) { ASSERT_TRUE(racekit::writeCourseLines(folder.path(), courseId)); }
    CarRecord& car(int i) { return raceStorage().cars[i]; }

    TempFolder folder;
    racekit::FixtureServices services;
    // Declared after services so it is built from a constructed services object and removed before
    // services is destroyed; the fixture services stay installed for the whole test.
    InstallRaceServices installed{services};
    // race is the program-wide race record, and car(i) reads the program-wide car records that
    // setupRace fills.
    RaceRecord& race = raceStorage().race;
};

TEST_F(SetupWithFixtures, StoryCourseSetsUpItsFullField) {
    writeLines(0);
    // With these story values the player gets power step 376 and power factor 1.2, as checked
    // below.
    game.story.engineClass = 2;
    game.story.powerLevel = 4;
    game.story.unspentPoints = 7;
    ASSERT_EQ(setupRace(race, 0, 0, 2), 1);
    EXPECT_EQ(race.carCount, 5);
    // The player slot aliases slot 0.
    EXPECT_EQ(race.cars[0], race.cars[kPlayerSlot]);
    struct Expect {
        int section, row, traffic;
    };
    // Per car: start section, car row and whether it is traffic; cars 2 to 4 are traffic.
    const Expect expect[] = {{10, kRowGta, 0}, {18, kRowGtr, 0}, {30, kRowTruck, 1}, {17, kRowTruck, 1},
                             {11, kRowVan, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(car(i).section, expect[i].section) << i;
        EXPECT_EQ(car(i).carRow, expect[i].row) << i;
        EXPECT_EQ(car(i).trafficCar, expect[i].traffic) << i;
    }
    EXPECT_EQ(car(0).driveMode, 2.0f);
    EXPECT_EQ(car(0).leadCar, 1);
    EXPECT_EQ(car(0).maxPowerStep, 376);
    EXPECT_FLOAT_EQ(car(0).powerFactor, 1.2f);
    EXPECT_EQ(car(0).boostsLeft, 3);
    EXPECT_EQ(car(1).driveMode, 1.0f);
    EXPECT_EQ(car(1).maxPowerStep, 256);
    EXPECT_FLOAT_EQ(car(1).powerFactor, 1.15f);
    EXPECT_EQ(car(2).maxPowerStep, 100);  // traffic keeps its own engine
    EXPECT_STREQ(car(1).exhaustFrameName, "Frame0_C_GL004.lwo");
    EXPECT_EQ(services.lastMusic, "BGM008.wav");
    EXPECT_EQ(services.musicFades, 1);
    releaseRace(race);
    // Every model loaded during setup is released again.
    EXPECT_EQ(services.releasedModels, services.loadedModels);
}

TEST_F(SetupWithFixtures, LeaningRivalReturnsItsSteeringSlowly) {
    writeLines(4);
    ASSERT_EQ(setupRace(race, 4, 0, 2), 1);
    EXPECT_EQ(car(1).leaningBody, 1);
    EXPECT_FLOAT_EQ(car(1).steerReturn, 0.3f);
    EXPECT_EQ(car(1).section, 10);
}

TEST_F(SetupWithFixtures, EndingCourseFinishesAtSection360) {
    writeLines(255);
    ASSERT_EQ(setupRace(race, 255, 0, 2), 1);
    // race.course must be a separate record: it holds 360 while A01's built-in definition holds
    // 420.
    EXPECT_EQ(race.course->finishSection, 360);
    EXPECT_EQ(builtInCourse(kCourseA01).finishSection, 420);  // the definition is untouched
    EXPECT_EQ(race.carCount, 1);
    EXPECT_EQ(car(0).driveMode, 1.0f);  // drives its line by itself
    EXPECT_EQ(car(0).leadCar, 1);
    EXPECT_EQ(car(0).maxPowerStep, 140);
}

TEST_F(SetupWithFixtures, FreeCoursePutsTheRivalAhead) {
    writeLines(21);
    // The third argument is the car type and the fourth the field kind: type 3 with kind 1 gives
    // an NS player and an SL rival 10 sections ahead.
    ASSERT_EQ(setupRace(race, 21, 3, 1), 1);
    EXPECT_EQ(race.carCount, 2);
    EXPECT_EQ(car(0).section, 10);
    EXPECT_EQ(car(0).carRow, kRowNs);
    EXPECT_EQ(car(0).maxPowerStep, 140);  // NS player tuning: engine class 0
    EXPECT_EQ(car(1).section, 20);
    EXPECT_EQ(car(1).carRow, kRowSl);
    // Records are cleared between set-ups so each starts from zero.
    clearRaceRecords();
    writeLines(20);
    ASSERT_EQ(setupRace(race, 20, 0, 1), 1);
    EXPECT_EQ(car(1).section, 24);  // rival type 1 starts twelve ahead
    clearRaceRecords();
    ASSERT_EQ(setupRace(race, 20, 42, 0), 1);  // an unknown car type races as type 0
    EXPECT_EQ(car(0).carRow, kRowGta);
    EXPECT_EQ(race.carCount, 1);
}

TEST_F(SetupWithFixtures, CourseThatCannotBeLoadedStopsTheSetUp) {
    services.failRoad = true;
    // With failRoad set the course cannot be loaded: setupRace returns 0 and no car is set up.
    EXPECT_EQ(setupRace(race, 0, 0, 2), 0);
    EXPECT_EQ(race.carsSetUp, 0);
    // Course id 99 also yields 0.
    EXPECT_EQ(setupRace(race, 99, 0, 2), 0);
}

TEST_F(SetupWithFixtures, CourseModelsAreLoadedAndCounted) {
    writeLines(20);
    ASSERT_EQ(setupRace(race, 20, 0, 0), 1);
    EXPECT_EQ(services.loadedModels, 31);  // thirty pieces and the sky
    game.displayQualityOption = 3;         // speed first: no third group
    clearRaceRecords();
    services.loadedModels = 0;
    ASSERT_EQ(setupRace(race, 20, 0, 0), 1);
    // Ten fewer models: 31 − 21 = 10 pieces go with the third group, and the player's aux flag is
    // off.
    EXPECT_EQ(services.loadedModels, 21);
    EXPECT_EQ(car(0).auxEnabled, 0);
    // game is program-wide, so the option is set back to 1 for later tests.
    game.displayQualityOption = 1;
}

TEST_F(SetupWithFixtures, PiecesShowInsideTheirWindows) {
    writeLines(20);
    ASSERT_EQ(setupRace(race, 20, 0, 0), 1);
    PieceGroup& group = race.course->groups[0];  // A01_P02.x shows 10-79
    EXPECT_EQ(group.visible[0], 1);
    EXPECT_EQ(group.visible[1], 0);
    // Both window ends are inclusive: 9 hides, 10 and 79 show, 80 hides.
    updatePieceVisibility(*race.course, 9);
    EXPECT_EQ(group.visible[1], 0);
    updatePieceVisibility(*race.course, 10);
    EXPECT_EQ(group.visible[1], 1);
    updatePieceVisibility(*race.course, 79);
    EXPECT_EQ(group.visible[1], 1);
    updatePieceVisibility(*race.course, 80);
    EXPECT_EQ(group.visible[1], 0);
    services.renderedPieces = 0;
    // drawCourse renders exactly the pieces marked visible, counted over every group.
    drawCourse(*race.course, car(0));
    int visible = 0;
    for (const auto& g : race.course->groups)
        for (int i = 0; i < g.count; ++i) visible += g.visible[i];
    EXPECT_EQ(services.renderedPieces, visible);
}

TEST_F(SetupWithFixtures, LineFilesAreReadWholePointsOnly) {
    std::string sys = folder.path() + "SYS/";
    std::filesystem::create_directories(sys);
    // Five whole 24-byte records and seven trailing bytes: 127 bytes in all.
    std::string bytes(24 * 5 + 7, '\0');
    // Field order as stored: three ints, powerStep first, at offsets 0, 4 and 8, then x, z and
    // heading as floats at 12, 16 and 20.
    LinePoint point{7, 3, 1, 1.5f, 2.5f, 90.0f};
    for (int i = 0; i < 5; ++i) std::memcpy(&bytes[24 * i], &point, sizeof(point));
    // Bytes 120 to 126 form a partial sixth record of 0x7f.
    std::fill(bytes.begin() + 120, bytes.end(), '\x7f');
    ASSERT_TRUE(writeFileBytes(sys + "r00_00.dat", bytes)) << sys;
    readLineFile(car(0), "r00_00.dat");
    EXPECT_EQ(car(0).line[4].powerStep, 7);
    EXPECT_EQ(car(0).line[4].heading, 90.0f);
    EXPECT_EQ(car(0).line[5].powerStep, 0);  // the partial record is not taken

    // kLinePoints + 3 records: reading stops at kLinePoints, and every field of the last one taken
    // is made of 0x01 bytes.
    std::string huge(24 * (kLinePoints + 3), '\x01');
    ASSERT_TRUE(writeFileBytes(sys + "r00_01.dat", huge));
    readLineFile(car(1), "r00_01.dat");
    EXPECT_EQ(car(1).line[kLinePoints - 1].section, 0x01010101);
    // A missing file leaves the line zeroed.
    readLineFile(car(2), "missing.dat");
    EXPECT_EQ(car(2).line[0].section, 0);

    // The name is matched without regard to case; a fifo in its place is not waited on.
    readLineFile(car(3), "R00_00.DAT");
    EXPECT_EQ(car(3).line[4].powerStep, 7);
    // A fifo under a line file's name leaves car 4's line zeroed.
    ASSERT_EQ(::mkfifo((sys + "r00_02.dat").c_str(), 0644), 0);
    readLineFile(car(4), "r00_02.dat");
    EXPECT_EQ(car(4).line[0].section, 0);
}

// A line whose points are not numbers or lie far off the road is damaged: the car has no
// line, exactly as when its file is missing, and starts at the centre of section 0.
TEST_F(SetupWithFixtures, DamagedLinesAreTreatedAsMissing) {
    // First the file is removed to record where a car with no line starts; each damaged case must
    // match that start exactly.
    writeLines(20);
    const std::string file = folder.path() + "SYS/r10_00.dat";
    std::string intact;
    {
        std::ifstream in(file, std::ios::binary);
        intact.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // More than 100 points, so point 40 (bytes 960 to 983) lies inside the file.
    ASSERT_GT(intact.size(), 24u * 100);
    std::filesystem::remove(file);
    ASSERT_EQ(setupRace(race, 20, 0, 1), 1);
    const float missingX = car(0).historyX[0], missingZ = car(0).historyZ[0];
    EXPECT_EQ(car(0).section, 0);
    releaseRace(race);

    const struct {
        const char* what;
        size_t offset;  // within point 40
        float value;
    } cases[] = {
        {"x not a number", 12, std::nanf("")},
        {"z infinite", 16, INFINITY},
        {"heading infinite", 20, -INFINITY},
        {"x at 1e30", 12, 1e30f},
        {"z far off the road", 16, 50000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = intact;
        // Writes one float into point 40, e.g. x at 24 × 40 + 12 = 972.
        std::memcpy(&bytes[24 * 40 + c.offset], &c.value, sizeof(float));
        ASSERT_TRUE(writeFileBytes(file, bytes));
        // Records are cleared before each setup so nothing from the previous case remains.
        clearRaceRecords();
        ASSERT_EQ(setupRace(race, 20, 0, 1), 1);
        // Every 97th point is sampled to confirm the whole line was dropped, not just point 40.
        for (int i = 0; i < kLinePoints; i += 97) ASSERT_EQ(car(0).line[i].section, 0) << i;
        EXPECT_EQ(car(0).line[40].x, 0.0f);
        EXPECT_EQ(car(0).section, 0);
        EXPECT_EQ(car(0).historyX[0], missingX);
        EXPECT_EQ(car(0).historyZ[0], missingZ);
        releaseRace(race);
    }
    // The intact line is kept.
    ASSERT_TRUE(writeFileBytes(file, intact));
    clearRaceRecords();
    ASSERT_EQ(setupRace(race, 20, 0, 1), 1);
    // The kept line matches the file byte for byte, so points are stored in the file's layout.
    EXPECT_EQ(std::memcmp(car(0).line, intact.data(), intact.size()), 0);
    // With a line, the car starts away from section 0.
    EXPECT_NE(car(0).section, 0);
    releaseRace(race);
}

}  // namespace
