// The section table built from a generated road, point location, heights and walls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "race/collision.h"
#include "race/course_math.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "race/vehicle.h"
#include "tools/race_runner/race_testkit.h"

namespace {

using racekit::GeneratedRoad;
using racekit::RoadPiece;

// Straight, a right-hand bend, a dip, a left-hand bend and a climb.
const std::vector<RoadPiece> kFixtureRoad = {
    {6, 0, 0}, {8, 3.0f, 0}, {4, 0, -0.5f}, {4, 0, 0.5f}, {8, -4.0f, 0}, {5, 0, 1.0f}, {3, 0, 0},
};

class Sections : public ::testing::Test {
protected:
    void SetUp() override {
        buildEngineCurves();
        buildTrigTables();
        road = racekit::generateRoad(kFixtureRoad);
    }
    int build(GeneratedRoad& r) {
        return buildSections(r.vertices.data(), static_cast<int>(r.vertices.size()));
    }
    GeneratedRoad road;
};

void expectTableMatches(const GeneratedRoad& road) {
    ASSERT_EQ(sectionCount(), road.sectionCount());
    for (int k = 0; k < road.sectionCount(); ++k) {
        const CourseSection& s = sectionAt(k);
        EXPECT_EQ(s.idA, 2 * k) << "edge " << k;
        EXPECT_EQ(s.idB, 2 * k + 1) << "edge " << k;
        EXPECT_EQ(s.ax, road.ax[k]);
        EXPECT_EQ(s.az, road.az[k]);
        EXPECT_EQ(s.ay, road.ay[k]);
        EXPECT_EQ(s.bx, road.bx[k]);
        EXPECT_EQ(s.bz, road.bz[k]);
        if (k + 1 < road.sectionCount() && k > 0) {
            // Whole degrees of the edge directions, which follow the centre line's turn.
            float mid = std::fmod((road.headings[k] + road.headings[k + 1]) / 2 + 360, 360.0f);
            EXPECT_LE(std::fabs(angleDiff(static_cast<float>(s.headingLeft), mid)), 1.5f) << k;
            EXPECT_LE(std::fabs(angleDiff(static_cast<float>(s.headingRight), mid)), 1.5f) << k;
        }
    }
}

TEST_F(Sections, GeneratedRoadIsSectionedAsBuilt) {
    EXPECT_EQ(build(road), 39);
    expectTableMatches(road);
}

TEST_F(Sections, FaceOrderDoesNotMatter) {
    GeneratedRoad shuffled = road;
    racekit::shuffleFaces(shuffled, 7);
    build(shuffled);
    expectTableMatches(road);
}

float turnOf(float radians) {
    // Angles come as (whole degrees + 270) in radians of 3.1415; fold them around zero.
    float turn = std::fmod(radians, 3.1415f * 2);
    if (turn > 3.1415f) turn -= 3.1415f * 2;
    return turn;
}

TEST_F(Sections, SurfaceAnglesFollowTheSlope) {
    GeneratedRoad slopes = racekit::generateRoad({{4, 0, 0}, {4, 0, 1.0f}, {4, 0, -1.0f}});
    build(slopes);
    EXPECT_NEAR(turnOf(sectionAt(1).pitch1), 0.0f, 1e-3);
    EXPECT_NEAR(turnOf(sectionAt(1).roll1), 0.0f, 1e-3);
    // Climbing 1 in 10 along +z lifts the nose: a negative turn about x of about 6 degrees.
    EXPECT_NEAR(turnOf(sectionAt(5).pitch1), -6.0f * 3.1415f / 180, 0.02f);
    EXPECT_NEAR(turnOf(sectionAt(5).pitch2), -6.0f * 3.1415f / 180, 0.02f);
    EXPECT_NEAR(turnOf(sectionAt(9).pitch1), 6.0f * 3.1415f / 180, 0.02f);
    EXPECT_NEAR(turnOf(sectionAt(5).roll1), 0.0f, 1e-3);
}

TEST_F(Sections, LocateFindsPointsInsideAndNotOnBorders) {
    build(road);
    const CourseSection& s = sectionAt(3);
    const CourseSection& t = sectionAt(4);
    float cx = (s.ax + s.bx + t.ax + t.bx) / 4, cz = (s.az + s.bz + t.az + t.bz) / 4;
    EXPECT_EQ(locateSection(3, cx, cz), 3);
    EXPECT_EQ(locateSection(9, cx, cz), 3);   // within seven of the hint
    EXPECT_EQ(locateSection(11, cx, cz), -1);  // too far from the hint
    // The midpoint of the border between sections 3 and 4 belongs to neither.
    EXPECT_EQ(locateSection(3, (t.ax + t.bx) / 2, (t.az + t.bz) / 2), -1);
    // Beside the road.
    EXPECT_EQ(locateSection(3, cx + 20, cz), -1);
}

TEST_F(Sections, TheLastSectionIsNeverFound) {
    int count = build(road);
    const CourseSection& s = sectionAt(count - 2);
    const CourseSection& t = sectionAt(count - 1);
    float cx = (s.ax + s.bx + t.ax + t.bx) / 4, cz = (s.az + s.bz + t.az + t.bz) / 4;
    EXPECT_EQ(locateSection(count - 1, cx, cz), count - 2);
    EXPECT_EQ(locateSection(count - 1, t.ax + 0.5f, t.az + 3), -1);  // past the last edge
}

TEST_F(Sections, HeightsAverageBothPlanes) {
    build(road);
    EXPECT_FLOAT_EQ(plainRoadHeight(1, 0, 15), 0.0f);
    const CourseSection& s = sectionAt(32);
    float h = plainRoadHeight(32, (s.ax + s.bx) / 2, (s.az + s.bz) / 2);
    EXPECT_NEAR(h, s.ay, 0.05f);
    EXPECT_EQ(plainRoadHeight(-1, 0, 0), 0.0f);
    EXPECT_EQ(plainRoadHeight(5000, 0, 0), 0.0f);
}

TEST_F(Sections, PlaneWithoutVerticalPartGivesHeightZero) {
    build(road);
    CourseSection& s = sectionTable()[4];
    s.plane1[1] = 0;
    EXPECT_EQ(plainRoadHeight(4, s.ax, s.az), 0.0f);
}

TEST_F(Sections, FallAfterChangingIntoALowerSection) {
    GeneratedRoad drop = racekit::generateRoad({{6, 0, 0}, {4, 0, -3.0f}});
    build(drop);
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    // From the flat section 5 over the edge into the steep section 6.
    car->previousSection = 5;
    car->section = 6;
    car->airborne = 1;
    float x = 0, z = 65;
    float newHeight = plainRoadHeight(6, x, z);
    float oldHeight = plainRoadHeight(5, x, z);
    ASSERT_NEAR(newHeight, -1.5f, 0.01f);
    ASSERT_NEAR(oldHeight, 0.0f, 0.01f);
    int frames = 0;
    float h = 0;
    do {
        h = roadHeight(*car, x, z);
        ++frames;
        if (car->airborne) {
            EXPECT_FLOAT_EQ(h, (newHeight + oldHeight) / 2 - kFallTable[frames - 1]);
        }
    } while (car->airborne && frames < 40);
    EXPECT_EQ(h, newHeight);
    EXPECT_EQ(car->fallStep, 0);
    EXPECT_EQ(frames, 6);  // -0.75 - 0.96 is the first below -1.5
}

TEST_F(Sections, FallEndsAfterThirtyTwoFrames) {
    build(road);
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    car->airborne = 1;
    car->fallStep = 31;
    car->section = car->previousSection = 2;
    // Far below nothing: a height the fall would never reach by itself.
    EXPECT_EQ(roadHeight(*car, 0, 25), plainRoadHeight(2, 0, 25));
    EXPECT_EQ(car->airborne, 0);
    car->airborne = 1;
    car->fallStep = 1000;  // damaged: read as the last step, never outside the table
    roadHeight(*car, 0, 25);
    EXPECT_EQ(car->airborne, 0);
}

TEST_F(Sections, BuildCopesWithFewOrNoFaces) {
    BuildVertex none[1] = {};
    EXPECT_EQ(buildSections(none, 0), 0);
    EXPECT_EQ(sectionCount(), 0);
    EXPECT_EQ(locateSection(0, 0, 0), -1);
    GeneratedRoad one = racekit::generateRoad({{1, 0, 0}});
    EXPECT_EQ(build(one), 2);
    EXPECT_EQ(locateSection(0, 0, 5), 0);
}

TEST_F(Sections, ARoadLongerThanTheTableKeepsItsFirstSections) {
    GeneratedRoad longRoad = racekit::generateRoad({{4200, 0, 0}}, 2.0f);
    EXPECT_EQ(build(longRoad), kMaxSections);
    EXPECT_EQ(sectionAt(kMaxSections - 1).idA, 2 * (kMaxSections - 1));
}

// Walls: a car that leaves the road stays put and turns along the edge it touched.
TEST_F(Sections, WallResponseTurnsAlongTheEdge) {
    build(road);
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    car->section = 2;
    car->halfLength = 1.5f;
    car->historyX[0] = 5.5f;  // at the right edge
    car->historyZ[0] = 25;
    car->heading = 40;
    car->driftAngle = 12;
    wallResponse(*car);
    EXPECT_EQ(car->heading, 357.0f);  // right edge heading 0, three degrees off the wall
    EXPECT_EQ(car->driftHeading, car->heading);
    EXPECT_EQ(car->driftAngle, 0.0f);

    car->historyX[0] = -5.5f;  // at the left edge
    car->heading = 320;
    wallResponse(*car);
    EXPECT_EQ(car->heading, 3.0f);
}

TEST_F(Sections, ExactlyOppositeHeadingIsNotTurnedAround) {
    build(road);
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    car->section = 2;
    car->halfLength = 1.5f;
    car->historyZ[0] = 25;
    car->heading = 180;  // angleDiff(0, 180) is 0
    wallResponse(*car);
    EXPECT_EQ(car->heading, 180.0f);
    car->heading = 181;
    wallResponse(*car);
    EXPECT_EQ(car->heading, 180.0f);  // right edge heading + 180
}

TEST_F(Sections, WallSpeedLossDependsOnGrip) {
    CarRecord car{};
    struct Case {
        int step;
        float grip;
        int after;
    };
    const Case cases[] = {{100, 1.0f, 60}, {100, 0.0f, 55}, {100, 4.0f, 75}, {9, 1.0f, 0}, {10, 1.0f, 6}};
    for (const Case& c : cases) {
        car.powerStep = c.step;
        car.wallGrip = c.grip;
        wallSpeedLoss(car);
        EXPECT_EQ(car.powerStep, c.after) << c.step << " " << c.grip;
    }
}

TEST_F(Sections, BoxFollowsTheBodyHeading) {
    CarRecord car{};
    car.halfWidth = 0.5f;
    car.halfLength = 1.5f;
    car.historyX[0] = 10;
    car.historyZ[0] = 20;
    car.driftHeading = 0;
    updateBox(car);
    const float expected[8] = {9.5f, 10.5f, 10.5f, 9.5f, 18.5f, 18.5f, 21.5f, 21.5f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(car.box[i], expected[i], 1e-5) << i;
    car.driftHeading = 90;
    updateBox(car);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(car.previousBox[i], expected[i], 1e-5);
    EXPECT_NEAR(car.box[2], 11.5f, 1e-5);  // front right now lies ahead in +x
    EXPECT_NEAR(car.box[6], 19.5f, 1e-5);
}

TEST_F(Sections, BoxesTouchWhenPathsCross) {
    CarRecord first{}, second{};
    first.halfWidth = second.halfWidth = 0.5f;
    first.halfLength = second.halfLength = 1.5f;
    auto moveTo = [](CarRecord& car, float x, float z) {
        car.historyX[0] = x;
        car.historyZ[0] = z;
        updateBox(car);
    };
    // First drives ahead while second cuts across in front of it.
    moveTo(first, 0, 19);
    moveTo(first, 0, 22);
    moveTo(second, -3, 24);
    moveTo(second, 0, 24);
    EXPECT_TRUE(boxesTouch(first, second));
    // Second cutting across well ahead: nothing crosses.
    moveTo(second, -3, 30);
    moveTo(second, 0, 30);
    EXPECT_FALSE(boxesTouch(first, second));
    // A car that stands still has no path of its own to cross.
    moveTo(second, 0, 22.5f);
    moveTo(second, 0, 22.5f);
    EXPECT_FALSE(boxesTouch(first, second));
}

}  // namespace
