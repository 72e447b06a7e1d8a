// Driving lines: recorded with the race's own car physics on every generated road, they
// run from section 0 past the finish, and a car following one with the race's followLine
// stays on the road from its start to the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "race/course_math.h"
#include "race/sections.h"
#include "render/xfile.h"
#include "race/race_records.h"
#include "race/race_setup.h"
#include "race/vehicle.h"
#include "tools/mediagen/lines.h"

using namespace mediagen;

namespace {

struct Recorded {
    const LineSpec* spec;
    std::vector<LinePoint> points;
};

std::string describe(const std::vector<LinePoint>& p) {
    if (p.empty()) return "empty";
    const LinePoint& l = p.back();
    return std::to_string(p.size()) + " points, last section " + std::to_string(l.section) + " power " +
           std::to_string(l.powerStep) + " at " + std::to_string(l.x) + "," + std::to_string(l.z);
}

}  // namespace

TEST(DrivingLines, EveryLineRunsFromTheStartPastTheFinish) {
    std::string built;
    for (const LineSpec& spec : lineSpecs()) {
        const CourseSpec& course = *findCourse(spec.course);
        if (built != spec.course) {
            buildRaceSections(buildRoad(course));
            built = spec.course;
        }
        std::vector<LinePoint> p = recordDrivingLine(spec);
        SCOPED_TRACE(spec.file + " on " + spec.course + ": " + describe(p));
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.front().section, 0);
        EXPECT_GE(p.back().section, course.finish + 30);
        EXPECT_LT(p.size(), static_cast<size_t>(kLinePoints));
        // Sections never go back and never jump more than the race's search window.
        for (size_t i = 1; i < p.size(); ++i) {
            ASSERT_GE(p[i].section, p[i - 1].section) << i;
            ASSERT_LE(p[i].section, p[i - 1].section + 3) << i;
        }
    }
}

namespace {

// One use of a line in the race tables: who follows it, from where, to which finish.
struct LineUse {
    const char* file;
    const char* course;
    int finish;
    int row;
    int tuning[6];
    int start;
};

// A car of `row` following `points` from `start` with the race's own line following, as
// the race steps a rival: frames until it reached `finish`, or -1; and its wall contacts.
int follow(const std::vector<LinePoint>& points, const LineUse& use, int& wallFrames) {
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    resetCarState(*car, use.start);
    applyCarBase(*car, use.row);
    if (!car->trafficCar)
        applyCarTuning(*car, use.tuning[0], use.tuning[1], use.tuning[2], use.tuning[3], use.tuning[4], use.tuning[5]);
    std::memcpy(car->line, points.data(), points.size() * sizeof(LinePoint));
    placeCarAtSection(*car, use.start);
    wallFrames = 0;
    for (int frame = 0; frame < 8000; ++frame) {
        followLine(*car);
        moveCar(*car);
        car->framesSincePlaced += 1;
        wallFrames += car->wallHit;
        if (car->section >= use.finish) return frame;
    }
    return -1;
}

}  // namespace

TEST(DrivingLines, FollowersStayOnTheRoadFromTheirStartToTheFinish) {
    // Rivals and traffic as the story and free-play tables set them up.
    const LineUse uses[] = {
        {"r00_00.dat", "A02", 380, kRowGtr, {1, 3, 4, 2, 0, 0}, 18},  {"r00_01.dat", "A02", 380, kRowTruck, {}, 30},
        {"r00_02.dat", "A02", 380, kRowTruck, {}, 17},                {"r00_01.dat", "A02", 380, kRowVan, {}, 11},
        {"r01_00.dat", "A02", 380, kRowWrx, {1, 3, 4, 2, 0, 0}, 14},  {"r01_01.dat", "A02", 380, kRowS13, {1, 5, 3, 2, 0, 0}, 20},
        {"r02_00.dat", "A03", 615, kRowNs, {0, 1, 3, 2, 0, 0}, 33},   {"r03_00.dat", "A04", 392, kRowGtr, {1, 4, 3, 2, 0, 0}, 10},
        {"r03_01.dat", "A04", 392, kRowTruck, {}, 30},                {"r03_02.dat", "A04", 392, kRowTruck, {}, 20},
        {"r04_00.dat", "A06", 455, kRowLeaning, {1, 3, 3, 2, 0, 0}, 10}, {"r04_01.dat", "A06", 455, kRowTruck, {}, 30},
        {"r04_02.dat", "A06", 455, kRowTruck, {}, 20},                {"r05_00.dat", "A07", 409, kRowS13, {1, 5, 3, 2, 0, 0}, 15},
        {"r06_00.dat", "A09", 470, kRowSl, {1, 6, 3, 2, 0, 0}, 15},   {"r03_00.dat", "A04", 392, kRowHf, {1, 6, 3, 2, 0, 0}, 16},
        {"r08_00.dat", "A08", 774, kRowSl, {1, 5, 3, 2, 0, 0}, 13},   {"r09_00.dat", "A06", 455, kRowRsr, {1, 6, 3, 2, 0, 0}, 19},
        {"red_00.dat", "A01", 360, kRowGta, {1, 4, 3, 2, 2, 1}, 8},   {"r10_00.dat", "A01", 420, kRowGtr, {1, 8, 3, 2, 0, 0}, 24},
        {"r01_00.dat", "A02", 380, kRowSl, {1, 7, 2, 1, 0, 0}, 10},   {"r02_00.dat", "A03", 615, kRowS13, {1, 7, 2, 1, 0, 0}, 27},
        {"r03_00.dat", "A04", 392, kRowRsr, {1, 7, 3, 2, 0, 0}, 8},   {"r04_00.dat", "A06", 455, kRowRsr, {1, 7, 3, 2, 0, 0}, 17},
        {"r08_00.dat", "A08", 774, kRowHf, {0, 9, 3, 2, 1, 0}, 10},   {"r05_00.dat", "A07", 409, kRowGta, {1, 8, 3, 2, 1, 0}, 10},
        {"r05_00.dat", "A09", 470, kRowNs, {0, 8, 3, 2, 0, 0}, 10},
    };
    for (const LineUse& use : uses) {
        SCOPED_TRACE(std::string(use.file) + " on " + use.course + " from " + std::to_string(use.start));
        // Record the line on its own road, then follow it on the course of this use.
        const LineSpec* spec = nullptr;
        for (const LineSpec& s : lineSpecs())
            if (s.file == use.file) spec = &s;
        ASSERT_TRUE(spec);
        buildRaceSections(buildRoad(*findCourse(spec->course)));
        std::vector<LinePoint> points = recordDrivingLine(*spec);
        buildRaceSections(buildRoad(*findCourse(use.course)));
        int walls = 0;
        int frames = follow(points, use, walls);
        EXPECT_GE(frames, 0) << "never reached the finish";
        // And it drove there: no faster than about eight units a frame on 17-unit sections.
        EXPECT_GT(frames, (use.finish - use.start) * 2);
        EXPECT_EQ(walls, 0) << "frames against a wall";
    }
}

TEST(RaceSections, EveryRoadFileSectionsIntoItsIntendedTable) {
    // The road file through the game's .x reader, scaled as the race scales it, sectioned by
    // the race's own buildSections: exactly the table the road was built to give.
    for (const CourseSpec& c : courseSpecs()) {
        SCOPED_TRACE(c.id);
        RoadLayout road = buildRoad(c);
        std::vector<IntendedSection> want = intendedSections(road);
        std::string text = writeXFile(roadModel(road));
        rm::Engine engine;
        auto scene = engine.CreateFrame(nullptr);
        XLoadResult r = loadXBuffer(engine, std::vector<char>(text.begin(), text.end()), scene.get());
        ASSERT_TRUE(r.visual);
        std::vector<BuildVertex> v;
        for (int f = 0; f < r.visual->GetFaceCount(); ++f)
            for (int idx : r.visual->GetFace(f).vertexIndices) {
                rm::Vector p = r.visual->GetVertex(idx);
                v.push_back({0, f, idx, p.x * c.scale[0], p.y * c.scale[1], p.z * c.scale[2]});
            }
        buildRaceSections(road);  // builds the tables first; the table is rebuilt below
        int count = buildSections(v.data(), static_cast<int>(v.size()));
        ASSERT_EQ(count, static_cast<int>(want.size()));
        for (int k = 0; k < count; ++k) {
            const CourseSection& s = sectionAt(k);
            const IntendedSection& w = want[static_cast<size_t>(k)];
            ASSERT_NEAR(s.ax, w.a.x, 0.01f) << k;
            ASSERT_NEAR(s.az, w.a.z, 0.01f) << k;
            ASSERT_NEAR(s.bx, w.b.x, 0.01f) << k;
            ASSERT_NEAR(s.bz, w.b.z, 0.01f) << k;
            if (k + 1 < count) {
                ASSERT_LE(std::fabs(angleDiff(s.headingLeft, w.headingLeft)), 1.5f) << k;
                ASSERT_LE(std::fabs(angleDiff(s.headingRight, w.headingRight)), 1.5f) << k;
            }
        }
        // Every section's middle is found in that section by the race's point location.
        for (int k = 0; k + 1 < count; ++k) {
            const CourseSection& s = sectionAt(k);
            const CourseSection& n = sectionAt(k + 1);
            float x = (s.ax + s.bx + n.ax + n.bx) / 4, z = (s.az + s.bz + n.az + n.bz) / 4;
            ASSERT_EQ(locateSection(k, x, z), k) << k;
        }
    }
}
