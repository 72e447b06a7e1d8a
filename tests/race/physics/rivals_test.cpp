// Line following, the catch-up term and traffic recycling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "race/course_data.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "race/vehicle.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// Zeroes every byte of a fresh CarRecord, so fields that no setup call writes start at zero in
// every test.
std::unique_ptr<CarRecord> blankCar() {
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    return car;
}

class Rivals : public ::testing::Test {
protected:
    // Order matters here: the engine curves and trig tables are built before any car is reset or
    // given its base row, and the section table is built from the road before any car is placed on
    // it.
    void SetUp() override {
        buildEngineCurves();
        buildTrigTables();
        road = racekit::generateRoad({{200, 0, 0}});
        buildSections(road.vertices.data(), static_cast<int>(road.vertices.size()));
        player = blankCar();
        rival = blankCar();
        // Both cars get the same reset and base row, so any difference between them in a test
        // comes from what that test sets.
        for (CarRecord* car : {player.get(), rival.get()}) {
            resetCarState(*car, 0);
            applyCarBase(*car, kRowGta);
        }
        course = builtInCourse(kCourseA02);
        course.finishSection = 150;
        race = RaceRecord{};
        race.course = &course;
        // The player fills both slot 0 and kPlayerSlot, the rival takes slot 1, and carCount says
        // two cars are in use.
        race.cars[0] = race.cars[kPlayerSlot] = player.get();
        race.cars[1] = rival.get();
        race.carCount = 2;
        // The player is marked as the lead car; the recycling tests below measure traffic
        // positions from the player's section.
        player->leadCar = 1;
    }
    // Writes only the newest history entry (index 0) and the section; older history entries keep
    // whatever they held.
    void at(CarRecord& car, int section, float x, float z) {
        car.section = section;
        car.historyX[0] = x;
        car.historyZ[0] = z;
    }
    // A straight line along x = 0, one point every `step` units, with sections to match.
    void straightLine(CarRecord& car, float step, int powerStep) {
        // Point i lies at z = 5 + i x step, all at x 0 and with the same powerStep. With step 2,
        // point 100 is at z 205, and its section is 205 / kSectionLength truncated, held to at
        // most 199.
        for (int i = 0; i < kLinePoints; ++i) {
            float z = 5 + i * step;
            int section = static_cast<int>(z / racekit::kSectionLength);
            car.line[i] = {powerStep, section < 200 ? section : 199, 0, 0.0f, z, 0.0f};
        }
    }

    racekit::GeneratedRoad road;
    std::unique_ptr<CarRecord> player, rival;
    CourseRecord course;
    RaceRecord race;
};

// By these cases, a gap of at most 20 units gives no factor. Beyond that the factor is 0.06 x gap
// / 40, negative for a rival ahead and positive for one behind: 20.01 ahead gives -0.0300, and 200
// behind gives 0.3. Equal sections at gap 35, and the rival 21 sections behind at gap 210, both
// expect zero.
TEST_F(Rivals, CatchUpStartsBeyondTwentyUnits) {
    struct Case {
        int playerSection, rivalSection;
        float gap;  // rival z minus player z
        float factor;
    };
    const Case cases[] = {
        {50, 52, 20.0f, 0.0f},          {50, 52, 20.01f, -0.06f * 20.01f / 40},
        {50, 48, -20.0f, 0.0f},         {50, 48, -20.01f, 0.06f * 20.01f / 40},
        {50, 50, 35.0f, 0.0f},          {50, 40, -200.0f, 0.3f},
        {101, 80, -210.0f, 0.0f},       {100, 80, -200.0f, 0.3f},
    };
    for (const Case& c : cases) {
        at(*player, c.playerSection, 0, 500);
        at(*rival, c.rivalSection, 0, 500 + c.gap);
        // A nonzero start shows that every case overwrites the factor, the zero cases included.
        rival->catchUpFactor = 9;
        updateCatchUp(race, *rival);
        // Both cars sit at x 0, so the straight-line distance equals the absolute gap in z.
        EXPECT_NEAR(rival->distanceToPlayer, std::fabs(c.gap), 1e-3);
        EXPECT_NEAR(rival->catchUpFactor, c.factor, 1e-6) << c.playerSection << " " << c.gap;
    }
}

// The line records powerStep 200, yet a traffic truck stays between 28 and 30 on every frame.
TEST_F(Rivals, TrafficRunsAtPowerStepThirty) {
    rival->trafficCar = 1;
    applyCarBase(*rival, kRowTruck);
    straightLine(*rival, 2.0f, 200);
    // Placing searches the line for a point carrying the section, so the line must be filled
    // first.
    placeCarAtSection(*rival, 3);
    for (int f = 0; f < 30; ++f) {
        followLine(*rival);
        moveCar(*rival);
        EXPECT_GE(rival->powerStep, 28);
        EXPECT_LE(rival->powerStep, 30);
    }
}

// Against a recorded step of 50: at 40 the car accelerates, and at 60 it brakes.
TEST_F(Rivals, LineFollowerMatchesTheRecordedPowerStep) {
    straightLine(*rival, 2.0f, 50);
    placeCarAtSection(*rival, 3);
    rival->powerStep = 40;
    followLine(*rival);
    EXPECT_EQ(rival->inputs[kAccelerator][0], 1);
    EXPECT_EQ(rival->inputs[kBrake][0], 0);
    rival->powerStep = 60;
    followLine(*rival);
    EXPECT_EQ(rival->inputs[kAccelerator][0], 0);
    EXPECT_EQ(rival->inputs[kBrake][0], 1);
    // Equal: both inputs stay as they were.
    for (int previous : {0, 1}) {
        rival->inputs[kAccelerator][0] = previous;
        rival->inputs[kBrake][0] = 1 - previous;
        rival->powerStep = 50;
        rival->decelCounter = 0;
        followLine(*rival);
        EXPECT_EQ(rival->inputs[kAccelerator][0], previous);
        EXPECT_EQ(rival->inputs[kBrake][0], 1 - previous);
    }
}

// After 200 frames at recorded step 120 on a line along x 0, the car has moved more than 100 units
// in z. It has not moved sideways, hit a wall or turned.
TEST_F(Rivals, LineFollowerMovesAlongItsLine) {
    straightLine(*rival, 2.0f, 120);
    placeCarAtSection(*rival, 3);
    float z = rival->historyZ[0];
    for (int f = 0; f < 200; ++f) {
        followLine(*rival);
        moveCar(*rival);
    }
    EXPECT_GT(rival->historyZ[0], z + 100);
    EXPECT_NEAR(rival->historyX[0], 0.0f, 1e-3);
    EXPECT_EQ(rival->wallHit, 0);
    EXPECT_EQ(rival->heading, 0.0f);
    // Its point is the nearest ahead of it.
    EXPECT_NEAR(rival->line[rival->lineIndex].z, rival->historyZ[0], 4.0f);
}

// With step 0 every point sits at z 5. Starting three points from the end, followLine must stop at
// the last point. An index 500 past the end is brought back inside, and trackLine at the last
// index stays there too.
TEST_F(Rivals, EndOfTheLineIsNeverReadPast) {
    straightLine(*rival, 0.0f, 120);  // every point at the same place: zero-length segments
    rival->lineIndex = kLinePoints - 3;
    at(*rival, 0, 0, 5);
    rival->speed = 2;
    followLine(*rival);
    EXPECT_LE(rival->lineIndex, kLinePoints - 1);
    rival->lineIndex = kLinePoints + 500;  // damaged index: still inside the line
    followLine(*rival);
    EXPECT_LE(rival->lineIndex, kLinePoints - 1);
    player->lineIndex = kLinePoints - 1;
    trackLine(*player);
    EXPECT_LE(player->lineIndex, kLinePoints - 1);
}

// No point carries section 500, so the car falls back to line index 0. It sits at the mean of the
// four corners of edges 0 and 1, facing the right edge heading with no drift.
TEST_F(Rivals, PlacingFallsBackToTheCentreOfSectionZero) {
    straightLine(*rival, 2.0f, 100);
    placeCarAtSection(*rival, 500);  // no point carries it
    EXPECT_EQ(rival->section, 0);
    EXPECT_EQ(rival->lineIndex, 0);
    const CourseSection& s = sectionAt(0);
    const CourseSection& t = sectionAt(1);
    EXPECT_FLOAT_EQ(rival->historyX[0], (s.ax + s.bx + t.ax + t.bx) / 4);
    EXPECT_FLOAT_EQ(rival->historyZ[0], (s.az + s.bz + t.az + t.bz) / 4);
    EXPECT_EQ(rival->heading, static_cast<float>(s.headingRight));
    EXPECT_EQ(rival->driftHeading, rival->heading);
}

// The search starts 100 points before lineIndex. From 400 it starts at 300, past point 98, so the
// fallback to index 0 and section 0 applies. From 150 it starts at 50 and finds point 98. A
// successful placement also clears spinState and framesSincePlaced.
TEST_F(Rivals, PlacingSearchesFromAHundredPointsBack) {
    straightLine(*rival, 2.0f, 100);
    rival->lineIndex = 400;
    rival->spinState = 2;
    rival->framesSincePlaced = 99;
    placeCarAtSection(*rival, 20);  // first carried at point 98, before the search starts
    EXPECT_EQ(rival->lineIndex, 0);
    EXPECT_EQ(rival->section, 0);
    rival->lineIndex = 150;
    placeCarAtSection(*rival, 20);
    EXPECT_EQ(rival->lineIndex, 98);
    EXPECT_EQ(rival->section, 20);
    EXPECT_EQ(rival->spinState, 0);
    EXPECT_EQ(rival->framesSincePlaced, 0);
}

// The player is at section 100 with trafficLead 18 and trafficTrail 12. A rival at 85 moves to 100
// + 18 = 118, one at 121 moves to 100 - 12 = 88, and one at 86 is left alone.
TEST_F(Rivals, TrafficIsRecycledAroundTheLeadCar) {
    rival->trafficCar = 1;
    straightLine(*rival, 2.0f, 30);
    course.trafficLead = 18;
    course.trafficTrail = 12;
    at(*player, 100, 0, 1005);
    // Fallen behind: put ahead of the player.
    rival->section = 85;
    recycleTraffic(race);
    EXPECT_EQ(rival->section, 118);
    // Run ahead: put behind the player.
    rival->section = 121;
    rival->lineIndex = 500;
    recycleTraffic(race);
    EXPECT_EQ(rival->section, 88);
    // Within the window: stays.
    rival->section = 86;
    recycleTraffic(race);
    EXPECT_EQ(rival->section, 86);
}

// With the player at sectionCount - 18, recycling ahead would land at sectionCount itself, past
// the last section, so the truck stays at 100. From sectionCount - 20 it lands at sectionCount -
// 2.
TEST_F(Rivals, RecycledTruckBeyondTheLastSectionStays) {
    rival->trafficCar = 1;
    straightLine(*rival, 2.0f, 30);
    course.trafficLead = 18;
    course.trafficTrail = 12;
    at(*player, sectionCount() - 18, 0, 1905);  // lead + 18 is the section count
    rival->section = 100;
    recycleTraffic(race);
    EXPECT_EQ(rival->section, 100);
    at(*player, sectionCount() - 20, 0, 1885);
    recycleTraffic(race);
    EXPECT_EQ(rival->section, sectionCount() - 2);
}

}  // namespace
